/*
 * Exercises the editor's display rules in two layers. The first tests call plain functions that
 * turn numbers and flags into freshness, meter levels, lit segments and status texts, with no
 * editor involved. The fixture tests then publish values into a processor's status record, call
 * the editor's tick by hand and read back what it kept, repainted or drew. The order is publish
 * first, tick second, check last, because the editor picks up new status in its tick.
 */
#include "editor/FaceText.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "support/EditorAccess.h"
#include "support/GlyphRecorder.h"
#include "support/StatusPublisher.h"

#include <gtest/gtest.h>

using namespace corvanile::face;
using Access = CorvanileEditorTestAccess;

TEST (FaceRules, FreshnessUsesAnUnsignedDifferenceThatSurvivesTheCounterWrapping)
{
    struct Case
    {
        juce::uint32 now, last;
        bool fresh;
    };
    // The limit lies at 160: a difference of 159 (1000 - 841) is fresh and 160 (1000 - 840) is
    // not. In the wrapped cases 50 - 0xfffffff0 gives 66 in 32-bit unsigned arithmetic, so it is
    // fresh, while 200 gives 216 and is stale. A signed or widened subtraction would break both.
    for (const auto& c :
         { Case{ 1000, 1000, true }, Case{ 1000, 841, true }, Case{ 1000, 840, false },
           Case{ 50, 0xfffffff0u, true }, Case{ 200, 0xfffffff0u, false }, Case{ 5000, 0, false } })
        EXPECT_EQ (audioIsFresh (c.now, c.last), c.fresh) << c.now << " " << c.last;
}

TEST (FaceRules, MetersHoldPeaksAndFallByTheSameFactorWithOrWithoutAudio)
{
    // A higher peak is taken over at once, without smoothing. Only the fall is limited.
    EXPECT_FLOAT_EQ (nextMeterLevel (0.2f, 0.5f, true), 0.5f);
    EXPECT_FLOAT_EQ (nextMeterLevel (1.0f, 0.1f, true), 0.65f) << "falls no faster than 0.65 per tick";
    EXPECT_FLOAT_EQ (nextMeterLevel (1.0f, 0.9f, false), 0.65f) << "a stale published peak is ignored";

    float level = 1.0f;
    int ticks = 0;
    // Multiplying by 0.65 alone would still leave a positive value after 100 rounds, so the loop
    // ends only because the function snaps tiny levels to 0. After 32 ticks the product is about
    // 1.03e-6 and after 33 about 6.7e-7, which puts the cut-off between them. The bound of 100
    // keeps a missing cut-off from hanging the test.
    while (level > 0.0f && ticks < 100)
    {
        level = nextMeterLevel (level, 1.0f, false);
        ++ticks;
    }
    EXPECT_EQ (ticks, 33) << "full scale reaches 0 after 33 ticks without audio";
}

TEST (FaceRules, MeterSegmentsLightAboveTheirThresholds)
{
    struct Case
    {
        float level;
        int lit;
    };
    // Thresholds are exclusive: 0.001 lights nothing, while 0.0011 lights the first segment. All
    // eight are lit from 0.5 at the latest, so 1.0 adds none, and zero or negative levels give 0
    // instead of a negative count.
    for (const auto& c :
         { Case{ 0.5f, 8 }, Case{ 0.02f, 4 }, Case{ 1.0f, 8 }, Case{ 0.4f, 7 }, Case{ 0.001f, 0 },
           Case{ 0.0011f, 1 }, Case{ 0.0f, 0 }, Case{ -1.0f, 0 }, Case{ 1.0e-9f, 0 } })
        EXPECT_EQ (litMeterSegments (c.level), c.lit) << c.level;
}

