/*
 * Paints the editor's JUCE controls: buttons, toggles, combo boxes, sliders, labels, menu headers
 * and tooltips. JUCE calls the draw methods with a component, and its name, toggle state, colours
 * and properties select the variant, so renaming a component can change how it looks. Disabled
 * controls are faded through DisabledLayer or, for labels, through disabledFade directly. Tooltips
 * take two calls, one for the window bounds and one for the drawing; both run layoutTooltip on the
 * same text, which is what keeps size and content in agreement.
 */
#include "InstrumentLook.h"

#include "Drawing.h"
#include "Fonts.h"
#include "Palette.h"

using Look = corvanile::InstrumentLook;
using namespace corvanile;

namespace
{
constexpr float tooltipEnglishSize = 12.5f;
constexpr float tooltipChineseSize = 12.0f;
// Limits the text alone. The padding is added on both sides afterwards, so a tooltip at the full
// width is 420 + 2 × 10 = 440 wide.
constexpr float tooltipMaxWidth = 420.0f;
constexpr float tooltipPaddingX = 10.0f;
constexpr float tooltipPaddingY = 7.0f;
constexpr float tooltipLineGap = 3.0f;

// Controls that ignore input (disabled, or inside a disabled parent) are drawn at this opacity. The
// shell and the panels dim some of their controls themselves with the component's alpha; the rule
// only fades further what is not already that faint.
constexpr float disabledOpacity = 0.4f;

// Returns the factor that brings a disabled control down to disabledOpacity, counting the alpha it
// already has. With an inherited alpha of 0.8 the factor is 0.4 / 0.8 = 0.5, which gives 0.4 in
// total; at 0.35 the control is faint enough and the factor is 1. An alpha of zero also takes that
// branch, so the division never sees zero.
float disabledFade (const juce::Component& component)
{
    if (component.isEnabled())
        return 1.0f;
    float inherited = 1.0f;
    // Starts at the component itself and goes up through its parents, because JUCE multiplies
    // their alphas when it paints a child.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        inherited *= c->getAlpha();
    return inherited <= disabledOpacity ? 1.0f : disabledOpacity / inherited;
}

// Draws everything in its scope faded when the control ignores input.
class DisabledLayer
{
public:
    // The layer fades the finished picture as a whole, so shapes that overlap inside it do not
    // show through each other. It must be a named local: an unnamed temporary would end the layer
    // before anything is drawn.
    DisabledLayer (juce::Graphics& g, const juce::Component& component)
        : graphics (g)
        , fade (disabledFade (component))
    {
        if (fade < 1.0f)
            graphics.beginTransparencyLayer (fade);
    }
    ~DisabledLayer()
    {
        // Tests the same constant as the constructor, so each layer that was begun is ended
        // exactly once, even when the drawing method returns early.
        if (fade < 1.0f)
            graphics.endTransparencyLayer();
    }
    // A copy would end the same layer a second time.
    DisabledLayer (const DisabledLayer&) = delete;
    DisabledLayer& operator= (const DisabledLayer&) = delete;

private:
    juce::Graphics& graphics;
    const float fade;
};

// The preset arrows, drawn as chevrons: the "‹" and "›" glyphs are a few pixels high at 100 %.
void drawChevron (juce::Graphics& g, juce::Rectangle<float> bounds, bool pointsLeft, juce::Colour colour)
{
    // The arms reach a fifth of the height up and down, and at least 2 px. In bounds 30 px high,
    // half is 6, and the tip and the open ends lie 3.3 px either side of the centre, which keeps
    // the chevron centred whichever way it points.
    const float half = juce::jmax (2.0f, bounds.getHeight() * 0.2f);
    const float cx = bounds.getCentreX(), cy = bounds.getCentreY();
    const float tip = pointsLeft ? cx - half * 0.55f : cx + half * 0.55f;
    const float back = pointsLeft ? cx + half * 0.55f : cx - half * 0.55f;
    juce::Path chevron;
    chevron.startNewSubPath (back, cy - half);
    chevron.lineTo (tip, cy);
    chevron.lineTo (back, cy + half);
    g.setColour (colour);
    g.strokePath (chevron,
                  juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

// These two boxes take the screen colours in drawComboBox; the match is on the exact component
// name.
bool isScreenBox (const juce::ComboBox& box)
{
    return box.getName() == "presets" || box.getName() == "ui_scale";
}

bool isCjk (juce::juce_wchar c)
{
    // Both ends of each range are included. Full-width punctuation such as U+FF0C counts as
    // Chinese, while the bullet U+2022 and the arrow U+2192 do not and leave an English paragraph
    // English.
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}

// Punctuation that never starts a line, and punctuation that never ends one.
bool keepsWithPrevious (juce::juce_wchar c)
{
    // The marks outside ASCII are written as UTF-8 bytes, so they do not depend on the encoding of
    // this source file. A hex escape takes in every hex digit that follows it, so a digit or a
    // letter from a to f after one must start a new literal.
    return juce::String (juce::CharPointer_UTF8 (",.;:!?)%\xe2\x80\xa6\xe3\x80\x81\xe3\x80\x82\xe3\x80\x8d"
                                                 "\xe3\x80\x8f\xe3\x80\x91\xe3\x80\x8b\xe3\x80\x89"
                                                 "\xef\xbc\x8c\xef\xbc\x9b\xef\xbc\x9a\xef\xbc\x81"
                                                 "\xef\xbc\x9f\xef\xbc\x89\xef\xbc\x8e"))
        .containsChar (c);
}

bool keepsWithNext (juce::juce_wchar c)
{
    return juce::String (juce::CharPointer_UTF8 ("(\xe3\x80\x8c\xe3\x80\x8e\xe3\x80\x90\xe3\x80\x8a"
                                                 "\xe3\x80\x88\xef\xbc\x88"))
        .containsChar (c);
}

// A paragraph broken into lines no wider than maxWidth: at spaces, and between any two Chinese
// characters (Chinese has no spaces), never before closing or after opening punctuation.
juce::StringArray wrapLines (const juce::String& paragraph, const juce::Font& font, float maxWidth)
{
    // A piece of text that is never split. A line may break before any unit; spaceBefore records
    // that the source had whitespace there, which is written out only if the unit stays on the
    // current line.
    struct Unit
    {
        juce::String text;
        bool spaceBefore;
    };
    std::vector<Unit> units;
    bool pendingSpace = false, glueNext = false, previousCjk = false;
    for (auto p = paragraph.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            // A run of whitespace collapses into one pending space, and whitespace at the start of
            // the paragraph is dropped because there is no unit yet.
            pendingSpace = !units.empty();
            continue;
        }
        const bool cjk = isCjk (c);
        // Whitespace outranks the punctuation rules: after a space a new unit starts even if the
        // character would otherwise stay with its neighbour.
        const bool glued = !units.empty() && !pendingSpace && (glueNext || keepsWithPrevious (c));
        // Starts a unit at the first character, after a space, and on either side of a Chinese
        // character unless punctuation holds the two together. "中文abc." gives 中, 文 and "abc.": the
        // a starts a unit because the character before it is Chinese, and the full stop joins the
        // unit before it.
        if (units.empty() || pendingSpace || ((cjk || previousCjk) && !glued))
            units.push_back ({ juce::String::charToString (c), pendingSpace });
        else
            units.back().text += juce::String::charToString (c);
        glueNext = keepsWithNext (c);
        previousCjk = cjk;
        pendingSpace = false;
    }

    juce::StringArray lines;
    juce::String line;
    for (const auto& unit : units)
    {
        const auto extended = line.isEmpty() ? unit.text : line + (unit.spaceBefore ? " " : "") + unit.text;
        // The first unit of a line is accepted whatever its width, so a word wider than maxWidth
        // gets a line of its own, uncut, and no empty line is produced. A unit that moves down
        // loses its leading space.
        if (line.isNotEmpty() && font.getStringWidthFloat (extended) > maxWidth)
        {
            lines.add (line);
            line = unit.text;
        }
        else
        {
            line = extended;
        }
    }
    // The loop stores a line only when the next one begins, so the last one is added here. A
    // paragraph of whitespace alone yields no lines.
    if (line.isNotEmpty())
        lines.add (line);
    return lines;
}

// The narrowest wrapping with as few lines as the widest allows, so no last line is a stub.
juce::StringArray balancedLines (const juce::String& paragraph, const juce::Font& font)
{
    auto lines = wrapLines (paragraph, font, tooltipMaxWidth);
    if (lines.size() < 2)
        return lines;
    // The search keeps wide at a width known to need no more lines than the first wrapping. The
    // lower bound is sound because n lines of 420 / n hold 420 in total, which was already too
    // little for the text on one line.
    float narrow = tooltipMaxWidth / (float) lines.size(), wide = tooltipMaxWidth;
    // Twelve halvings are ample: with two lines the interval starts as 210 to 420 and shrinks to
    // about 0.05 px. A middle that needs more lines raises the lower bound; otherwise it becomes
    // the new width.
    for (int step = 0; step < 12; ++step)
    {
        const float middle = 0.5f * (narrow + wide);
        (wrapLines (paragraph, font, middle).size() > lines.size() ? narrow : wide) = middle;
    }
    // Uses wide and not the last middle, which may have been a width that needed an extra line.
    return wrapLines (paragraph, font, wide);
}

// The tooltip's lines: every line break of the text starts a new paragraph, wrapped on its own, so
// the English guidance stays above its Chinese translation and a preset's description above the
// selector's help. A paragraph with Chinese in it uses the Chinese size; an empty one leaves a gap.
struct TooltipLayout
{
    struct Line
    {
        juce::String text;
        bool chinese = false;
        // Measured from the top of the text, without the padding that drawTooltip adds.
        float top = 0.0f;
    };

    juce::Font englishFont = fonts::interface (tooltipEnglishSize);
    juce::Font chineseFont = fonts::interface (tooltipChineseSize);
    std::vector<Line> lines;
    // The width is that of the widest line as measured, so it can be below tooltipMaxWidth, or
    // above it when a single word does not fit.
    float width = 0.0f, height = 0.0f;

    // Returns a reference to a font inside this layout, so the layout must outlive its use.
    const juce::Font& font (const Line& line) const { return line.chinese ? chineseFont : englishFont; }
    // Rounded up to whole pixels: a font height of 12.5 gives 16.25 and so 17, and a height of 12
    // gives 15.6 and so 16.
    static float lineHeight (const juce::Font& font) { return std::ceil (font.getHeight() * 1.3f); }
};

bool containsCjk (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (isCjk (p.getAndAdvance()))
            return true;
    return false;
}

// Stacks the wrapped paragraphs from top to bottom. With font heights of 12.5 and 12, one English
// line above one Chinese line puts the first at 0 and the second at 17 + 3 = 20, for a height of
// 20 + 16 = 36.
TooltipLayout layoutTooltip (const juce::String& text)
{
    TooltipLayout layout;
    // Trailing line breaks are removed first, or they would count as empty paragraphs and make the
    // window taller.
    const auto paragraphs = juce::StringArray::fromLines (text.trimEnd());
    float y = 0.0f;
    for (int p = 0; p < paragraphs.size(); ++p)
    {
        const auto& paragraph = paragraphs[p];
        if (p > 0)
            y += tooltipLineGap;
        if (paragraph.trim().isEmpty())
        {
            // An empty paragraph adds half an English line on top of the usual gap and stores no
            // line.
            y += TooltipLayout::lineHeight (layout.englishFont) / 2.0f;
            continue;
        }
        // One Chinese character is enough to set the whole paragraph in the Chinese size.
        const bool chinese = containsCjk (paragraph);
        const auto& font = chinese ? layout.chineseFont : layout.englishFont;
        for (const auto& line : balancedLines (paragraph, font))
        {
            layout.lines.push_back ({ line, chinese, y });
            layout.width = juce::jmax (layout.width, font.getStringWidthFloat (line));
            y += TooltipLayout::lineHeight (font);
        }
    }
    layout.height = y;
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
    // A fully transparent background colour is how a button asks for no plate. For a button that
    // is off this is the colour's only use, since the gradient below has its own colours.
    // Returning before the layer is created avoids opening one for nothing.
    if (base.getAlpha() == 0)
        return;

    const DisabledLayer disabled (g, button);
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // The inset leaves room for the outline; the lower limit of zero keeps the size from going
    // negative while a button is still smaller than 2 px.
    const juce::Rectangle<float> b{ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
    const auto shape = bevel (b, 2.0f);

    // Pressing changes the upper colour of the gradient and hovering the lower one, so the two
    // states can show together.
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

void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The plate was drawn in a separate call whose layer has already ended, so the text needs its
    // own.
    const DisabledLayer disabled (g, button);
    const auto name = button.getName();
    const auto bounds = button.getLocalBounds();
    const auto textColour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                       : juce::TextButton::textColourOffId);

    if (name.startsWith ("select_"))
    {
        // Uses the off colour even when the button is on, so the caption keeps its colour while
        // the toggle state changes.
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
        // A property that was never set reads as false, so the caption stays in the normal colour
        // until the owner of the button sets it.
        const bool layered = button.getProperties()["layered"];
        label (g, button.getButtonText(), bounds.withTrimmedLeft (7).withTrimmedRight (7), 9.5f,
               layered ? palette::orange : palette::text, juce::Justification::centredLeft);
    }
    else if (name == "preset_previous" || name == "preset_next")
    {
        drawChevron (g, bounds.toFloat(), name == "preset_previous", textColour);
    }
    else
    {
        // LookAndFeel_V2's placement, with the disabled state left to the layer above.
        const auto font = getTextButtonFont (button, button.getHeight());
        g.setFont (font);
        g.setColour (textColour);
        // For a 100 × 30 button with a font height of 13, the vertical indent is min (4, 9) = 4,
        // the corner size 15 and the side indents min (8, 2 + 7) = 8, which leaves 84 px for the
        // text. A side connected to another button is indented by 2 + 15 / 4 = 5 instead.
        const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
        const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
        const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
        const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
        const int rightIndent =
            juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
        const int textWidth = button.getWidth() - leftIndent - rightIndent;
        if (textWidth > 0)
            g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth,
                              button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
    }
}

void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const DisabledLayer disabled (g, button);
    const bool on = button.getToggleState();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const juce::Rectangle<float> box{ 2.0f, (h - 20.0f) / 2.0f, 20.0f, 20.0f };

    g.setColour (palette::screenPanel);
    g.fillRoundedRectangle (box, 1.0f);
    // When on, the outline takes the colour of the fill and disappears, leaving the tick as the
    // visible mark.
    g.setColour (on ? palette::screenPanel : juce::Colour (0xff7c8587));
    g.drawRoundedRectangle (box, 1.0f, highlighted || down ? 1.8f : 1.3f);

    if (on)
    {
        const float top = box.getY();
        juce::Path tick;
        // The x values are absolute and assume the box at x = 2, while the y values follow its
        // top. Moving the box sideways means moving these too.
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
    const DisabledLayer disabled (g, box);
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

    // Only boxes named with this prefix show focus. The test includes child components, because
    // the focus may be on the label inside the box.
    if (box.getName().startsWith ("inline_") && box.hasKeyboardFocus (true))
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (body, juce::PathStrokeType (1.6f));
    }

    // The arrow has a fixed place near the right edge and ignores the button area JUCE passes in.
    // It spans w - 15 to w - 9, so left-aligned text, which positionComboBoxText ends at w - 29,
    // stays clear of it.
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

void Look::positionComboBoxText (juce::ComboBox& box, juce::Label& text)
{
    // A centred value sits in the middle of the whole box (short values, such as the numerator, stay
    // clear of the arrow); other texts run from the left edge up to the arrow.
    constexpr int centredMargin = 12;
    // Equal margins on both sides keep the middle of the text area on the middle of the box, which
    // a margin for the arrow alone would shift.
    if (box.getJustificationType().testFlags (juce::Justification::horizontallyCentred))
        text.setBounds (centredMargin, 1, juce::jmax (box.getWidth() - 2 * centredMargin, 0),
                        box.getHeight() - 2);
    else
        text.setBounds (1, 1, juce::jmax (box.getWidth() - 30, 0), box.getHeight() - 2);
    text.setFont (getComboBoxFont (box));
}

void Look::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& text)
{
    // JUCE calls this after drawComboBox has finished and closed its layer, so the placeholder has
    // to be faded separately.
    const DisabledLayer disabled (g, box);
    g.setColour (box.getName() == "presets" ? palette::screenMuted : palette::muted);
    g.setFont (getComboBoxFont (box));
    const auto area = text.getBounds();
    g.drawText (box.getTextWhenNothingSelected(),
                juce::Rectangle<int> (area.getX() + 2, area.getY(), juce::jmax (area.getWidth() - 4, 0),
                                      area.getHeight()),
                juce::Justification::centredLeft, true);
}

// Draws a horizontal slider with one thumb; the style and the minimum and maximum positions are
// ignored. sliderPos is a pixel position in the same coordinates as x, not a value.
void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                             float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const DisabledLayer disabled (g, slider);
    const float left = (float) x, w = (float) width;
    const float cy = (float) y + (float) height / 2.0f;

