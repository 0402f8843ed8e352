/*
 * Builds a real editor on a real processor and checks what it shows and stores after clicks,
 * control changes and zoom requests. The processor's session is the shared state: a test writes a
 * parameter or scale into it, or acts on a control, then reads back the editor, the session or
 * both. Controls are looked up by identifier, so renaming one breaks these tests. Synchronous
 * notifications can be checked at once, triggered clicks need a spell of the message loop first,
 * and tick() or updateMotionControls() is called by hand, so that the checks need no running
 * timer.
 */
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "support/EditorAccess.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>

#include <cmath>

using soravik::test::named;
using soravik::test::pressAt;
using Access = CorvanileEditorTestAccess;

namespace
{
// The editor holds on to the processor it is built with, so the processor is declared first:
// members are destroyed in reverse order, and the editor goes before it.
struct EditorFixture : testing::Test
{
    CorvanileProcessor processor;
    std::unique_ptr<CorvanileEditor> editor;

    // Assigning over a live editor would build the new one before the old one is destroyed. A test
    // that reopens therefore resets the pointer first.
    void open() { editor = std::make_unique<CorvanileEditor> (processor); }
    void SetUp() override { open(); }

    juce::Component& canvas() { return Access::canvas (*editor); }

    // A left click at a point of the design canvas, delivered to whatever component lies there.
    void clickCanvas (juce::Point<float> canvasPoint)
    {
        // The lookup takes whole canvas units, while the press keeps the exact point, converted to
        // the target's own coordinates. A point outside the canvas finds nothing and ends this
        // helper, but the calling test carries on after the recorded failure.
        auto* target = canvas().getComponentAt (canvasPoint.roundToInt());
        ASSERT_NE (target, nullptr);
        pressAt (*target, target->getLocalPoint (&canvas(), canvasPoint));
    }
};
} // namespace

TEST (EditorScale, DisplayRuleForAFreshInstance)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    // The window is 1160 x 936 at full size, and 1160 x 968 is the smallest area here that gets
    // it. One unit less in either direction drops to 90%, which needs 1044 in width, so 1043 falls
    // to 75%. In height 90% takes 842.4, and an area of 874 just misses it while 900 is enough.
    for (const auto& c : { Case{ 1440, 900, 0.9f }, Case{ 1280, 800, 0.75f }, Case{ 1920, 1080, 1.0f },
                           Case{ 1160, 968, 1.0f }, Case{ 1159, 968, 0.9f }, Case{ 1160, 967, 0.9f },
                           Case{ 1043, 968, 0.75f }, Case{ 1200, 874, 0.75f } })
    {
        const juce::Rectangle<int> area (0, 0, c.width, c.height);
        EXPECT_FLOAT_EQ (CorvanileEditor::scaleForDisplayArea (&area), c.scale)
            << c.width << " x " << c.height;
    }
    // Without a display area to measure, the rule falls back to full size.
    EXPECT_FLOAT_EQ (CorvanileEditor::scaleForDisplayArea (nullptr), 1.0f);
}

TEST_F (EditorFixture, ZoomSnapsToTheNearestLevelAndSizesTheWindow)
{
    struct Case
    {
        float asked, level;
        const char* item;
        int width, height;
    };
    // Requests between two levels go to the nearer one, 1.3 to 1.25. The halfway requests pin the
    // ties: 0.95 goes up to 1.0 and 0.825 goes down to 0.75. Beyond the top level 2.6 is held at
    // 2.0, and a NaN, which compares false with everything, must end at 100%. Window sizes are
    // 1160 x 936 times the level, with 842.4 at 90% giving 842.
    for (const auto& c :
         { Case{ 1.3f, 1.25f, "UI 125%", 1450, 1170 }, Case{ 0.95f, 1.0f, "UI 100%", 1160, 936 },
           Case{ 0.825f, 0.75f, "UI 75%", 870, 702 }, Case{ 2.6f, 2.0f, "UI 200%", 2320, 1872 },
           Case{ std::nanf (""), 1.0f, "UI 100%", 1160, 936 }, Case{ 0.9f, 0.9f, "UI 90%", 1044, 842 } })
    {
        // One call has to keep the editor, the session, the scale box and the window size in step;
        // the four are checked separately because each could lag behind on its own.
        editor->applyZoom (c.asked);
        EXPECT_FLOAT_EQ (editor->zoom, c.level) << c.asked;
        EXPECT_FLOAT_EQ (processor.session().interfaceScale(), c.level) << c.asked;
        EXPECT_EQ (named<juce::ComboBox> (*editor, "ui_scale").getText(), c.item) << c.asked;
        EXPECT_EQ (editor->getWidth(), c.width) << c.asked;
        EXPECT_EQ (editor->getHeight(), c.height) << c.asked;
    }
}

