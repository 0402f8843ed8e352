/*
 * Presents one parameter as a captioned slider whose text suits the kind of value. The format is
 * chosen from the parameter identifier when a Control is built, and two conversion functions
 * capture it: valueToText for display and textToValue for typed input, which must stay inverses of
 * each other. ResettableSlider diverts reset presses before the normal drag handling sees them.
 */
#include "Control.h"

#include "ParameterValues.h"

#include "Fonts.h"
#include "Gestures.h"
#include "Guidance.h"
#include "Palette.h"

namespace corvanile
{
// Matches by exact name, prefix or suffix, so "convRelayAmount" becomes a percentage. An
// identifier that matches nothing keeps all flags false and shows its stored value with one
// decimal; a new percentage parameter must be added here.
ValueFormat valueFormatFor (const juce::String& p)
{
    ValueFormat format;
    format.percent =
        p == "mix" || p == "swing" || p == "evolve" || (p.startsWith ("conv") && p.endsWith ("Amount"));
    for (const char* suffix :
         { "_interaction", "_phase", "_width", "_depth", "_panWidth", "_tonePreserve", "_convPriority" })
        format.percent = format.percent || p.endsWith (suffix);
    format.whole = p.endsWith ("_steps") || p.endsWith ("_spaceSeed") || p == "seed";
    format.fine = p.endsWith ("_orbitRadius");
    return format;
}

juce::String valueToText (const ValueFormat& format, double value)
{
    if (format.percent)
        value *= 100.0;
    // Percent takes precedence over whole, and whole over fine. A stored 0.5 becomes 50 and shows
    // as "50.0%".
    const int decimals = format.percent ? 1 : format.whole ? 0 : format.fine ? 2 : 1;
    // A value that rounds to zero shows as zero, never as "-0.0".
    const double scale = std::pow (10.0, decimals);
    // The limit is half of the last shown digit. With one decimal, -0.04 scales to 0.4 and becomes
    // 0, while -0.06 scales to 0.6 and stays, showing "-0.1".
    if (std::abs (value) * scale < 0.5)
        value = 0.0;
    auto text = decimals == 0 ? juce::String (juce::roundToInt (value)) : juce::String (value, decimals);
    return format.percent ? text + "%" : text;
}

double textToValue (const ValueFormat& format, const juce::String& text)
{
    // A typographic minus (U+2212, as pasted from documents) counts as "-".
    const auto typed = text.replaceCharacter ((juce::juce_wchar) 0x2212, '-');
    const double number = typed.retainCharacters ("0123456789.-").getDoubleValue();
    // Undoes the factor in valueToText: "-12.5 %" is read as -12.5 and returned as -0.125.
    return format.percent ? number / 100.0 : number;
}

void ResettableSlider::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole press, because the modifiers may be released before the mouse
    // button is.
    resetPress = gestures::isSecondAltGesture (e.mods) && isDoubleClickReturnEnabled();
    if (resetPress)
        juce::Slider::mouseDoubleClick (e);
    else
        juce::Slider::mouseDown (e);
}

// The base class did not see this press begin, so a forwarded drag would work from the state of an
// earlier one.
void ResettableSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!resetPress)
        juce::Slider::mouseDrag (e);
}

void ResettableSlider::mouseUp (const juce::MouseEvent& e)
{
    // Clears the flag so that the next press is judged afresh.
    if (resetPress)
        resetPress = false;
    else
        juce::Slider::mouseUp (e);
}
} // namespace corvanile

corvanile::Control::Control (Session& session, const juce::String& parameterId,
                             const juce::String& captionText)
    : format (corvanile::valueFormatFor (parameterId))
{
    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (corvanile::fonts::interface (10.0f));
    caption.setColour (juce::Label::textColourId, corvanile::palette::muted);
    caption.setJustificationType (juce::Justification::centred);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 86, 21);
    slider.setColour (juce::Slider::textBoxOutlineColourId, corvanile::palette::edge);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff101416));
    slider.setColour (juce::Slider::textBoxTextColourId, corvanile::palette::text);
    slider.setColour (juce::Slider::trackColourId, corvanile::palette::orange);

    slider.setTitle (captionText);
    slider.setName (parameterId);
    addAndMakeVisible (caption);
    addAndMakeVisible (slider);

    auto& tree = session.tree();
    attachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, parameterId, slider);

    // Double click, or a click with Alt (Option) or Ctrl+Shift, returns to the default; the slider
    // wraps the change in one gesture.
    if (auto* parameter = tree.getParameter (parameterId))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);

    // Installed after the attachment, which sets the parameter's own conversions.
    slider.textFromValueFunction = [format = format] (double value)
    { return corvanile::valueToText (format, value); };
    slider.valueFromTextFunction = [format = format] (const juce::String& text)
    { return corvanile::textToValue (format, text); };
    // Replacing the functions does not redraw the text already produced while the attachment set
    // the initial value.
    slider.updateText();

    const auto guidance = corvanile::guidance::forControl (parameterId, captionText);
    slider.setTooltip (guidance);
    caption.setTooltip (guidance);
}

void corvanile::Control::resized()
{
    // The caption takes the top 16 pixels and the slider the rest: a 184 by 57 control gets a
    // slider of 174 by 40.
    caption.setBounds (0, 0, getWidth(), 16);
    slider.setBounds (5, 17, getWidth() - 10, getHeight() - 17);
}
