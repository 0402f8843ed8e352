// The instrument look: drawing helpers, the look's overrides and the embedded faces.

#include "editor/Drawing.h"
#include "editor/EditorTexts.h"
#include "editor/Fonts.h"
#include "editor/Guidance.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"

#include "editor/ParameterValues.h"
#include "support/EditorAccess.h"
#include "support/GlyphRecorder.h"

#include <gtest/gtest.h>

namespace
{
using Look = corvanile::InstrumentLook;

// Pixels an image's drawing left untouched are fully transparent.
int touchedPixels (const juce::Image& image)
{
    // Only alpha is tested, so a pixel painted opaque black counts as touched too.
    int touched = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            touched += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
    return touched;
}

juce::Image blank (int w, int h)
{
    // The last argument clears the image. Without it the pixels would start undefined and
    // touchedPixels() would mean nothing.
    return juce::Image (juce::Image::ARGB, w, h, true);
}
} // namespace

TEST (Drawing, FormatsFrequencies)
{
    // Below 1000 the fraction is cut off, not rounded: 999.9 gives "999 Hz", never "1000 Hz". From
    // 1000 on the value is shown in kHz with one decimal.
    const std::pair<float, const char*> cases[] = { { 999.9f, "999 Hz" },
                                                    { 180.7f, "180 Hz" },
                                                    { 1000.0f, "1.0 kHz" },
                                                    { 2500.0f, "2.5 kHz" },
                                                    { 12000.0f, "12.0 kHz" } };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (corvanile::frequency (hz), text) << hz;
}

TEST (Drawing, GrainTileFollowsItsGenerator)
{
    const auto& tile = corvanile::grainTile();
    // The sizes are asserted first because the reads below go up to index 383.
    ASSERT_EQ (tile.getWidth(), 384);
    ASSERT_EQ (tile.getHeight(), 384);
    // The first two generator steps after the seed 7341 give levels 85 and 99.
    EXPECT_EQ (tile.getPixelAt (0, 0), juce::Colour ((juce::uint8) 85, (juce::uint8) 85, (juce::uint8) 85));
    // The second step landing at (1, 0) also fixes the fill order: along the row first. Filling by
    // columns would put it at (0, 1).
    EXPECT_EQ (tile.getPixelAt (1, 0), juce::Colour ((juce::uint8) 99, (juce::uint8) 99, (juce::uint8) 99));
    // The far ends of the first row and column and one inner pixel are held to the range of
    // levels, 65 to 192, instead of to exact values.
    for (const auto& [x, y] : { std::pair{ 383, 0 }, std::pair{ 0, 383 }, std::pair{ 200, 117 } })
    {
        const auto level = tile.getPixelAt (x, y).getRed();
        EXPECT_GE (level, 65);
        EXPECT_LE (level, 192);
    }
}

TEST (Drawing, HelpersDrawEvenWhenNarrowerThanTheirBevel)
{
    // Both widths are tiny beside the height of 12; the second is even less than one pixel, and
    // something must still be drawn.
    for (const float width : { 3.0f, 0.5f })
    {
        auto image = blank (20, 20);
        {
            // The inner block ends the Graphics object, and with it the drawing, before the pixels
            // are counted.
            juce::Graphics g (image);
            corvanile::screen (g, { 2.0f, 2.0f, width, 12.0f });
            corvanile::surface (g, { 2.0f, 2.0f, width, 12.0f });
        }
        EXPECT_GT (touchedPixels (image), 0) << width;
    }
    EXPECT_TRUE (corvanile::bevel ({ 0.0f, 0.0f, 10.0f, 6.0f }, 2.0f).contains (5.0f, 3.0f));
    // A point 0.4 from both edges lies in the corner that a bevel of 2 takes away, while the
    // centre (5, 3) above stays inside.
    EXPECT_FALSE (corvanile::bevel ({ 0.0f, 0.0f, 10.0f, 6.0f }, 2.0f).contains (0.4f, 0.4f));
}

