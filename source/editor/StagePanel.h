#pragma once

#include "PluginEditor.h"

// Placeholder until the component is built: an empty screen of its rectangle.
class CorvanileEditor::StagePanel : public juce::Component
{
public:
    explicit StagePanel (CorvanileEditor& editor);

    void paint (juce::Graphics&) override;

private:
    CorvanileEditor& editor;
};