TEST (EditorScale, RestoredScaleWinsAndTheFirstEditorClaimsTheFlag)
{
    CorvanileProcessor processor;
    // Set before an editor exists, as when a saved state is loaded first. The editor built next
    // must open at 1.5 and not at the scale its display would suggest.
    processor.session().setInterfaceScale (1.5f);
    {
        CorvanileEditor first (processor);
        EXPECT_FLOAT_EQ (first.zoom, 1.5f);
        EXPECT_TRUE (processor.session().restoredInterfaceScalePending());
        // The choice is written to the session, which outlives this editor. The inner scope closes
        // the first editor, so the second can learn of 0.75 from the session alone.
        first.applyZoom (0.75f);
    }
    CorvanileEditor second (processor);
    EXPECT_FLOAT_EQ (second.zoom, 0.75f) << "a later editor keeps the scale already chosen";
}

TEST_F (EditorFixture, HostRestoreOfTheScaleIsFollowedWithinOneTick)
{
    processor.session().setInterfaceScale (1.75f);
    // The session was changed behind the open editor's back. A single tick has to notice it and
    // resize the window, here to 1160 x 1.75 = 2030.
    editor->tick();
    EXPECT_FLOAT_EQ (editor->zoom, 1.75f);
    EXPECT_EQ (editor->getWidth(), 2030);
}

TEST_F (EditorFixture, ClicksInABandRowSelectThatBand)
{
    struct Case
    {
        juce::Point<float> at;
        int selected;
    };
    // Rows start at 184 + 136 N and are 132 high; the plates span x 24..1135.
    for (const auto& c :
         { Case{ { 600.0f, 500.0f }, 2 }, Case{ { 30.0f, 185.0f }, 0 }, Case{ { 1130.0f, 720.0f }, 3 },
           Case{ { 1140.0f, 330.0f }, 3 }, Case{ { 600.0f, 318.0f }, 3 }, Case{ { 12.0f, 400.0f }, 3 },
           Case{ { 600.0f, 330.0f }, 1 } })
    {
        // Choosing band 3 anew before each click keeps the cases independent, and a click that
        // misses the rows must leave that choice standing.
        editor->chooseBand (3);
        clickCanvas (c.at);
        EXPECT_EQ (editor->selectedBand(), c.selected) << c.at.toString();
    }
}

