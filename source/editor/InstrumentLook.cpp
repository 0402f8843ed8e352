#include "PluginEditor.h"

#include "Drawing.h"
#include "Fonts.h"
#include "Palette.h"

using Look = CorvanileEditor::InstrumentLook;

Look::InstrumentLook() {}

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                 const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
}

void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
}

void Look::drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                         int buttonW, int buttonH, juce::ComboBox& box)
{
    LookAndFeel_V4::drawComboBox (g, width, height, down, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font Look::getComboBoxFont (juce::ComboBox&)
{
    return corvanile::fonts::interface (10.5f);
}

void Look::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& text)
{
    LookAndFeel_V4::drawComboBoxTextWhenNothingSelected (g, box, text);
}

void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                             juce::Slider& slider)
{
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                      slider);
}

juce::Font Look::getLabelFont (juce::Label& label)
{
    return label.getFont();
}
juce::Font Look::getPopupMenuFont()
{
    return corvanile::fonts::interface (13.0f);
}
juce::Font Look::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return corvanile::fonts::interface (juce::jmin (13.0f, (float) buttonHeight * 0.6f));
}

juce::TextLayout Look::layoutTooltipText (const juce::String& text, juce::Colour colour) noexcept
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, corvanile::fonts::interface (12.0f), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> Look::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                             juce::Rectangle<int> parentArea)
{
    return LookAndFeel_V4::getTooltipBounds (tipText, screenPos, parentArea);
}

void Look::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    LookAndFeel_V4::drawTooltip (g, text, width, height);
}

void CorvanileEditor::AboutDimmer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.62f));
}
