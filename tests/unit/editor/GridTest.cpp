/*
 * Drives a step grid with synthesized mouse input and checks the parameters it writes, the
 * gestures it opens and closes, its tooltips and its pixels. Input enters through the mouse hand,
 * the grid writes to the processor's session, and the tests read the values back from the
 * parameter tree while a log counts gesture begins and ends. A stub shell stands in for the
 * editor, supplies the live flag and records chosen bands. For the painting tests, status is
 * published before the grid is painted into an image.
 */
#include "editor/Grid.h"
#include "PluginProcessor.h"
#include "editor/Layout.h"
#include "support/GestureLog.h"
#include "support/StatusPublisher.h"
#include "support/StubShell.h"
#include "support/SynthesizedMouse.h"

#include <gtest/gtest.h>

using soravik::test::GestureLog;
using soravik::test::MouseHand;

namespace
{
constexpr int band = 1; // BODY: 20 steps by default
const juce::ModifierKeys leftButton = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys rightButton = juce::ModifierKeys::rightButtonModifier;
const juce::ModifierKeys shiftLeft{ juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys optionLeft{ juce::ModifierKeys::leftButtonModifier |
                                     juce::ModifierKeys::altModifier };

// Members are declared in order of dependence: the grid refers to the processor and the shell, and
// the hand to the grid, so destruction in reverse order leaves no dangling reference.
class GridTest : public ::testing::Test
{
protected:
    CorvanileProcessor processor;
    soravik::test::StubShell shell;
    corvanile::Grid grid{ processor.session(), shell, band };
    MouseHand hand{ grid };

    void SetUp() override
    {
        grid.setBounds (corvanile::layout::row::grid);
        // Set explicitly so that the tests do not depend on the default. Cells 0 to 19 are active
        // and 20 to 31 are not.
        processor.session().set (id ("steps"), 20.0f);
    }

    static juce::String id (const juce::String& name) { return corvanile::bandIdentifier (band, name); }
    static juce::String velocityId (int step) { return id ("s" + juce::String (step)); }

    float read (const juce::String& parameterId) const
    {
        // Reads the value in the parameter's own units. The id must exist, because the returned
        // pointer is used at once.
        return processor.session().tree().getRawParameterValue (parameterId)->load();
    }
    float velocity (int step) const { return read (velocityId (step)); }
    bool isProtected (int step) const { return read (id ("lock" + juce::String (step))) > 0.5f; }

    void fill (float value)
    {
        // Writes all 32 cells, the inactive ones included, so that a stray write shows anywhere.
        for (int step = 0; step < 32; ++step)
            processor.session().set (velocityId (step), value);
    }

    // The centre of a step's column at the height that means `level`.
    juce::Point<float> at (int step, float level) const
    {
        // The width is divided by 32 whatever the step count is, so columns do not move when the
        // number of steps changes. Vertically, level 1 lies 5 px below the top and level 0 lies 14
        // px above the bottom; those margins make up the 19 px taken off the height. These numbers
        // have to follow the grid's own geometry.
        const float columnWidth = (float) grid.getWidth() / 32.0f;
        return { ((float) step + 0.5f) * columnWidth,
                 5.0f + (1.0f - level) * ((float) grid.getHeight() - 19.0f) };
    }

    juce::Image picture()
    {
        juce::Image image (juce::Image::ARGB, grid.getWidth(), grid.getHeight(), true);
        juce::Graphics g (image);
        grid.paintEntireComponent (g, false);
        return image;
    }
};

TEST_F (GridTest, DragDrawsAStraightLineOverEveryCrossedStepWithOneGesturePerStep)
{
    fill (0.0f);
    // Created after the fill, so that only what the mouse does is logged.
    GestureLog gestures (processor);

    // Four steps lie between the ends and the level falls by 0.8, so each step is 0.2 lower than
    // the one before. Steps 3 to 5 get values although no mouse event lands on them.
    hand.press (at (2, 1.0f)).drag (at (6, 0.2f));
    EXPECT_NEAR (velocity (2), 1.0f, 0.006f);
    EXPECT_NEAR (velocity (3), 0.8f, 0.006f);
    EXPECT_NEAR (velocity (4), 0.6f, 0.006f);
    EXPECT_NEAR (velocity (5), 0.4f, 0.006f);
    EXPECT_NEAR (velocity (6), 0.2f, 0.006f);

    // Going back over the same steps continues the line from step 6 and opens no second gesture.
    hand.drag (at (4, 0.6f)).drag (at (7, 0.9f));
    // The last segment runs from step 4 at 0.6 to step 7 at 0.9, a rise of 0.1 per step, so step 5
    // ends at 0.7 and its earlier values are overwritten.
    EXPECT_NEAR (velocity (5), 0.7f, 0.006f);
    EXPECT_NEAR (velocity (7), 0.9f, 0.006f);
    EXPECT_TRUE (gestures.ends.empty()) << "gestures stay open until the release";
    hand.release();

    for (int step = 2; step <= 7; ++step)
    {
        EXPECT_EQ (gestures.begins[velocityId (step)], 1) << "step " << step;
        EXPECT_EQ (gestures.ends[velocityId (step)], 1) << "step " << step;
    }
    // Six steps with one begin and one end each.
    EXPECT_EQ (gestures.total(), 12) << "no other parameter is touched";
    EXPECT_EQ (velocity (1), 0.0f);
    EXPECT_EQ (velocity (8), 0.0f);
}

TEST_F (GridTest, PressSetsTheTargetOfItsButtonAndModifiers)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        float height, before, expected;
    };
    // The height counts only for the plain left button. Shift gives 0.5 and the right button 0
    // although both press at 0.9, and each starting value differs from the expected one, so a
    // press that does nothing fails.
    for (const auto& c :
         { Case{ "height", leftButton, 0.75f, 0.0f, 0.75f }, Case{ "top", leftButton, 1.0f, 0.0f, 1.0f },
           Case{ "Shift", shiftLeft, 0.9f, 0.0f, 0.5f }, Case{ "right", rightButton, 0.9f, 1.0f, 0.0f } })
    {
        processor.session().set (velocityId (9), c.before);
        GestureLog gestures (processor);
        hand.press (at (9, c.height), c.mods).release();
        EXPECT_NEAR (velocity (9), c.expected, 0.006f) << c.name;
        EXPECT_EQ (gestures.begins[velocityId (9)], 1) << c.name;
        EXPECT_EQ (gestures.ends[velocityId (9)], 1) << c.name;
    }
}

