#include "AboutPanel.h"

#include "Drawing.h"
#include "Fonts.h"
#include "GuideText.h"
#include "Palette.h"

using namespace corvanile;

corvanile::AboutPanel::AboutPanel (EditorShell& shellToUse)
    : shell (shellToUse)
{
    setName ("about_panel");
    setWantsKeyboardFocus (true);

    // The plate never changes: it is drawn once into the component's cached image. The text fills
    // its whole area, so scrolling repaints the text alone.
    setBufferedToImage (true);
    text.setOpaque (true);
    text.setName ("about_text");
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setCaretVisible (false);
    text.setScrollbarsShown (true);
    text.setFont (fonts::readout (14.0f));
    text.setColour (juce::TextEditor::backgroundColourId, palette::screenPanel);
    text.setColour (juce::TextEditor::textColourId, palette::screenText);
    text.setColour (juce::TextEditor::outlineColourId, palette::edge);
    text.setColour (juce::TextEditor::focusedOutlineColourId, palette::edge);
    text.setText (guide::aboutText(), false);
    text.moveCaretToTop (false);
    addAndMakeVisible (text);

    closeButton.setName ("about_close");
    closeButton.setTooltip (guide::aboutCloseGuidance());
    closeButton.onClick = [this] { shell.hideOverlay (corvanile::Overlay::about); };
    addAndMakeVisible (closeButton);
}

void corvanile::AboutPanel::resized()
{
    closeButton.setBounds (getWidth() - 114, 22, 90, 30);
    text.setBounds (24, 90, getWidth() - 48, getHeight() - 114);
}

void corvanile::AboutPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    surface (g, getLocalBounds().toFloat());
    for (const auto& [x, y] : { std::pair{ 8.0f, 8.0f }, std::pair{ 8.0f, h - 8.0f },
                                std::pair{ w - 8.0f, 8.0f }, std::pair{ w - 8.0f, h - 8.0f } })
        screw (g, x, y, 3.5f);
    label (g, JucePlugin_Name, { 24, 15, getWidth() - 160, 40 }, 30.0f, palette::screenText,
           juce::Justification::centredLeft);
    label (g, "4-BAND RHYTHM PROCESSOR", { 24, 57, getWidth() - 48, 20 }, 10.0f, palette::screenMuted,
           juce::Justification::centredLeft);
}

bool corvanile::AboutPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    shell.hideOverlay (corvanile::Overlay::about);
    return true;
}

void corvanile::AboutDimmer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.62f));
}