TEST (InstrumentLook, TransparentButtonsDrawNoBackgroundAndLatchedOnesAFlatFillWithALight)
{
    Look look;
    juce::TextButton button ("x");
    button.setBounds (0, 0, 40, 24);

    {
        auto image = blank (40, 24);
        juce::Graphics g (image);
        // The two flags are mouse over and mouse down: a transparent background stays empty even
        // while hovered and pressed.
        look.drawButtonBackground (g, button, juce::Colours::transparentBlack, true, true);
        EXPECT_EQ (touchedPixels (image), 0);
    }

    const auto on = juce::Colour (0xff8d601d);
    button.setColour (juce::TextButton::buttonOnColourId, on);
    button.setToggleState (true, juce::dontSendNotification);
    auto image = blank (40, 24);
    {
        juce::Graphics g (image);
        // The background passed in is transparent again, yet the latched button must be filled.
        // The toggle state is therefore decided before the transparent case, and the fill comes
        // from buttonOnColourId.
        look.drawButtonBackground (g, button, juce::Colours::transparentBlack, false, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 16), on);
    // The light sits near the top left corner, away from the fill sampled at (20, 16).
    EXPECT_EQ (image.getPixelAt (5, 5), corvanile::palette::screenColours[1]);
}

TEST (InstrumentLook, ComboBoxesChooseTheirStyleByName)
{
    Look look;
    // The two named boxes get the screen style. Any change to these names in the editor must be
    // matched in the look, or the box falls back to the style that relation_0 shows.
    for (const auto& [name, fill] : { std::pair{ "presets", corvanile::palette::screenPanel },
                                      std::pair{ "ui_scale", corvanile::palette::screenPanel },
                                      std::pair{ "relation_0", juce::Colour (0xff121719) } })
    {
        juce::ComboBox box (name); // no items: the style depends only on the name
        box.setBounds (0, 0, 120, 28);
        auto image = blank (120, 28);
        {
            juce::Graphics g (image);
            look.drawComboBox (g, 120, 28, false, 0, 0, 120, 28, box);
        }
        EXPECT_EQ (image.getPixelAt (40, 14), fill) << name;
        // Samples the arrow, 12 pixels in from the right edge of the 120 wide box. Its colour
        // follows the same choice by name as the fill.
        EXPECT_EQ (image.getPixelAt (108, 13), juce::String (name) == "relation_0"
                                                   ? corvanile::palette::muted
                                                   : corvanile::palette::screenMuted)
            << name;
    }
}

TEST (InstrumentLook, SliderShowsTrackValueAndThumb)
{
    Look look;
    juce::Slider slider;
    slider.setColour (juce::Slider::trackColourId, corvanile::palette::colours[2]);
    auto image = blank (200, 30);
    {
        juce::Graphics g (image);
        // The track runs from x 10 to 190, so its centre is x 100, and the middle of the height is
        // y 15. The thumb position 120 is in pixels, not a slider value: x 50 below lies on the
        // value part and x 160 on the empty track.
        look.drawLinearSlider (g, 10, 0, 180, 30, 120.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    EXPECT_EQ (image.getPixelAt (50, 15), corvanile::palette::colours[2]);   // value, left of the thumb
    EXPECT_EQ (image.getPixelAt (160, 13), corvanile::palette::screenPanel); // track, right of it
    EXPECT_NE (image.getPixelAt (120, 10), corvanile::palette::screenPanel); // thumb
    EXPECT_GT (image.getPixelAt (100, 23).getAlpha(), 0);                    // the centre tick reaches cy + 8
    EXPECT_EQ (image.getPixelAt (118, 24).getAlpha(), 0);                    // minor ticks stop above it
}

TEST (Fonts, RolesUseTheEmbeddedFaces)
{
    const struct
    {
        juce::Font font;
        const char* family;
        const char* style;
    } cases[] = {
        { corvanile::fonts::interface (10.0f), "Noto Sans CJK TC", "Regular" },
        { corvanile::fonts::interface (10.0f, true), "Noto Sans CJK TC", "Bold" },
        { corvanile::fonts::readout (12.0f), "Nimbus Sans", "Regular" },
        { corvanile::fonts::readout (12.0f, true), "Nimbus Sans", "Bold" },
        { corvanile::fonts::title (31.0f), "Roboto Condensed", "Bold" },
    };
    for (const auto& c : cases)
    {
        // Asks the resolved typeface, not the name requested in the font, so a silent fallback to
        // another face would fail here.
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), c.family);
        EXPECT_EQ (c.font.getTypefacePtr()->getStyle(), c.style) << c.family;
    }
    // A fractional height must survive without rounding.
    EXPECT_FLOAT_EQ (corvanile::fonts::interface (10.5f).getHeight(), 10.5f);
}