TEST_F (GridTest, RightButtonDragClearsEveryCrossedStep)
{
    fill (1.0f);
    // The heights of 0.3 and 0.9 must be ignored: a clearing stroke writes 0 all along. The loop
    // also reads steps 7 and 13 to show that it does not spill over its ends.
    hand.press (at (8, 0.3f), rightButton).drag (at (12, 0.9f)).release();
    for (int step = 7; step <= 13; ++step)
        EXPECT_EQ (velocity (step), step >= 8 && step <= 12 ? 0.0f : 1.0f) << "step " << step;
}

TEST_F (GridTest, PressesOnTheFrameTheLabelStripOrAnInactiveCellChangeNothing)
{
    // With 16 steps, cell 20 is inactive and serves as the dead cell below.
    processor.session().set (id ("steps"), 16.0f);
    fill (0.3f);
    const float height = (float) grid.getHeight(), width = (float) grid.getWidth();
    struct Case
    {
        const char* name;
        juce::Point<float> at;
    };
    // The label strip point lies 11.5 px above the bottom, under the line for level 0. An x equal
    // to the width is already outside, since columns end just before it.
    for (const auto& c : { Case{ "2 px from the top", { at (3, 0.0f).x, 2.0f } },
                           Case{ "label strip", { at (3, 0.0f).x, height - 11.5f } },
                           Case{ "left of the grid", { -1.0f, 20.0f } },
                           Case{ "right edge", { width, 20.0f } }, Case{ "cell 20 of 16", at (20, 0.8f) } })
    {
        GestureLog gestures (processor);
        // The drag passes over active cells on its way to cell 20 in several of the cases. It must
        // still draw nothing, because a stroke belongs to the press that started it and this press
        // was refused.
        hand.press (c.at).drag (at (20, 0.9f)).release();
        EXPECT_EQ (gestures.total(), 0) << c.name;
        for (int step = 0; step < 32; ++step)
            ASSERT_NEAR (velocity (step), 0.3f, 1e-6f) << c.name << ", step " << step;
    }

    hand.move (at (20, 0.5f));
    EXPECT_EQ (
        grid.getTooltip(),
        juce::String::fromUTF8 ("Increase Steps to activate this cell.\n這格尚未啟用，增加步數就能使用。"));
    // The wheel obeys the same rule as the buttons: an inactive cell keeps its value.
    hand.wheel (at (20, 0.5f), 0.5f);
    EXPECT_NEAR (velocity (20), 0.3f, 1e-6f);
}