TEST (FaceRules, StatusLinesInTheirOrderOfPrecedence)
{
    EXPECT_EQ (sessionStatus (2), "SESSION RECALL FAILED / PREVIOUS SOUND RETAINED");
    EXPECT_EQ (sessionStatus (1), "SESSION RECOVERED / CHECK PARAMETERS");
    EXPECT_EQ (sessionStatus (0), "4-BAND RHYTHM PROCESSOR");

    // When both flags are set the first one decides the text. The tempo is rounded to one decimal,
    // so 98.26 reads 98.3.
    EXPECT_EQ (tempoScreen (true, true, 120.0f), "SYNC / LIVE / 120.0 BPM");
    EXPECT_EQ (tempoScreen (false, true, 98.26f), "HOST SYNC / 98.3 BPM");
    EXPECT_EQ (tempoScreen (false, false, 120.0f), "INTERNAL TEMPO / 120.0 BPM");

    struct BandCase
    {
        BandStatusInputs in;
        const char* text;
    };
    // The first flag wins over everything else. The ANSWER text needs the second flag, the value 2
    // and a full 1.0 together; the last three cases each spoil one of these and fall back to the
    // velocity hint. An amount of 0.99 must not be rounded up into the 100% text.
    for (const auto& c :
         { BandCase{ { true, true, 2, 1.0f }, "CONVERSATION LIVE / ORIGINAL GRID SAVED" },
           BandCase{ { false, true, 2, 1.0f }, "ANSWER 100%: rhythm and velocity follow the source" },
           BandCase{ { false, true, 2, 0.99f }, "VELOCITY / CLICK HEIGHT OR DRAG" },
           BandCase{ { false, false, 2, 1.0f }, "VELOCITY / CLICK HEIGHT OR DRAG" },
           BandCase{ { false, true, 1, 1.0f }, "VELOCITY / CLICK HEIGHT OR DRAG" } })
        EXPECT_EQ (bandStatus (c.in), c.text);

    struct MotionCase
    {
        MotionStatusInputs in;
        const char* text;
    };
    // Each row satisfies the conditions of the rows before it and fails one new one, so the table
    // fixes the order of the checks. The bar index counts from zero, which is why 2 is shown as
    // BAR 3.
    for (const auto& c : { MotionCase{ { false, true, true, 0.5f, 2, 8 }, "MOTION OFF" },
                           MotionCase{ { true, false, true, 0.5f, 2, 8 }, "WAITING FOR AUDIO" },
                           MotionCase{ { true, true, true, 0.5f, 2, 8 }, "CONVERSATION LIVE" },
                           MotionCase{ { true, true, false, 0.0f, 2, 8 }, "EVOLUTION OFF" },
                           MotionCase{ { true, true, false, 0.5f, 2, 8 }, "BAR 3 / 8 BARS" } })
        EXPECT_EQ (motionStatus (c.in), c.text);

    // Off is reported even with audio running and a gain present. Without audio the gain is
    // withheld, since 3.0 would be an old value.
    EXPECT_EQ (autoLevelStatus (false, true, 3.0f), "AUTO LEVEL OFF");
    EXPECT_EQ (autoLevelStatus (true, true, 3.04f), "+3.0 dB");
    EXPECT_EQ (autoLevelStatus (true, false, 3.0f), "WAITING FOR AUDIO");

    EXPECT_EQ (versionLine (1), "0.20.5 / LEGACY FIR");
    EXPECT_EQ (versionLine (2), "0.20.5 / SORAVIK");
}

namespace
{
// Owns a processor and an editor built directly on it. The editor holds on to the processor, so it
// is declared second and destroyed first.
struct FaceFixture : testing::Test
{
    CorvanileProcessor processor;
    std::unique_ptr<CorvanileEditor> editor = std::make_unique<CorvanileEditor> (processor);

    // Makes audio look as if it ran just now. Each publish changes one field and relies on the
    // record keeping the others, which also lets tests add further fields after this call. Call it
    // right before the tick, since the time stamp goes stale after 160 ms.
    void blockJustEnded (bool inputActive)
    {
        soravik::test::publishStatus (processor.session(), [&] (corvanile::StatusRecord& status)
                                      { status.lastBlockMs = juce::Time::getMillisecondCounter(); });
        soravik::test::publishStatus (processor.session(), [&] (corvanile::StatusRecord& status)
                                      { status.inputActive = inputActive; });
    }
};
} // namespace

