#pragma once

#include "PluginEditor.h"

// The composer guide: a read-only, scrolling bilingual manual over the editor canvas (message thread).
// The shell shows it; it hides itself with its close button or Escape.
class CorvanileEditor::HelpPanel : public juce::Component
{
public:
    explicit HelpPanel (CorvanileEditor& editor);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Scrolls the text so that the section whose heading line is `heading` starts at the top.
    // False, and no scrolling, when no line of the guide is that heading.
    bool showSection (const juce::String& heading);

private:
    void scrollTextTo (int characterIndex);

    juce::TextEditor text;
    juce::TextButton closeButton{ "CLOSE GUIDE" };
};
