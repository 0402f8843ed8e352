#pragma once

#include "PluginEditor.h"

// A caption above a horizontal slider with an editable value box, bound to one parameter, with a
// bilingual guidance text as its tooltip.
class CorvanileEditor::Control : public juce::Component
{
public:
    Control (CorvanileProcessor& processor, const juce::String& parameterId, const juce::String& captionText);

    void resized() override;

    juce::Label caption;
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