TEST (Fonts, EveryWidgetFontOfTheLookIsEmbedded)
{
    Look look;
    // The checks below compare typeface pointers, so the look has to hand out the very same
    // embedded objects, not just faces with equal names.
    const auto interface = corvanile::fonts::interfaceTypeface();
    const auto bold = corvanile::fonts::interfaceTypeface (true);
    const auto readoutBold = corvanile::fonts::readoutTypeface (true);

    juce::Label plainLabel ("l", "text"); // JUCE's own default font
    juce::ComboBox box;
    juce::TextButton button;
    juce::Slider slider;
    EXPECT_EQ (look.getLabelFont (plainLabel).getTypefacePtr(), interface);
    EXPECT_EQ (look.getComboBoxFont (box).getTypefacePtr(), interface);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 10.5f);
    EXPECT_EQ (look.getPopupMenuFont().getTypefacePtr(), interface);
    EXPECT_EQ (look.getTextButtonFont (button, 26).getTypefacePtr(), interface);
    EXPECT_EQ (look.getSliderPopupFont (slider).getTypefacePtr(), interface);
    EXPECT_EQ (look.getAlertWindowMessageFont().getTypefacePtr(), interface);
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefacePtr(), bold);

    // Fonts that widgets change themselves (a bold heading) resolve to the embedded faces too.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), bold);
    // A font that names the readout face keeps it, where the unnamed bold font above becomes the
    // interface face.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font ("Nimbus Sans", 12.0f, juce::Font::bold)), readoutBold);
    juce::Label readoutLabel ("r", "120.0");
    readoutLabel.setFont (corvanile::fonts::readout (16.0f));
    // A label given a readout font keeps its face and height; only the default font of plainLabel
    // is replaced by the interface face.
    EXPECT_EQ (look.getLabelFont (readoutLabel).getTypefacePtr(), corvanile::fonts::readoutTypeface());
    EXPECT_FLOAT_EQ (look.getLabelFont (readoutLabel).getHeight(), 16.0f);
}

TEST (InstrumentLook, TooltipsShowEnglishAboveChinese)
{
    Look look;
    // drawTooltip() takes its colours from the look, and the ink count below relies on the text
    // being bright and the panel dark.
    look.setColour (juce::TooltipWindow::backgroundColourId, corvanile::palette::panel);
    look.setColour (juce::TooltipWindow::textColourId, corvanile::palette::text);
    look.setColour (juce::TooltipWindow::outlineColourId, corvanile::palette::edge);
    // The second line is written as UTF-8 bytes, so it needs fromUTF8(); juce::String's plain char
    // constructor expects ASCII.
    const auto text = juce::String::fromUTF8 (
        "Final output level.\n\xe6\x9c\x80\xe5\xbe\x8c\xe7\x9a\x84\xe7\xb8\xbd\xe9\x9f\xb3\xe9\x87\x8f");
    // Height of the English line alone, the baseline that the two-line tooltip must exceed by more
    // than 10 pixels.
    const auto oneLine = look.getTooltipBounds ("Final output level.", { 100, 100 }, { 0, 0, 1000, 800 });
    const auto bounds = look.getTooltipBounds (text, { 100, 100 }, { 0, 0, 1000, 800 });
    EXPECT_GT (bounds.getHeight(), oneLine.getHeight() + 10);
    // The tooltip opens 24 pixels right of and 6 below the pointer at (100, 100), where the 1000
    // by 800 area leaves plenty of room.
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (124, 106));

    // Long parts wrap, the Chinese one between characters since it has no spaces.
    const auto longText =
        juce::String::repeatedString ("long words ", 80) + "\n" +
        juce::String::repeatedString (juce::String::fromUTF8 ("\xe5\x8a\x9b\xe5\xba\xa6"), 120);
    const auto longBounds = look.getTooltipBounds (longText, { 100, 100 }, { 0, 0, 1000, 800 });
    // The English part alone has 880 characters, far too many for one line of 460 pixels, so the
    // text has to grow downwards.
    EXPECT_LE (longBounds.getWidth(), 460);
    EXPECT_GT (longBounds.getHeight(), 150);

    auto image = blank (bounds.getWidth(), bounds.getHeight());
    {
        juce::Graphics g (image);
        look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
    }
    // Ink of the text in both halves of the tooltip.
    const auto inkIn = [&image] (int top, int bottom)
    {
        // Counts pixels brighter than 0.6, which leaves out the panel and the faintest edges of
        // the glyphs.
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return ink;
    };
    EXPECT_GT (inkIn (0, bounds.getHeight() / 2), 20);
    EXPECT_GT (inkIn (bounds.getHeight() / 2, bounds.getHeight()), 20);
}