TEST_F (EditorFixture, AKnobOfARowSelectsItsBandAndTheAboutPanelBlocksSelection)
{
    auto& gateLength = named<juce::Slider> (*editor, corvanile::bandIdentifier (2, "width"));
    // The knob receives the press itself, so the row behind it has to learn of it some other way
    // than by its own click.
    pressAt (gateLength, gateLength.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (editor->selectedBand(), 2);

    Access::showAbout (*editor);
    ASSERT_TRUE (Access::aboutVisible (*editor));
    // This point lies in row 0, which spans 184 to 316, and would select band 0 if the panel let
    // the click through.
    clickCanvas ({ 600.0f, 220.0f });
    EXPECT_EQ (editor->selectedBand(), 2);
}

TEST_F (EditorFixture, FixedNoteSwapsTheCycleBoxesForTheRateBox)
{
    auto& timing = named<juce::ComboBox> (*editor, "timing_1");
    auto& numerator = named<juce::ComboBox> (*editor, "numerator_1");
    auto& denominator = named<juce::ComboBox> (*editor, "denominator_1");
    auto& rate = named<juce::ComboBox> (*editor, "rate_1");
    // Item 1 is the cycle timing and item 2 the fixed note. The synchronous notification runs the
    // box's listeners before the call returns, so visibility can be read on the next line.
    timing.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_TRUE (numerator.isVisible() && denominator.isVisible());
    ASSERT_FALSE (rate.isVisible());

    timing.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (numerator.isVisible());
    EXPECT_FALSE (denominator.isVisible());
    EXPECT_TRUE (rate.isVisible());
    // The expected visibility of band 0's box is read from its own step mode, so the check holds
    // whatever the starting sound sets there.
    EXPECT_EQ (named<juce::ComboBox> (*editor, "rate_0").isVisible(), editor->value (0, "stepMode") > 0.5f)
        << "other bands keep theirs";
}

TEST_F (EditorFixture, TheNumeratorBoxWritesItsBeatsInOneGesture)
{
    // The log must exist before the box changes, or it would miss the gesture's beginning. The
    // item id equals the number of beats: id 7 stores 7.0.
    soravik::test::GestureLog log (processor);
    named<juce::ComboBox> (*editor, "numerator_2").setSelectedId (7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (
        processor.session().tree().getRawParameterValue (corvanile::bandIdentifier (2, "num"))->load(), 7.0f);
    EXPECT_TRUE (log.onePairPerTouchedParameter());
    EXPECT_EQ (log.touched(), std::vector<juce::String>{ corvanile::bandIdentifier (2, "num") });
}

TEST_F (EditorFixture, ASourceBoxNeverOffersItsOwnBand)
{
    for (int band = 0; band < 4; ++band)
    {
        auto& source = named<juce::ComboBox> (*editor, "source_" + juce::String (band));
        // Item ids start at 1 while bands start at 0, so band 2 finds itself at item 3. An id of 0
        // means no selection in a combo box.
        for (int item = 1; item <= 4; ++item)
            EXPECT_EQ (source.isItemEnabled (item), item != band + 1) << band << " " << item;
    }
}

TEST_F (EditorFixture, RelationSummaryFollowsMotion)
{
    processor.session().set (corvanile::bandIdentifier (1, "relation"), 2.0f);
    processor.session().set (corvanile::bandIdentifier (1, "source"), 0.0f);
    processor.session().set (corvanile::bandIdentifier (1, "interaction"), 0.5f);
    processor.session().set ("motion", 1.0f);
    // A precondition for the texts below, which are those of a sound with the conversation
    // switched off.
    ASSERT_FALSE (processor.session().conversationEnabled());

    auto& status = named<juce::Label> (*editor, "advanced_status_1");
    auto& motion = named<juce::ToggleButton> (*editor, "motion_enable");
    auto& reply = named<juce::ComboBox> (*editor, "reply_1");

    // Setting parameters through the session does not by itself refresh the labels at a moment the
    // test can rely on, so the refresh is called directly, here and after motion is switched off.
    editor->updateMotionControls();
    EXPECT_EQ (status.getText(), "Answer / FROM BASS / 50% / ENABLED");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), corvanile::palette::screenColours[1]);
    EXPECT_EQ (motion.getButtonText(), "MOTION ON");
    EXPECT_TRUE (reply.isEnabled());
    EXPECT_EQ (editor->advancedSummary(), "BODY Answer");

    processor.session().set ("motion", 0.0f);
    editor->updateMotionControls();
    EXPECT_EQ (status.getText(), "Answer / FROM BASS / 50% / MOTION OFF");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), corvanile::palette::screenMuted);
    EXPECT_EQ (motion.getButtonText(), "MOTION OFF");
    EXPECT_FALSE (reply.isEnabled());
    EXPECT_FLOAT_EQ (named<juce::ComboBox> (*editor, "relation_1").getAlpha(), 0.4f);
}

