// Text stays readable at the small interface scales a laptop screen needs, and keeps its design
// size where the screen is large.

#include "editor/ConversationPanel.h"
#include "editor/Drawing.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "editor/Spectrum.h"
#include "support/ConversationPanelFixture.h"
#include "support/GlyphRecorder.h"

#include <gtest/gtest.h>

namespace
{
using soravik::test::GlyphRecorder;
using Runs = std::vector<std::pair<juce::String, float>>;

// Paints `layer` of `component` into `g` where the editor shows it.
template <typename Paint>
void paintAt (juce::Graphics& g, CorvanileEditor& editor, juce::Component& component, float zoom,
              Paint&& layer)
{
    juce::Graphics::ScopedSaveState state (g);
    const auto origin = editor.getLocalPoint (&component, juce::Point<float>());
    g.addTransform (juce::AffineTransform::scale (zoom).translated (origin));
    layer (g);
}

// Every glyph run the editor draws at `zoom` with its height in pixels, the layers that the face,
// the spectrum and the conversation panel cache as images included.
Runs drawnRuns (CorvanileEditor& editor, float zoom)
{
    editor.applyZoom (zoom);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (corvanile::canvasWidth * zoom),
                       juce::roundToInt (corvanile::canvasHeight * zoom), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        paintAt (g, editor, editor, zoom,
                 [&] (juce::Graphics& face) { CorvanileEditorTestAccess::paintStaticFace (editor, face); });
        paintAt (g, editor, soravik::test::named<corvanile::Spectrum> (editor, "spectrum"), zoom,
                 [&] (juce::Graphics& plate)
                 { CorvanileEditorTestAccess::paintSpectrumPlate (editor, plate); });
        auto* panel = CorvanileEditorTestAccess::conversationPanel (editor);
        if (panel != nullptr && panel->isVisible())
            paintAt (g, editor, *panel, zoom,
                     [&] (juce::Graphics& plate)
                     { CorvanileEditorTestAccess::paintConversationPlate (editor, plate); });
        editor.paintEntireComponent (g, true);
    }
    return recorder.runs();
}

// The runs drawn lower than `pixels`, for messages; empty when there are none.
juce::String lowerThan (const Runs& runs, float pixels)
{
    juce::StringArray low;
    for (const auto& [text, height] : runs)
        if (height < pixels - 0.01f)
            low.addIfNotAlreadyThere (text + " " + juce::String (height, 2) + " px");
    return low.joinIntoString (", ");
}

bool drew (const Runs& runs, const juce::String& text)
{
    return std::any_of (runs.begin(), runs.end(),
                        [&text] (const auto& run) { return run.first.contains (text); });
}
} // namespace

using ReadableText = soravik::test::ConversationPanelFixture;

TEST_F (ReadableText, NothingIsDrawnBelowSevenPixelsAtTheSmallScales)
{
    for (const bool conversation : { false, true })
    {
        if (conversation)
            panel.open();
        else
            panel.setVisible (false);

        for (const float zoom : { 0.75f, 0.9f })
        {
            const auto runs = drawnRuns (*editor, zoom);
            // The small texts a laptop user reads first are among the measured runs.
            const juce::StringArray faceTexts{ "VELOCITY/Dragheight", "Step125.0ms", "1.0k",
                                               "220Hz-1.8kHz",        "LEVEL",       "PRESENCE" };
            const juce::StringArray panelTexts{ "ONESPEAKERATATIME", "TURNLENGTH" };
            for (const auto& text : conversation ? panelTexts : faceTexts)
                EXPECT_TRUE (drew (runs, text)) << text << " at " << zoom;
            EXPECT_EQ (lowerThan (runs, corvanile::minimumTextPixels), "")
                << "at " << zoom << (conversation ? " with the conversation panel" : "");
        }
    }
}

TEST_F (ReadableText, LargeScalesDrawTheDesignSizes)
{
    panel.open();
    // No text is raised above its design size at 150 % or 200 %, so both draw the same sizes scaled
    // (the scale box's own text differs, not its size).
    const auto large = drawnRuns (*editor, 1.5f), largest = drawnRuns (*editor, 2.0f);
    ASSERT_EQ (large.size(), largest.size());
    for (size_t i = 0; i < large.size(); ++i)
    {
        EXPECT_NEAR (largest[i].second, large[i].second * 2.0f / 1.5f, 0.01f) << large[i].first;
    }
}

TEST (ReadableHeight, RaisesToSevenPixelsWithinItsBoxAndNeverShrinks)
{
    const auto font = corvanile::fonts::interface (8.0f);
    struct Case
    {
        const char* text;
        juce::Rectangle<int> box;
        float size, pixelScale, expected;
    };
    const Case cases[] = {
        { "MOTION OFF", { 0, 0, 200, 20 }, 8.0f, 0.75f, 7.0f / 0.75f }, // raised to 7 px
        { "MOTION OFF", { 0, 0, 200, 20 }, 8.0f, 2.0f, 8.0f },          // already above: unchanged
        { "MOTION OFF", { 0, 0, 200, 8 }, 6.5f, 0.75f, 8.0f },          // no taller than its box
        { "MOTION OFF", { 0, 0, 200, 4 }, 6.5f, 0.75f, 6.5f },          // a small box never shrinks it
    };
    for (const auto& c : cases)
        EXPECT_NEAR (corvanile::readableHeight (font, c.text, c.box, c.size, c.pixelScale), c.expected,
                     0.001f)
            << c.text << " in " << c.box.toString() << " at " << c.pixelScale;

    // Too wide for its box at 7 px: only as large as still fits.
    const float fitted = corvanile::readableHeight (font, "LEVEL", { 0, 0, 20, 11 }, 6.5f, 0.75f);
    EXPECT_GT (fitted, 6.5f);
    EXPECT_LE (font.withHeight (fitted).getStringWidthFloat ("LEVEL"), 20.01f);
}

TEST_F (ReadableText, HandleLettersAndPresetArrowsAreLargeAtFullScale)
{
    panel.setVisible (false);
    int letters = 0;
    for (const auto& [text, height] : drawnRuns (*editor, 1.0f))
        if (text.isNotEmpty() && text.length() <= 3 && text.containsOnly ("ARG"))
        {
            ++letters;
            EXPECT_GE (height, 8.5f) << text;
        }
    EXPECT_GE (letters, 8) << "two runs per envelope at least";

    for (const auto* name : { "preset_previous", "preset_next" })
    {
        auto& arrow = soravik::test::named<juce::Component> (*editor, name);
        const auto image = arrow.createComponentSnapshot (arrow.getLocalBounds(), true, 1.0f);
        int inkRows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool ink = false;
            for (int x = 0; x < image.getWidth(); ++x)
                ink = ink || image.getPixelAt (x, y).getBrightness() > 0.6f;
            inkRows += ink ? 1 : 0;
        }
        EXPECT_GE (inkRows, 10) << name;
    }
}
