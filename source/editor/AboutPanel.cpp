#include "AboutPanel.h"

#include "Drawing.h"
#include "Fonts.h"
#include "GuideText.h"
#include "Palette.h"

using namespace corvanile;

namespace
{
// A text editor draws each run in the one face it was given and never falls back, and the readout
// face has no Chinese glyphs: lines that hold any character beyond Latin go in the interface face.
bool needsInterfaceFace (const juce::String& line)
{
    for (const auto character : line)
        if (character > 0x24f)
            return true;
    return false;
}
} // namespace

void corvanile::insertInFaces (juce::TextEditor& editor, const juce::String& text, float height)
{
    editor.clear();
    const auto lines = juce::StringArray::fromLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        // The interface face's tall ascent and descent make its letters read smaller at the same font
        // height; a fifth more matches the readout face's letters by eye.
        editor.setFont (needsInterfaceFace (lines[i]) ? fonts::interface (height * 1.2f)
                                                      : fonts::readout (height));
        editor.insertTextAtCaret (lines[i] + (i + 1 < lines.size() ? "\n" : ""));
    }
    editor.setFont (fonts::readout (height));
}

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
    text.setColour (juce::TextEditor::backgroundColourId, palette::screenPanel);
    text.setColour (juce::TextEditor::textColourId, palette::screenText);
    text.setColour (juce::TextEditor::outlineColourId, palette::edge);
    text.setColour (juce::TextEditor::focusedOutlineColourId, palette::edge);
    insertInFaces (text, guide::aboutText(), 14.0f);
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
