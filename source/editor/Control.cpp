#include "Control.h"

#include "Fonts.h"
#include "Palette.h"

CorvanileEditor::Control::Control (CorvanileProcessor& processor, const juce::String& parameterId,
                                   const juce::String& captionText)
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (corvanile::fonts::interface (10.0f));
    caption.setColour (juce::Label::textColourId, corvanile::palette::muted);
    caption.setJustificationType (juce::Justification::centred);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 86, 21);
    slider.setTitle (captionText);
    slider.setName (parameterId);
    addAndMakeVisible (caption);
    addAndMakeVisible (slider);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters(), parameterId, slider);
}

void CorvanileEditor::Control::resized()
{
    caption.setBounds (0, 0, getWidth(), 16);
    slider.setBounds (5, 17, getWidth() - 10, getHeight() - 17);
}