TEST_F (GridTest, DragLeavingTheComponentKeepsDrawingClampedToTheEdges)
{
    processor.session().set (id ("steps"), 32.0f);
    fill (0.5f);
    const float width = (float) grid.getWidth(), height = (float) grid.getHeight();

    // A point beyond the right edge and above the top counts as the last step at full level, so
    // step 31 becomes 1.0.
    hand.press (at (30, 0.5f)).drag ({ width + 40.0f, -30.0f }).release();
    EXPECT_NEAR (velocity (31), 1.0f, 0.006f);

    hand.press (at (1, 0.5f)).drag ({ -40.0f, height + 30.0f }).release();
    EXPECT_NEAR (velocity (0), 0.0f, 0.006f);
    // The line from step 1 to step 0 has no steps between its ends, so the pressed step keeps the
    // 0.5 it started with and only step 0 drops to 0.
    EXPECT_NEAR (velocity (1), 0.5f, 0.006f);
}

TEST_F (GridTest, OptionPressTogglesProtectionAndItsDragDrawsNothing)
{
    fill (0.4f);
    processor.session().set (id ("lock0"), 1.0f);
    processor.session().set (id ("lock5"), 0.0f);

    GestureLog gestures (processor);
    // The drag passes step 5 on its way to 6. Protection changes only where the press landed, so
    // lock5 is still off when the next press toggles it.
    hand.press (at (0, 0.9f), optionLeft).drag (at (6, 0.1f)).release();
    hand.press (at (5, 0.9f), optionLeft).release();
    EXPECT_FALSE (isProtected (0));
    EXPECT_TRUE (isProtected (5));
    for (int step = 0; step < 32; ++step)
        ASSERT_NEAR (velocity (step), 0.4f, 1e-6f) << "step " << step;
    EXPECT_EQ (gestures.begins[id ("lock0")], 1);
    EXPECT_EQ (gestures.ends[id ("lock5")], 1);
    // Two toggles with one begin and one end each. Any velocity gesture or lock changed by the
    // drag would raise the count.
    EXPECT_EQ (gestures.total(), 4);

    hand.press (at (25, 0.5f), optionLeft).release();
    EXPECT_FALSE (isProtected (25)) << "inactive cells ignore Option too";
}

TEST_F (GridTest, CtrlShiftPressProtectsLikeAltInsteadOfSettingHalfVelocity)
{
    // Window managers that take Alt+click leave Ctrl+Shift+click to the grid. Shift alone sets 50 %.
    const juce::ModifierKeys ctrlShiftLeft{ juce::ModifierKeys::leftButtonModifier |
                                            juce::ModifierKeys::ctrlModifier |
                                            juce::ModifierKeys::shiftModifier };
    // The fill value differs from 0.5, so a press treated as plain Shift would show in step 2.
    fill (0.4f);
    processor.session().set (id ("lock2"), 0.0f);
    hand.press (at (2, 0.9f), ctrlShiftLeft).drag (at (4, 0.1f)).release();
    EXPECT_TRUE (isProtected (2));
    for (int step = 0; step < 32; ++step)
        ASSERT_NEAR (velocity (step), 0.4f, 1e-6f) << "step " << step;
    // A second press takes the protection off again, so the combination toggles as Alt does.
    hand.press (at (2, 0.9f), ctrlShiftLeft).release();
    EXPECT_FALSE (isProtected (2));
}

