#pragma once

#include "EditorShell.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvanile
{
// The composer guide: a read-only, scrolling bilingual manual over the editor canvas (message thread).
// The shell shows it; its close button and Escape ask the shell to hide it.
class HelpPanel : public juce::Component
{
public:
    explicit HelpPanel (EditorShell& shell);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Scrolls the text so that the section whose heading line is `heading` starts at the top.
    // False, and no scrolling, when no line of the guide is that heading.
    bool showSection (const juce::String& heading);

private:
    void scrollTextTo (int characterIndex);

    EditorShell& shell;
    juce::TextEditor text;
    juce::TextButton closeButton{ "CLOSE GUIDE" };
};
} // namespace corvanile
