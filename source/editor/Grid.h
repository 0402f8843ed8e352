#pragma once

#include "PluginEditor.h"

// Placeholder until the component is built: an empty screen of its rectangle.
class CorvanileEditor::Grid : public juce::Component
{
public:
    Grid (CorvanileEditor& editor, int band);

    void paint (juce::Graphics&) override;

private:
    CorvanileEditor& editor;
    int band;
};