TEST_F (GridTest, WheelNotchesStepByTwoPercentWithinZeroToOne)
{
    struct Case
    {
        float before, delta, expected;
    };
    // Only the sign of the delta counts: 1.0 moves 0.5 up to 0.52 and -0.1 moves it down to 0.48,
    // one step of 0.02 per event. Results are clamped, so 0.99 ends at 1.0 and not 1.01, and a
    // delta of 0 leaves the value alone.
    for (const auto& c : { Case{ 0.99f, 0.25f, 1.0f }, Case{ 0.01f, -0.25f, 0.0f }, Case{ 0.5f, 1.0f, 0.52f },
                           Case{ 0.5f, -0.1f, 0.48f }, Case{ 1.0f, 0.25f, 1.0f }, Case{ 0.6f, 0.0f, 0.6f } })
    {
        processor.session().set (velocityId (4), c.before);
        hand.wheel (at (4, 0.5f), c.delta);
        EXPECT_NEAR (velocity (4), c.expected, 1e-5f) << c.before << " by " << c.delta;
    }
}

TEST_F (GridTest, TooltipsNameTheStepAndItsVelocity)
{
    processor.session().set (velocityId (3), 0.6f);
    // The pointer rests at the height for level 0, yet the text must give the stored 60%. Steps
    // are counted from 1 for the reader, so index 3 is named as 4.
    hand.move (at (3, 0.0f));
    EXPECT_TRUE (grid.getTooltip().startsWith ("Step velocity: drag vertically or use the wheel."));
    EXPECT_TRUE (grid.getTooltip().endsWith (juce::String::fromUTF8 (
        "第 4 格／力度 60%。點高度／拖曳／滾輪微調；右鍵清除，Alt＋點或 Ctrl＋Shift＋點保護。")));

    // A press switches to a different hint and the text shows the newly set 25% at once.
    hand.press (at (3, 0.25f)).release();
    EXPECT_TRUE (grid.getTooltip().endsWith (juce::String::fromUTF8 (
        "第 4 格／力度 25%。上下拖曳可改力度；右鍵清除，Alt＋點或 Ctrl＋Shift＋點保護。")));
}

TEST_F (GridTest, DestroyingTheGridMidDragClosesItsGestures)
{
    // The editor going away takes its grids with it, mid-gesture or not.
    auto other = std::make_unique<corvanile::Grid> (processor.session(), shell, band);
    other->setBounds (corvanile::layout::row::grid);
    GestureLog gestures (processor);
    // The button is not released, so three gestures are still open when the grid is destroyed.
    MouseHand (*other).press (at (2, 0.5f)).drag (at (4, 0.5f));
    other.reset();

    // Compares the counts per parameter, so a gesture closed twice or under the wrong id fails as
    // well. The size of 3 stands for steps 2, 3 and 4 and rules out two empty logs.
    EXPECT_EQ (gestures.begins, gestures.ends);
    EXPECT_EQ (gestures.begins.size(), 3u);
}

