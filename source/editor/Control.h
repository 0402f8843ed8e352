#pragma once

#include "session/Session.h"

namespace corvanile
{
// How a control shows its parameter's value, decided once from the parameter identifier.
struct ValueFormat
{
    bool percent = false; // stored 0..1, shown ×100 with one decimal and "%"
    bool whole = false;   // no decimals
    bool fine = false;    // two decimals
};

ValueFormat valueFormatFor (const juce::String& parameterId);

// "50.0%", "16", "0.25", "120.0": one decimal unless the format says otherwise.
juce::String valueToText (const ValueFormat&, double value);

// Keeps only "0123456789.-" of the typed text and reads the rest; percent values are divided by
// 100. Text without digits reads as 0 (the parameter's range then limits it).
double textToValue (const ValueFormat&, const juce::String& text);

// A slider that a double-click, an Alt-click or a Ctrl+Shift-click returns to its double-click
// value, in one gesture. The Alt-click is the slider's own single-click modifier; the Ctrl+Shift
// press takes the same path and its drag and release then do nothing.
class ResettableSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool resetPress = false;
};

// A caption above a horizontal slider with an editable value box, bound to one parameter, with a
// bilingual guidance text as the tooltip of both caption and slider. The slider's component name
// is the parameter identifier.
class Control : public juce::Component
{
public:
    Control (Session& session, const juce::String& parameterId, const juce::String& captionText);

    void resized() override;

    const corvanile::ValueFormat format;
    juce::Label caption;
    corvanile::ResettableSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace corvanile