TEST_F (FaceFixture, TheTimerRunsFastOnlyWhileAudioIsActive)
{
    // A recent block alone does not count as activity; the input flag must be set as well.
    blockJustEnded (false); // blocks arrive, but the host is stopped and the input is silent
    editor->tick();
    EXPECT_FALSE (editor->audioActive);
    EXPECT_EQ (Access::timerInterval (*editor), idlePeriodMs);

    blockJustEnded (true);
    editor->tick();
    EXPECT_TRUE (editor->audioActive);
    EXPECT_EQ (Access::timerInterval (*editor), activePeriodMs);

    soravik::test::publishStatus (processor.session(),
                                  [&] (corvanile::StatusRecord& status) {
                                      // 500 ms is well past the freshness limit, and inputActive
                                      // is still true from the step before, so the age of the
                                      // block alone must bring the idle rate back. The subtraction
                                      // may wrap soon after the counter starts, but the unsigned
                                      // difference stays 500.
                                      status.lastBlockMs = juce::Time::getMillisecondCounter() - 500;
                                  }); // the device stopped
    editor->tick();
    EXPECT_FALSE (editor->audioActive);
    EXPECT_EQ (Access::timerInterval (*editor), idlePeriodMs);
}

TEST_F (FaceFixture, AClipIsHeldForItsTimeAndNeverLost)
{
    // No block time is published here, so the clip has to be picked up without relying on running
    // audio.
    soravik::test::publishStatus (processor.session(),
                                  [] (corvanile::StatusRecord& status) { ++status.clipCount; });
    const auto before = juce::Time::getMillisecondCounter();
    editor->tick();
    const auto until = Access::clipUntilMs (*editor);
    // The exact moment at which the tick read the clock is unknown, so the end of the hold is
    // bracketed by readings taken before and after it.
    EXPECT_GE (until, before + clipHoldMs);
    EXPECT_LE (until, juce::Time::getMillisecondCounter() + clipHoldMs);

    // Lets the millisecond counter advance. Without the pause, a second tick that wrongly
    // restarted the hold could produce the same end time and go unnoticed.
    juce::Thread::sleep (2);
    editor->tick();
    EXPECT_EQ (Access::clipUntilMs (*editor), until)
        << "the editor takes the event once: the hold does not move";
}

TEST_F (FaceFixture, MetersFollowThePublishedPeaks)
{
    blockJustEnded (true);
    // The peak arrives in full on the first tick because levels rise at once, but only while the
    // block is fresh; a stale one would leave the meter at 0. Band 0 stays at 0, which shows that
    // the bands are not mixed up.
    soravik::test::publishStatus (processor.session(),
                                  [&] (corvanile::StatusRecord& status) { status.bandLevel[1] = 0.5f; });
    editor->tick();
    EXPECT_FLOAT_EQ (Access::bandLevels (*editor)[1], 0.5f);
    EXPECT_FLOAT_EQ (Access::bandLevels (*editor)[0], 0.0f);
}

TEST_F (FaceFixture, AnIdleTickInvalidatesOnlyTheLiveRegions)
{
    editor->setVisible (true); // hidden components pass no repaints on
    // The second scale puts edges on fractions of a pixel, where rounding can make a repaint spill
    // over its region.
    for (const float scale : { 1.0f, 1.25f })
    {
        editor->applyZoom (scale);
        editor->tick(); // settles texts and visibilities that follow the parameters
        // The component takes ownership of the recorder, so it is not deleted here and must not be
        // used after it has been replaced.
        auto* recorder = new soravik::test::RepaintRecorder();
        editor->setCachedComponentImage (recorder);
        recorder->areas.clear(); // installing it repaints everything once

        editor->tick();

        // The face's live regions (canvas units) plus the step grids and envelopes, which redraw at the
        // timer's rate.
        std::vector<juce::Rectangle<float>> allowed{ { 30, 17, 52, 46 },     { 94, 55, 392, 18 },
                                                     { 920, 27, 215, 35 },   { 42, 757, 165, 14 },
                                                     { 1002, 749, 111, 45 }, { 990, 911, 142, 19 },
                                                     { 24, 84, 1112, 88 } }; // and the spectrum
        for (int band = 0; band < 4; ++band)
        {
            const auto y0 = (float) corvanile::bandRowTop (band);
            allowed.insert (allowed.end(),
                            { { 40, y0 + 37, 70, 19 }, { 410, y0, 611, 14 }, { 1118, y0 + 30, 8, 36 } });
        }
        for (int band = 0; band < 4; ++band)
        {
            const auto y0 = (float) corvanile::bandRowTop (band);
            allowed.insert (allowed.end(), { { 410, y0 + 15, 610, 48 }, { 42, y0 + 70, 158, 54 } });
        }

        // Without this, a tick that repainted nothing would skip the loop below and pass.
        ASSERT_FALSE (recorder->areas.empty());
        long long invalidated = 0;
        for (const auto& area : recorder->areas)
        {
            // Canvas rectangles are scaled, rounded outwards to whole pixels and given one pixel
            // of slack. At 1.25 the first one spans x 37.5 to 102.5, becomes 37 to 103 and is
            // accepted from 36 to 104. The repaint must fit inside a single allowed rectangle, not
            // a union of several.
            const bool inside = std::any_of (
                allowed.begin(), allowed.end(),
                [&] (const juce::Rectangle<float>& r)
                { return (r * scale).getSmallestIntegerContainer().expanded (1).contains (area); });
            EXPECT_TRUE (inside) << "unexpected repaint of " << area.toString() << " at " << scale;
            // Overlapping or repeated areas are counted each time, so the sum can only overstate
            // the surface redrawn.
            invalidated += (long long) area.getWidth() * area.getHeight();
        }
        const long long face = (long long) editor->getWidth() * editor->getHeight();
        EXPECT_LT (invalidated, face / 3) << "the idle tick must not redraw the face";
        // Removes and deletes the recorder before the next scale installs its own.
        editor->setCachedComponentImage (nullptr);
    }
}

