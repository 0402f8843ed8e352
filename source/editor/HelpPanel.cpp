#include "HelpPanel.h"

#include "Drawing.h"
#include "Fonts.h"
#include "GuideText.h"
#include "Palette.h"

namespace corvanile
{
HelpPanel::HelpPanel (EditorShell& shellToUse)
    : shell (shellToUse)
{
    setName ("composer_help");
    setWantsKeyboardFocus (true);

    // The plate never changes: it is drawn once into the component's cached image. The text fills
    // its whole area, so scrolling repaints the text alone.
    setBufferedToImage (true);
    text.setOpaque (true);
    text.setName ("composer_help_text");
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setCaretVisible (false);
    text.setScrollbarsShown (true);
    text.setFont (fonts::interface (16.0f));
    text.setLineSpacing (1.25f);
    text.setIndents (12, 10);
    text.setColour (juce::TextEditor::backgroundColourId, palette::screenPanel);
    text.setColour (juce::TextEditor::textColourId, palette::screenText);
    text.setColour (juce::TextEditor::outlineColourId, palette::edge);
    text.setColour (juce::TextEditor::focusedOutlineColourId, palette::edge);
    addAndMakeVisible (text);

    closeButton.setName ("help_close");
    closeButton.onClick = [this] { shell.hideOverlay (Overlay::guide); };
    addAndMakeVisible (closeButton);

    text.setText (guide::guideText(), false);
    text.moveCaretToTop (false);
}

void HelpPanel::resized()
{
    closeButton.setBounds (getWidth() - 130, 15, 105, 30);
    text.setBounds (24, 60, getWidth() - 48, getHeight() - 84);

    // The editor lays the text out again at its new width and may leave it scrolled; a new size
    // starts from the title line.
    scrollTextTo (0);
}

void HelpPanel::paint (juce::Graphics& g)
{
    surface (g, getLocalBounds().toFloat());
    label (g, juce::String (JucePlugin_Name) + " / COMPOSER GUIDE", { 24, 13, getWidth() - 170, 32 }, 18.0f,
           palette::screenText, juce::Justification::centredLeft);
}

bool HelpPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    shell.hideOverlay (Overlay::guide);
    return true;
}

void HelpPanel::scrollTextTo (int characterIndex)
{
    // Caret rectangles are relative to the scrolled view, so their difference from the first
    // character's is the line's distance from the top of the text.
    const int offset = text.getCaretRectangleForCharIndex (characterIndex).getY() -
                       text.getCaretRectangleForCharIndex (0).getY();
    for (auto* child : text.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            viewport->setViewPosition (0, offset);
}

bool HelpPanel::showSection (const juce::String& heading)
{
    const auto content = text.getText();
    const auto start = ("\n" + content + "\n").indexOf ("\n" + heading + "\n");
    if (heading.isEmpty() || start < 0)
        return false;

    scrollTextTo (start);
    return true;
}
} // namespace corvanile