namespace
{
// The lines a tooltip draws, top to bottom, as the characters drawn on each baseline (spaces are
// not drawn).
juce::StringArray drawnTooltipLines (Look& look, const juce::String& text)
{
    // The very large area keeps the screen size from limiting the tooltip, so long texts are laid
    // out in full.
    const auto bounds = look.getTooltipBounds (text, { 0, 0 }, { 0, 0, 4000, 4000 });
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    // Stands in for the normal drawing context and notes each glyph with its origin, so the text
    // can be read back without examining pixels.
    soravik::test::GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
    }
    juce::StringArray lines;
    float baseline = -1.0f;
    for (const auto& glyph : recorder.placed)
    {
        // A baseline more than 0.5 away from the last glyph's starts a new line: baselines 12, 12,
        // 26 give two lines. The isEmpty() test covers the first glyph, whatever its position.
        if (lines.isEmpty() || std::abs (glyph.origin.y - baseline) > 0.5f)
            lines.add ({});
        baseline = glyph.origin.y;
        lines.getReference (lines.size() - 1) << juce::String::charToString (glyph.character);
    }
    return lines;
}

juce::String withoutSpaces (const juce::String& text)
{
    // Applied to the expected text because the recorded lines hold no spaces either.
    return text.removeCharacters (" \t\r\n");
}
} // namespace

TEST (InstrumentLook, TooltipsKeepEveryLineBreakOfTheirText)
{
    Look look;
    CorvanileProcessor processor;
    CorvanileEditor editor (processor);
    std::vector<juce::String> texts = corvanile::guidance::all();
    for (int i = 0; i < 24; ++i)
        texts.push_back (corvanile::presetDescription (i));
    // The preset selector's: the preset's two-language description, a blank line, then its own help.
    const auto selector = soravik::test::named<juce::ComboBox> (editor, "presets").getTooltip();
    // Two description lines and the blank one leave at least two for the help. A shorter tooltip
    // would not exercise the case of joined texts.
    ASSERT_GE (juce::StringArray::fromLines (selector).size(), 5);
    texts.push_back (selector);

    for (const auto& text : texts)
    {
        // Each paragraph of the text is drawn on lines of its own, in order, none of it lost.
        juce::StringArray paragraphs;
        // Blank lines are dropped, as nothing is drawn on them that could be compared.
        for (const auto& line : juce::StringArray::fromLines (text))
            if (withoutSpaces (line).isNotEmpty())
                paragraphs.add (withoutSpaces (line));
        const auto lines = drawnTooltipLines (look, text);
        // Runs on across the paragraphs, so each one starts at the drawn line after the previous
        // one's last.
        int line = 0;
        for (const auto& paragraph : paragraphs)
        {
            juce::String drawn;
            // Joins wrapped lines until the paragraph's length is reached. "Finaloutputlevel." has
            // 17 characters; drawn as "Finaloutput" and "level." it takes both lines, 11 + 6. If
            // two paragraphs shared a line, the joined text would come out too long and the
            // comparison would fail.
            while (line < lines.size() && drawn.length() < paragraph.length())
                drawn << lines[line++];
            EXPECT_EQ (drawn, paragraph) << text;
        }
        // Lines left over would mean that more was drawn than the text holds.
        EXPECT_EQ (line, lines.size()) << text;
    }
}

TEST (InstrumentLook, CentredComboValuesSitInTheMiddleOfTheirBox)
{
    Look look;
    juce::ComboBox numerator ("numerator_0");
    numerator.setLookAndFeel (&look);
    numerator.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    numerator.addItem ("16", 16);
    numerator.setSelectedId (16, juce::dontSendNotification);
    numerator.setJustificationType (juce::Justification::centred);
    numerator.setBounds (0, 0, 48, 25);

    juce::Image image (juce::Image::ARGB, 48, 25, true);
    {
        juce::Graphics g (image);
        // Paints the children too, which is needed because a ComboBox shows its value in a child
        // label.
        numerator.paintEntireComponent (g, false);
    }
    // The value's ink, left of the arrow.
    int left = 48, right = -1;
    // Finds the leftmost and rightmost bright columns. The last 16 columns are skipped so that the
    // arrow does not count as ink.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 48 - 16; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }
    // With no ink found, left stays 48 and right stays -1, and the test stops here.
    ASSERT_GE (right, left);
    // The 1 is added because right is the last inked column, not the one after it: ink from 18 to
    // 29 has its middle at 24, half the box width. Centring only in the space left of the arrow
    // would give about 16 and fail.
    EXPECT_NEAR ((left + right + 1) / 2.0f, 24.0f, 1.5f);
    // JUCE expects no component to be using a look when that look is destroyed. If the assertion
    // above returns early, the order of declaration still destroys the box first.
    numerator.setLookAndFeel (nullptr);
}
