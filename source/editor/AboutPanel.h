#pragma once

#include "PluginEditor.h"

// Product information over the dimmed interface (message thread). The shell shows it; it hides
// itself with its close button or Escape, and the dimmer follows its visibility.
class CorvanileEditor::AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (CorvanileEditor& editor);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

private:
    CorvanileEditor& editor;
    juce::TextEditor text;
    juce::TextButton closeButton{ "CLOSE" };
};
