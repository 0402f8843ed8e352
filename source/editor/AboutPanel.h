#pragma once

#include "PluginEditor.h"

// Product information over the dimmed interface (message thread). The shell shows it with the
// dimmer behind it; its close button and Escape ask the shell to hide both.
class CorvanileEditor::AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (CorvanileEditor& editor);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    CorvanileEditor& editor;
    juce::TextEditor text;
    juce::TextButton closeButton{ "CLOSE" };
};
