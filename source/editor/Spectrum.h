#pragma once

#include "PluginEditor.h"

// Placeholder until the component is built: an empty screen of its rectangle.
class CorvanileEditor::Spectrum : public juce::Component
{
public:
    explicit Spectrum (CorvanileEditor& editor);
    // Called by the editor's timer about 30 times a second.
    void tick();

    void paint (juce::Graphics&) override;

private:
    CorvanileEditor& editor;
};