TEST_F (FaceFixture, WithoutRunningAudioTheTempoFollowsTheInternalTempo)
{
    // Paints the whole editor and returns the first recorded run that contains BPM, or an empty
    // string if there is none. Recorded runs carry no spaces, hence HOSTSYNC/140.0BPM below. The
    // local name hides the free function of the same name used earlier.
    const auto tempoScreen = [this]
    {
        juce::Image image (juce::Image::ARGB, corvanile::canvasWidth, corvanile::canvasHeight, true);
        soravik::test::GlyphRecorder recorder (image);
        {
            // The graphics context ends with this scope, before the recorded runs are read.
            juce::Graphics g (recorder);
            editor->paintEntireComponent (g, true);
        }
        for (const auto& [text, height] : recorder.runs())
            if (text.contains ("BPM"))
                return text;
        return juce::String();
    };
    // Finds the caption by position: it must stay the first child of the slider's parent.
    const auto tempoCaption = [this] {
        return soravik::test::named<juce::Slider> (*editor, "bpm")
            .getParentComponent()
            ->getChildComponent (0);
    };

    // Audio ran under host sync at 140 BPM, then the device stopped; the musician sets 90 BPM.
    soravik::test::publishStatus (processor.session(),
                                  [&] (corvanile::StatusRecord& status) { status.tempo = 140.0f; });
    soravik::test::publishStatus (processor.session(),
                                  [&] (corvanile::StatusRecord& status) { status.hostSynced = true; });
    processor.session().set ("bpm", 90.0f);
    blockJustEnded (true);
    editor->tick();
    EXPECT_EQ (tempoScreen(), "HOSTSYNC/140.0BPM");
    EXPECT_EQ (dynamic_cast<juce::Label*> (tempoCaption())->getText(), "HOST TEMPO");

    // Only the block time changes. The host tempo of 140 and the sync flag stay in the record, so
    // the switch to 90 must come from the audio having gone stale.
    soravik::test::publishStatus (processor.session(), [&] (corvanile::StatusRecord& status)
                                  { status.lastBlockMs = juce::Time::getMillisecondCounter() - 500; });
    editor->tick();
    EXPECT_EQ (tempoScreen(), "INTERNALTEMPO/90.0BPM");
    EXPECT_EQ (dynamic_cast<juce::Label*> (tempoCaption())->getText(), "INTERNAL TEMPO");
    EXPECT_TRUE (soravik::test::named<juce::Slider> (*editor, "bpm").isVisible());
}

TEST_F (FaceFixture, FooterNamesBothProtectGestures)
{
    juce::Image image (juce::Image::ARGB, corvanile::canvasWidth, corvanile::canvasHeight, true);
    soravik::test::GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        // Paints the static layer alone, so the match cannot come from a live text or a child
        // component.
        Access::paintStaticFace (*editor, g);
    }
    const auto runs = recorder.runs();
    EXPECT_TRUE (std::any_of (runs.begin(), runs.end(),
                              [] (const auto& run)
                              { return run.first.contains ("/AltorCtrl+Shiftprotect/"); }));
}