// While evolution plays, the bar shows the played velocity and a marker the stored one; the hovered
// step and a still editor show the stored velocity.
TEST_F (GridTest, EvolutionShowsPlayedVelocitiesStoredMarkersAndThePlayhead)
{
    processor.session().set ("motion", 1.0f);
    processor.session().set ("evolve", 0.5f);
    processor.session().set (velocityId (3), 0.2f);
    soravik::test::publishStatus (processor.session(),
                                  [] (corvanile::StatusRecord& status)
                                  {
                                      // The played 0.9 and the stored 0.2 lie far apart, so a
                                      // single pixel between their heights tells which one is
                                      // drawn as the bar.
                                      status.evolvedVelocity[band][3] = 0.9f;
                                      status.currentStep[band] = 6;
                                  });

    const float columnWidth = (float) grid.getWidth() / 32.0f;
    const float cellHeight = (float) grid.getHeight() - 19.0f;
    // Sample points repeat the grid's drawing geometry. The bar is probed in the middle of column
    // 3 and the marker 5.5 px in from its left edge; the marker's row lies a fifth of the way up
    // the bar's range for the stored 0.2. A change to the drawing has to be carried over here.
    const int barX = (int) (3.5f * columnWidth);
    const int markerX = (int) (3.0f * columnWidth + 2.0f + 3.5f);
    const int markerY = (int) std::floor (cellHeight + 4.0f - (cellHeight - 2.0f) * 0.2f);
    const int playheadX = (int) (6.5f * columnWidth);
    const int upperBarY = 15; // inside a 0.9 bar, above a 0.2 bar

    const auto brightness = [] (juce::Colour c) { return c.getPerceivedBrightness(); };
    // Tests for a clearly green pixel, not for an exact colour, so shading does not matter. It
    // suits the band this fixture uses and cannot be reused for the others as it stands.
    const auto looksLikeBand = [&] (juce::Colour c)
    { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 40; };

    shell.live = true;
    auto image = picture();
    EXPECT_TRUE (looksLikeBand (image.getPixelAt (barX, upperBarY))) << "the played velocity is the bar";
    // Both pixels lie in the same row, one on the marker and one on the bar beside it, so the
    // difference in brightness comes from the marker.
    EXPECT_GT (brightness (image.getPixelAt (markerX, markerY)),
               brightness (image.getPixelAt (barX, markerY)) + 0.1f)
        << "the stored velocity is a marker";
    EXPECT_GT (image.getPixelAt (playheadX, 1).getRed(), 200) << "the playhead's square";

    hand.move (at (3, 0.5f));
    image = picture();
    EXPECT_FALSE (looksLikeBand (image.getPixelAt (barX, upperBarY))) << "hovering shows the stored velocity";

    // Moves the pointer off step 3 first. Otherwise hovering alone would explain the stored
    // velocity and the live flag would go untested.
    hand.move (at (10, 0.5f));
    shell.live = false;
    image = picture();
    EXPECT_FALSE (looksLikeBand (image.getPixelAt (barX, upperBarY)))
        << "without audio the stored velocity shows";
    EXPECT_LT (image.getPixelAt (playheadX, 1).getRed(), 100) << "and no playhead";
}
} // namespace

namespace
{
// WCAG relative luminance of an sRGB colour.
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        // Undoes the sRGB curve, because the weights below apply to linear light. Very dark values
        // use the straight part of the curve.
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    // Puts the lighter colour on top, so the order of the arguments does not matter and the ratio
    // is at least 1. Black against white gives 1.05 / 0.05 = 21.
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace

TEST_F (GridTest, ProtectMarkStandsOutOnEveryBarHeightAndBandColourAtEveryScale)
{
    for (int b = 0; b < 4; ++b)
    {
        corvanile::Grid bandGrid (processor.session(), shell, b);
        bandGrid.setBounds (corvanile::layout::row::grid);
        const auto step0 = [b] (const char* name) { return corvanile::bandIdentifier (b, name); };
        // Full and nearly full bars reach under the mark; an empty cell leaves it on the dark fill.
        for (const float velocity : { 1.0f, 0.9f, 0.0f })
            for (const float scale : { 0.75f, 1.0f, 2.0f })
            {
                processor.session().set (step0 ("s0"), velocity);
                // The same cell is painted twice with only the protection changed, so any pixel
                // that differs belongs to the mark. The velocity must be set before both
                // snapshots.
                processor.session().set (step0 ("lock0"), 0.0f);
                const auto plain = bandGrid.createComponentSnapshot (bandGrid.getLocalBounds(), true, scale);
                processor.session().set (step0 ("lock0"), 1.0f);
                const auto marked = bandGrid.createComponentSnapshot (bandGrid.getLocalBounds(), true, scale);

                // Pixels of step 0's column where the mark clearly stands out against the bar (a
                // contrast of 3:1, the least for a small graphic to be seen).
                const int columnRight = (int) std::ceil ((float) marked.getWidth() / 32.0f);
                int standingOut = 0;
                for (int y = 0; y < marked.getHeight(); ++y)
                    for (int x = 0; x < columnRight; ++x)
                        standingOut +=
                            contrast (marked.getPixelAt (x, y), plain.getPixelAt (x, y)) >= 3.0 ? 1 : 0;
                // Six pixels are required at each scale, so the smallest one, 0.75, is the hardest
                // to meet.
                EXPECT_GE (standingOut, 6) << "band " << b << ", velocity " << velocity << " at " << scale;
            }
    }
}

TEST_F (GridTest, APressChoosesItsBandThroughTheShell)
{
    hand.press (at (3, 0.5f)).release();
    // Comparing the whole list shows that the press reports its band exactly once and the release
    // adds nothing.
    EXPECT_EQ (shell.chosenBands, std::vector<int>{ band });
}