// The summary says ENABLED only when the relation acts: a source that is muted, left out by another
// band's solo, or the band itself plays nothing for the relation to follow.
TEST_F (EditorFixture, RelationSummaryShowsAPausedSource)
{
    struct Case
    {
        const char* name;
        int source;
        const char* soloed; // a band's solo switched on, or nullptr
        bool sourceMuted;
        const char* text;
    };
    // Band 1 is the listener in these rows and band 0 its source, except in the last row, where
    // band 1 names itself. Soloing band 2 silences band 0 without muting it, while soloing band 0
    // keeps the source playing.
    const Case cases[]{
        { "source plays", 0, nullptr, false, "Yield / FROM BASS / 70% / ENABLED" },
        { "source muted", 0, nullptr, true, "Yield / FROM BASS / 70% / SOURCE PAUSED" },
        { "another band soloed", 0, "b2_solo", false, "Yield / FROM BASS / 70% / SOURCE PAUSED" },
        { "source soloed", 0, "b0_solo", false, "Yield / FROM BASS / 70% / ENABLED" },
        { "band is its own source", 1, nullptr, false, "Yield / FROM BODY / 70% / SOURCE PAUSED" },
    };

    auto& status = named<juce::Label> (*editor, "advanced_status_1");
    processor.session().set ("motion", 1.0f);
    processor.session().set (corvanile::bandIdentifier (1, "relation"), 1.0f);
    processor.session().set (corvanile::bandIdentifier (1, "interaction"), 0.7f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one processor, so solos left by the previous case are cleared before
        // this one's is set.
        for (int band = 0; band < 4; ++band)
            processor.session().set (corvanile::bandIdentifier (band, "solo"), 0.0f);
        if (c.soloed != nullptr)
            processor.session().set (c.soloed, 1.0f);
        processor.session().set (corvanile::bandIdentifier (0, "mute"), c.sourceMuted ? 1.0f : 0.0f);
        processor.session().set (corvanile::bandIdentifier (1, "source"), (float) c.source);

        editor->updateMotionControls();
        // The colour must follow the wording: the band's own colour with ENABLED and the muted one
        // with any other ending.
        const bool enabled = juce::String (c.text).endsWith ("ENABLED");
        EXPECT_EQ (status.getText(), c.text);
        EXPECT_EQ (status.findColour (juce::Label::textColourId),
                   enabled ? corvanile::palette::screenColours[1] : corvanile::palette::screenMuted);
    }
}

TEST_F (EditorFixture, OpeningOneRelationEditorMovesOnlyItsButton)
{
    std::array<juce::Rectangle<int>, 4> before;
    for (int band = 0; band < 4; ++band)
        before[(size_t) band] =
            named<juce::Button> (*editor, "advanced_toggle_" + juce::String (band)).getBounds();

    named<juce::Button> (*editor, "advanced_toggle_3").triggerClick();
    // triggerClick() posts a message instead of acting at once, so the loop has to run before the
    // layout is compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (named<juce::Button> (*editor, "advanced_toggle_" + juce::String (band)).getBounds(),
                   before[(size_t) band]);
    EXPECT_NE (named<juce::Button> (*editor, "advanced_toggle_3").getBounds(), before[3]);
    EXPECT_TRUE (named<juce::ComboBox> (*editor, "relation_3").isVisible());
    EXPECT_FALSE (named<juce::Label> (*editor, "advanced_status_3").isVisible());
}

TEST_F (EditorFixture, PresetArrowsWrapAroundTheFactoryBank)
{
    struct Case
    {
        int from;
        const char* button;
        int to;
    };
    // The bank is numbered 0 to 23. An imported sound has index -1 and lies outside it, so
    // stepping back from it gives 23 and stepping on gives 0, just as if the ends of the bank met
    // there.
    for (const auto& c :
         { Case{ -1, "preset_previous", 23 }, Case{ -1, "preset_next", 0 }, Case{ 0, "preset_previous", 23 },
           Case{ 23, "preset_next", 0 }, Case{ 5, "preset_next", 6 } })
    {
        if (c.from >= 0)
            processor.session().loadFactoryPreset (c.from);
        else
            processor.session().setPresetIdentity (-1, "Imported", false);
        named<juce::Button> (*editor, c.button).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (processor.session().presetIdentity().index, c.to) << c.from << " " << c.button;
    }
}

TEST_F (EditorFixture, ANewEditorStartsFresh)
{
    editor->chooseBand (2);
    // The click is queued and takes effect in the loop below. The old editor must really have its
    // relation editor open, or the later check would prove nothing about the new one.
    named<juce::Button> (*editor, "advanced_toggle_1").triggerClick();
    Access::showAbout (*editor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    editor.reset();
    open();
    EXPECT_EQ (editor->selectedBand(), 0);
    EXPECT_FALSE (named<juce::ComboBox> (*editor, "relation_1").isVisible());
    EXPECT_FALSE (Access::aboutVisible (*editor));
}
