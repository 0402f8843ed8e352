#pragma once

#include "EditorShell.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Product information over the dimmed interface (message thread). The shell shows it with the
// dimmer behind it; its close button and Escape ask the shell to hide both.
namespace corvanile
{
// Replaces the editor's text with `text`, each line in the readout face, or in the interface face
// where it holds characters the readout face cannot draw.
void insertInFaces (juce::TextEditor& editor, const juce::String& text, float height);

class AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (EditorShell& shell);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    EditorShell& shell;
    juce::TextEditor text;
    juce::TextButton closeButton{ "CLOSE" };
};

// Full-canvas shade behind the about panel; it blocks every click below it.
class AboutDimmer : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};
} // namespace corvanile