    g.setColour (palette::edge);
    // Eleven ticks divide the travel into tenths, with longer ones at the ends and the middle.
    // They mark positions, so on a slider with a skewed range the middle tick is not the middle
    // value.
    for (int k = 0; k <= 10; ++k)
    {
        const float tickX = left + (float) k * w / 10.0f;
        const bool major = k == 0 || k == 5 || k == 10;
        g.drawLine (tickX, cy + 6.0f, tickX, cy + (major ? 10.0f : 8.0f), 0.6f);
    }

    g.setColour (palette::screenPanel);
    g.fillRect (left, cy - 3.0f, w, 6.0f);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // The bar runs from the left end, not from zero, so a gain at 0 dB shows a partly filled
    // track.
    g.fillRect (left, cy - 1.0f, juce::jmax (sliderPos - left, 0.0f), 2.0f);

    // The thumb is centred on the position and reaches 6 px past the track at either end.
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
    // Fonts requested by other components go through the same mapping that getLabelFont applies to
    // labels, so both resolve alike.
    return fonts::embeddedEquivalent (font).getTypefacePtr();
}

juce::Font Look::getLabelFont (juce::Label& label)
{
    return fonts::embeddedEquivalent (label.getFont());
}

void Look::drawLabel (juce::Graphics& g, juce::Label& text)
{
    g.fillAll (text.findColour (juce::Label::backgroundColourId));
    // Labels fade their text and outline colours instead of opening a layer, so the background
    // above keeps its full strength.
    const float fade = disabledFade (text);
    // While a label is being edited its text editor shows the content; drawing the text here as
    // well would double it.
    if (!text.isBeingEdited())
    {
        const auto area = getLabelBorderSize (text).subtractedFrom (text.getLocalBounds());
        auto font = getLabelFont (text);
        // The height is chosen before the number of lines is worked out, because that count
        // divides by it. The physical pixel scale is passed in, so the result can depend on the
        // interface scale.
        font.setHeight (readableHeight (font, text.getText(), area, font.getHeight(),
                                        g.getInternalContext().getPhysicalPixelScaleFactor()));
        g.setColour (text.findColour (juce::Label::textColourId).withMultipliedAlpha (fade));
        g.setFont (font);
        // Allows as many whole lines as fit and at least one: an area 30 px high with a font
        // height of 12 gives two.
        g.drawFittedText (text.getText(), area, text.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          text.getMinimumHorizontalScale());
        g.setColour (text.findColour (juce::Label::outlineColourId).withMultipliedAlpha (fade));
    }
    else if (text.isEnabled())
    {
        g.setColour (text.findColour (juce::Label::outlineColourId));
    }
    g.drawRect (text.getLocalBounds());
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
    // The text sits at the bottom of the upper four fifths, so a header 30 px high keeps 6 px free
    // between its text and the first item.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font Look::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Small buttons scale their text, so a height of 15 px gives 9; from about 22 px upwards the
    // size stays at 13.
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
    const auto layout = layoutTooltip (tipText);
    // Rounding up keeps the window from being a fraction narrower than the text it was measured
    // for.
    const int w = (int) std::ceil (layout.width + 2.0f * tooltipPaddingX);
    const int h = (int) std::ceil (layout.height + 2.0f * tooltipPaddingY);

    // Opens towards the centre of the area, on the side of the pointer with more room. In an area
    // of 1000 × 600 at the origin, a 200 × 50 tooltip for a pointer at (800, 100) goes to x = 800
    // - 212 = 588 and y = 106. The final constraint moves it inside the area if it still crosses
    // an edge.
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

    // Wraps the text again instead of keeping the result from getTooltipBounds. Both calls must
    // use the same function and constants, or lines would fall outside the window.
    const auto layout = layoutTooltip (text);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    for (const auto& line : layout.lines)
    {
        const auto& font = layout.font (line);
        g.setFont (font);
        // The extra pixel of width leaves room for rounding, so a line exactly as wide as the
        // layout is not cut at its last character.
        g.drawText (line.text,
                    juce::Rectangle<float> (tooltipPaddingX, tooltipPaddingY + line.top, layout.width + 1.0f,
                                            TooltipLayout::lineHeight (font)),
                    juce::Justification::centredLeft, false);
    }
}
