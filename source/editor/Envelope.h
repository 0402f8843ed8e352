#pragma once

#include "PluginEditor.h"

// Placeholder until the component is built: an empty screen of its rectangle.
class CorvanileEditor::Envelope : public juce::Component
{
public:
    Envelope (CorvanileEditor& editor, int band);

    void paint (juce::Graphics&) override;

private:
    CorvanileEditor& editor;
    int band;
};
