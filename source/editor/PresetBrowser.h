#pragma once

#include "PluginEditor.h"

// Placeholder until the component is built: an empty screen of its rectangle.
class CorvanileEditor::PresetBrowser : public juce::Component
{
public:
    explicit PresetBrowser (CorvanileEditor& editor);
    void open();

    void paint (juce::Graphics&) override;

private:
    CorvanileEditor& editor;
};
