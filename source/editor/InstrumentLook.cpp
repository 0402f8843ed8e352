#include "PluginEditor.h"

#include "Drawing.h"
#include "Fonts.h"
#include "Palette.h"

using Look = CorvanileEditor::InstrumentLook;
using namespace corvanile;

namespace
{
constexpr float tooltipEnglishSize = 12.5f;
constexpr float tooltipChineseSize = 12.0f;
constexpr float tooltipMaxWidth = 420.0f;
constexpr float tooltipPaddingX = 10.0f;
constexpr float tooltipPaddingY = 7.0f;
constexpr float tooltipLineGap = 3.0f;

bool isScreenBox (const juce::ComboBox& box)
{
    return box.getName() == "presets" || box.getName() == "ui_scale";
}

// The tooltip's two lines: the English part above the Chinese part, each wrapped on its own.
struct TooltipLayout
{
    juce::TextLayout english, chinese;
    float width = 0.0f, height = 0.0f;
};

juce::TextLayout wrapped (const juce::String& text, float size, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, fonts::interface (size), colour);

    juce::TextLayout layout;
    layout.createLayout (s, tooltipMaxWidth);
    // Balance a wrapped paragraph so its last line is not a stub.
    if (layout.getNumLines() > 1)
        layout.createLayoutWithBalancedLineLengths (s, tooltipMaxWidth);
    return layout;
}

TooltipLayout layoutTooltip (const juce::String& text, juce::Colour colour)
{
    TooltipLayout layout;
    const auto english = text.upToFirstOccurrenceOf ("\n", false, false);
    const auto chinese = text.fromFirstOccurrenceOf ("\n", false, false);
    layout.english = wrapped (english, tooltipEnglishSize, colour);
    layout.width = layout.english.getWidth();
    layout.height = layout.english.getHeight();
    if (chinese.isNotEmpty())
    {
        layout.chinese = wrapped (chinese, tooltipChineseSize, colour);
        layout.width = juce::jmax (layout.width, layout.chinese.getWidth());
        layout.height += tooltipLineGap + layout.chinese.getHeight();
    }
    return layout;
}
} // namespace

Look::InstrumentLook()
{
    setDefaultSansSerifTypeface (fonts::interfaceTypeface());
}

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                 const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    const auto base = on ? button.findColour (juce::TextButton::buttonOnColourId) : backgroundColour;
    if (base.getAlpha() == 0)
        return;

    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const juce::Rectangle<float> b{ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
    const auto shape = bevel (b, 2.0f);

    if (on)
        g.setColour (base);
    else
        g.setGradientFill (
            juce::ColourGradient (down ? palette::panel.darker (0.1f) : juce::Colour (0xff343b3e), 0.0f, 1.0f,
                                  highlighted ? palette::panel.brighter (0.1f) : juce::Colour (0xff14191b),
                                  0.0f, 1.0f + b.getHeight(), false));
    g.fillPath (shape);

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawLine (3.0f, 2.0f, w - 3.0f, 2.0f, 0.7f);

    g.setColour (juce::Colour (0xff080a0b));
    g.strokePath (shape, juce::PathStrokeType (0.9f));

    if (on)
    {
        g.setColour (palette::screenColours[1]);
        g.fillRect (4.0f, 4.0f, 3.0f, 3.0f);
    }
}

void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto name = button.getName();
    const auto bounds = button.getLocalBounds();

    if (name.startsWith ("select_"))
    {
        g.setColour (button.findColour (juce::TextButton::textColourOffId));
        g.setFont (fonts::readout (12.0f, true));
        g.drawFittedText (button.getButtonText(), bounds, juce::Justification::centredLeft, 1, 0.7f);
    }
    else if (name == "preset_manage")
    {
        label (g, button.getButtonText(), bounds, 11.5f, palette::text, juce::Justification::centred);
    }
    else if (name.startsWith ("advanced_toggle_") || name.startsWith ("conversation_advanced_"))
    {
        const bool layered = button.getProperties()["layered"];
        label (g, button.getButtonText(), bounds.withTrimmedLeft (7).withTrimmedRight (7), 9.5f,
               layered ? palette::orange : palette::text, juce::Justification::centredLeft);
    }
    else
    {
        LookAndFeel_V2::drawButtonText (g, button, highlighted, down);
    }
}

void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const juce::Rectangle<float> box{ 2.0f, (h - 20.0f) / 2.0f, 20.0f, 20.0f };

    g.setColour (palette::screenPanel);
    g.fillRoundedRectangle (box, 1.0f);
    g.setColour (on ? palette::screenPanel : juce::Colour (0xff7c8587));
    g.drawRoundedRectangle (box, 1.0f, highlighted || down ? 1.8f : 1.3f);

    if (on)
    {
        const float top = box.getY();
        juce::Path tick;
        tick.startNewSubPath (6.0f, top + 10.0f);
        tick.lineTo (10.0f, top + 14.0f);
        tick.lineTo (18.0f, top + 6.0f);
        g.setColour (palette::orange);
        g.strokePath (
            tick, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    label (g, button.getButtonText(), { 30, 0, button.getWidth() - 30, button.getHeight() }, 12.5f,
           palette::text, juce::Justification::centredLeft);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (palette::screenPanel.withAlpha (0.6f));
        g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) },
                                5.0f, 1.0f);
    }
}

void Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                         juce::ComboBox& box)
{
    const bool screenBox = isScreenBox (box);
    const auto fill = screenBox ? palette::screenPanel : juce::Colour (0xff121719);
    const auto outline = screenBox ? juce::Colour (0xff4c565a) : palette::edge;
    const auto arrow = screenBox ? palette::screenMuted : palette::muted;

    const float w = (float) width, h = (float) height;
    const auto body = bevel ({ 0.6f, 0.6f, juce::jmax (w - 1.2f, 0.0f), juce::jmax (h - 1.2f, 0.0f) }, 2.0f);
    g.setColour (fill);
    g.fillPath (body);
    g.setColour (outline);
    g.strokePath (body, juce::PathStrokeType (0.85f));

    if (box.getName().startsWith ("inline_") && box.hasKeyboardFocus (true))
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (body, juce::PathStrokeType (1.6f));
    }

    const float cx = w - 12.0f, cy = h / 2.0f;
    juce::Path triangle;
    triangle.addTriangle (cx - 3.0f, cy - 1.5f, cx + 3.0f, cy - 1.5f, cx, cy + 2.0f);
    g.setColour (arrow);
    g.fillPath (triangle);
}

juce::Font Look::getComboBoxFont (juce::ComboBox&)
{
    return fonts::interface (10.5f);
}

void Look::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& text)
{
    g.setColour (box.getName() == "presets" ? palette::screenMuted : palette::muted);
    g.setFont (getComboBoxFont (box));
    const auto area = text.getBounds();
    g.drawText (box.getTextWhenNothingSelected(),
                juce::Rectangle<int> (area.getX() + 2, area.getY(), juce::jmax (area.getWidth() - 4, 0),
                                      area.getHeight()),
                juce::Justification::centredLeft, true);
}

void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                             float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float left = (float) x, w = (float) width;
    const float cy = (float) y + (float) height / 2.0f;

    g.setColour (palette::edge);
    for (int k = 0; k <= 10; ++k)
    {
        const float tickX = left + (float) k * w / 10.0f;
        const bool major = k == 0 || k == 5 || k == 10;
        g.drawLine (tickX, cy + 6.0f, tickX, cy + (major ? 10.0f : 8.0f), 0.6f);
    }

    g.setColour (palette::screenPanel);
    g.fillRect (left, cy - 3.0f, w, 6.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRect (left, cy - 1.0f, juce::jmax (sliderPos - left, 0.0f), 2.0f);

    const auto thumb = bevel ({ sliderPos - 6.0f, cy - 7.0f, 12.0f, 14.0f }, 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff485054), sliderPos, cy - 7.0f,
                                             juce::Colour (0xff191d20), sliderPos, cy + 7.0f, false));
    g.fillPath (thumb);
    g.setColour (juce::Colour (0xff080b0c));
    g.strokePath (thumb, juce::PathStrokeType (0.75f));

    g.setColour (juce::Colour (0xff70797b));
    for (const float gripX : { sliderPos - 2.0f, sliderPos, sliderPos + 2.0f })
        g.drawLine (gripX, cy - 3.0f, gripX, cy + 3.0f, 0.6f);
}

juce::Typeface::Ptr Look::getTypefaceForFont (const juce::Font& font)
{
    return fonts::embeddedEquivalent (font).getTypefacePtr();
}

juce::Font Look::getLabelFont (juce::Label& label)
{
    return fonts::embeddedEquivalent (label.getFont());
}

juce::Font Look::getPopupMenuFont()
{
    return fonts::interface (13.0f);
}

void Look::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                       const juce::String& sectionName)
{
    g.setFont (fonts::interface (12.0f, true));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font Look::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return fonts::interface (juce::jmin (13.0f, (float) buttonHeight * 0.6f));
}

juce::Font Look::getSliderPopupFont (juce::Slider&)
{
    return fonts::interface (12.0f);
}

juce::Font Look::getAlertWindowTitleFont()
{
    return fonts::interface (16.5f, true);
}

juce::Font Look::getAlertWindowMessageFont()
{
    return fonts::interface (15.0f);
}

juce::Font Look::getAlertWindowFont()
{
    return fonts::interface (12.0f);
}

juce::Rectangle<int> Look::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                             juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, palette::text);
    const int w = (int) std::ceil (layout.width + 2.0f * tooltipPaddingX);
    const int h = (int) std::ceil (layout.height + 2.0f * tooltipPaddingY);

    return juce::Rectangle<int> (
               screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
               screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void Look::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto shape = bevel (
        { 0.5f, 0.5f, juce::jmax ((float) width - 1.0f, 0.0f), juce::jmax ((float) height - 1.0f, 0.0f) },
        3.0f);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillPath (shape);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    const auto layout = layoutTooltip (text, findColour (juce::TooltipWindow::textColourId));
    const float left = tooltipPaddingX, top = tooltipPaddingY;
    const float innerWidth = juce::jmax ((float) width - 2.0f * tooltipPaddingX, 0.0f);
    layout.english.draw (g, { left, top, innerWidth, layout.english.getHeight() });
    if (layout.chinese.getNumLines() > 0)
        layout.chinese.draw (g, { left, top + layout.english.getHeight() + tooltipLineGap, innerWidth,
                                  layout.chinese.getHeight() });
}

void CorvanileEditor::AboutDimmer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.62f));
}
