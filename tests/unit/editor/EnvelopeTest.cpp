/*
 * Tests the Envelope component against a real processor session: the step time it shows, the curve
 * and three handles it draws, and the parameter gestures that dragging makes. The fixture keeps
 * one component per band, and tests set band parameters and publish a tempo before asking a
 * component for its geometry. Positions are fractions of one step across the plot, so most
 * expected values come from turning milliseconds into such fractions. Handle 0 sets the attack, 1
 * the release and 2 the gate width.
 */
#include "editor/Envelope.h"
#include "PluginProcessor.h"
#include "editor/Layout.h"
#include "editor/ParameterValues.h"
#include "rhythm/Envelope.h"
#include "support/GestureLog.h"
#include "support/StatusPublisher.h"
#include "support/StubShell.h"
#include "support/SynthesizedMouse.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>

using soravik::test::GestureLog;
using soravik::test::MouseHand;

namespace
{
class EnvelopeTest : public ::testing::Test
{
protected:
    CorvanileProcessor processor;
    soravik::test::StubShell shell;
    // Declared after the processor and the shell, so the components are destroyed before the
    // objects they were given.
    std::array<std::unique_ptr<corvanile::Envelope>, 4> envelopes;

    void SetUp() override
    {
        for (int band = 0; band < 4; ++band)
        {
            envelopes[(size_t) band] =
                std::make_unique<corvanile::Envelope> (processor.session(), shell, band);
            // Bounds are needed before any geometry is read, because the plot, the handles and the
            // pixel distances all derive from the component's size.
            envelopes[(size_t) band]->setBounds (corvanile::layout::row::envelope);
        }
    }

    corvanile::Envelope& envelope (int band) { return *envelopes[(size_t) band]; }

    void set (int band, const char* name, float value)
    {
        processor.session().set (corvanile::bandIdentifier (band, name), value);
    }
    float read (int band, const char* name) const
    {
        return corvanile::bandValue (processor.session(), band, name);
    }

    // Audio runs at `bpm`: the processor has just published a block with that tempo.
    void audioAt (float bpm)
    {
        soravik::test::publishStatus (processor.session(),
                                      [bpm] (corvanile::StatusRecord& status)
                                      {
                                          status.tempo = bpm;
                                          // The current time marks audio as running. With an old
                                          // time the published tempo is passed over in favour of
                                          // the internal one, as the last test shows.
                                          status.lastBlockMs = juce::Time::getMillisecondCounter();
                                      });
    }

    // 16 steps of 1/16 at 120 beats per minute: 125 ms per step.
    void useFixedSixteenths (int band)
    {
        // A beat lasts 60000 / 120 = 500 ms, and a sixteenth is a quarter of that. Step mode 1
        // takes the length from the rate, where index 2 is 1/16, so the band's meter has no
        // influence.
        audioAt (120.0f);
        set (band, "stepMode", 1.0f);
        set (band, "steps", 16.0f);
        set (band, "rate", 2.0f);
    }

    // Fractions outside 0 to 1 are not limited, so that drags can aim left or right of the plot.
    float plotX (int band, double fraction)
    {
        const auto area = envelope (band).plot();
        return area.getX() + (float) fraction * area.getWidth();
    }
};

TEST_F (EnvelopeTest, AnsweringBandShowsItsSoundingSourceTiming)
{
    // Band 1 (20 steps of 5/4: 125 ms) answers band 0 (7 steps of 7/8: 250 ms).
    audioAt (120.0f);
    for (const auto& [band, numerator, denominatorIndex, steps] :
         { std::tuple{ 0, 7.0f, 1.0f, 7.0f }, std::tuple{ 1, 5.0f, 0.0f, 20.0f } })
    {
        // Step mode 0 divides the meter among the steps. At 120, 7/8 lasts 1750 ms and 7 steps
        // give 250 ms; 5/4 lasts 2500 ms and 20 steps give 125 ms. The two differ, so the text
        // shows whose timing was used.
        set (band, "stepMode", 0.0f);
        set (band, "num", numerator);
        set (band, "den", denominatorIndex);
        set (band, "steps", steps);
    }
    // Clears the mutes and solos that the table does not vary, so that the source's audibility
    // depends on its own two flags and on band 3's solo.
    set (1, "mute", 0.0f);
    set (1, "solo", 0.0f);
    set (2, "solo", 0.0f);

    struct Case
    {
        const char* name;
        float motion, relation, interaction, source, sourceMute, sourceSolo, otherSolo;
        int expectedBand;
        const char* expectedText;
    };
    // Band 0's timing appears only for relation 2 with motion on, an amount above 0 and a source
    // that is audible and not the band itself. Another band's solo silences the source unless it
    // is soloed too. In the "source soloed" row band 1 has no solo of its own and still shows the
    // reply timing.
    for (const auto& c : {
             Case{ "independent", 1, 0, 0.7f, 0, 0, 0, 0, 1, "Step 125.0 ms" },
             Case{ "answer", 1, 2, 0.7f, 0, 0, 0, 0, 0, "Reply 250.0 ms" },
             Case{ "yield", 1, 1, 0.7f, 0, 0, 0, 0, 1, "Step 125.0 ms" },
             Case{ "motion off", 0, 2, 0.7f, 0, 0, 0, 0, 1, "Step 125.0 ms" },
             Case{ "amount 0", 1, 2, 0.0f, 0, 0, 0, 0, 1, "Step 125.0 ms" },
             Case{ "source muted", 1, 2, 0.7f, 0, 1, 0, 0, 1, "Step 125.0 ms" },
             Case{ "source soloed out", 1, 2, 0.7f, 0, 0, 0, 1, 1, "Step 125.0 ms" },
             Case{ "source soloed", 1, 2, 0.7f, 0, 0, 1, 1, 0, "Reply 250.0 ms" },
             Case{ "itself", 1, 2, 0.7f, 1, 0, 0, 0, 1, "Step 125.0 ms" },
         })
    {
        processor.session().set ("motion", c.motion);
        set (1, "relation", c.relation);
        set (1, "interaction", c.interaction);
        set (1, "source", c.source);
        set (0, "mute", c.sourceMute);
        set (0, "solo", c.sourceSolo);
        set (3, "solo", c.otherSolo);
        EXPECT_EQ (envelope (1).timingBand(), c.expectedBand) << c.name;
        EXPECT_EQ (envelope (1).timingText(), c.expectedText) << c.name;
    }
}

TEST_F (EnvelopeTest, StepDurationFollowsTheTimingModeAndTempo)
{
    struct Case
    {
        const char* name;
        float stepMode, steps, rate, numerator, denominatorIndex, tempo;
        double expectedMs;
    };
    // The worked values: 7/8 at 120 is 1750 ms, over 14 steps 125 ms; at a tempo of 1 the same bar
    // takes 210000 ms, so 15000 ms per step. 3/16 at 60 is 750 ms, over 5 steps 150 ms.
    // Denominator indices 0, 1 and 2 stand for 4, 8 and 16, and the rate is ignored in step mode
    // 0.
    for (const auto& c : {
             Case{ "16 x 1/16 at 120", 1, 16, 2, 4, 0, 120, 125.0 },
             Case{ "7/8 in 14 at 120", 0, 14, 2, 7, 1, 120, 125.0 },
             Case{ "tempo 0 reads as 1", 0, 14, 2, 7, 1, 0, 15000.0 },
             Case{ "1/8T at 90", 1, 12, 4, 4, 0, 90, 1000.0 / 3.0 * 60.0 / 90.0 },
             Case{ "3/16 in 5 at 60", 0, 5, 0, 3, 2, 60, 150.0 },
             Case{ "1/4 fixed ignores the meter", 1, 3, 0, 13, 2, 100, 600.0 },
         })
    {
        set (2, "stepMode", c.stepMode);
        set (2, "steps", c.steps);
        set (2, "rate", c.rate);
        set (2, "num", c.numerator);
        set (2, "den", c.denominatorIndex);
        // Published for each row, which also renews the block time, so that the row's tempo is
        // used and not the internal one.
        audioAt (c.tempo);
        EXPECT_NEAR (envelope (2).stepMs(), c.expectedMs, 1e-9) << c.name;
    }

    useFixedSixteenths (2);
    EXPECT_EQ (envelope (2).timingText(), "Step 125.0 ms");
}

// Attack 60 ms and release 80 ms do not fit a 62.5 ms gate: both shrink by 0.4464 and meet at 0.2143.
TEST_F (EnvelopeTest, HandlesOfOverlappingRampsMeetWhereTheCurvePeaks)
{
    useFixedSixteenths (2);
    set (2, "attack", 60.0f);
    set (2, "release", 80.0f);
    set (2, "width", 0.5f);

    auto& shape = envelope (2);
    const auto area = shape.plot();
    const auto handles = shape.handles();
    // The gate is half a step, and the meeting point splits it in the ratio of attack to the sum
    // of both ramps: 0.5 * 60 / 140 = 0.2143.
    const float meeting = plotX (2, 0.5 * 60.0 / 140.0);
    EXPECT_NEAR (handles[0].x, meeting, 1e-3f);
    EXPECT_NEAR (handles[1].x, meeting, 1e-3f);
    EXPECT_EQ (handles[0].y, area.getY());
    EXPECT_EQ (handles[1].y, area.getY());
    EXPECT_NEAR (handles[2].x, plotX (2, 0.5), 1e-3f);
    EXPECT_EQ (handles[2].y, area.getBottom());

    const auto curve = shape.curve();
    // Turns a drawn y back into a level from 0 at the plot's bottom to 1 at its top, as y grows
    // downwards.
    const auto levelAt = [&] (size_t i) { return (area.getBottom() - curve[i].y) / area.getHeight(); };
    float peak = 0.0f;
    size_t peakIndex = 0;
    // The index is assigned inside the call, so peak and peakIndex change together; the strict
    // comparison keeps the first point if several are equally high.
    for (size_t i = 0; i < curve.size(); ++i)
        if (levelAt (i) > peak)
            peak = levelAt (peakIndex = i);
    EXPECT_GT (peak, 0.99f);
    // Points are 1/180 of a step apart, so the highest one can miss the true peak by up to that
    // distance.
    EXPECT_NEAR (curve[peakIndex].x, meeting, area.getWidth() / 180.0f);
    EXPECT_LT (levelAt (peakIndex - 6), 0.97f) << "no held part: it rises to the peak";
    EXPECT_LT (levelAt (peakIndex + 6), 0.97f) << "and falls straight away";
    // Point 90 of 180 lies at 0.5 of the step, exactly where this gate ends.
    EXPECT_EQ (levelAt (90), 0.0f) << "silent from the end of the gate";
}

TEST_F (EnvelopeTest, HandlesOfFittingRampsSitAtTheirOwnTimes)
{
    useFixedSixteenths (2);
    set (2, "attack", 12.5f);  // 0.1 of 125 ms
    set (2, "release", 25.0f); // 0.2
    set (2, "width", 0.8f);

    // Both ramps together take 37.5 ms of a 100 ms gate, so nothing shrinks. The release handle
    // marks where the fall begins, the gate's end less the release: 0.8 - 0.2 = 0.6.
    const auto handles = envelope (2).handles();
    EXPECT_NEAR (handles[0].x, plotX (2, 0.1), 1e-3f);
    EXPECT_NEAR (handles[1].x, plotX (2, 0.6), 1e-3f);
    EXPECT_NEAR (handles[2].x, plotX (2, 0.8), 1e-3f);
}

TEST_F (EnvelopeTest, CurveIsTheAudioThreadsGateAtEveryDrawnPoint)
{
    struct Case
    {
        float attack, release, width, tempo;
    };
    // The rows mix ramps that fit with ramps longer than their gate, and include a full-width gate
    // and a very narrow one, so that shrinking and both ends of the step are compared.
    for (const auto& c :
         { Case{ 4, 25, 0.65f, 120 }, Case{ 60, 80, 0.5f, 120 }, Case{ 0.5f, 0.5f, 1.0f, 97.3f },
           Case{ 150, 250, 0.05f, 174 }, Case{ 30, 2, 0.9f, 40 } })
    {
        set (1, "attack", c.attack);
        set (1, "release", c.release);
        set (1, "width", c.width);
        audioAt (c.tempo);

        auto& shape = envelope (1);
        const auto area = shape.plot();
        const double stepSeconds = shape.stepMs() / 1000.0;
        const auto curve = shape.curve();
        for (size_t i = 0; i < curve.size(); ++i)
        {
            const double p = (double) i / 180.0;
            // Time and gate length are passed in seconds but attack and release in milliseconds.
            // The values are read back from the session, so any rounding by a parameter affects
            // both sides alike.
            const float level = corvanile::gateEnvelope (p * stepSeconds, read (1, "width") * stepSeconds,
                                                         read (1, "attack"), read (1, "release"));
            ASSERT_NEAR (curve[i].x, area.getX() + (float) p * area.getWidth(), 1e-4f) << i;
            ASSERT_NEAR (curve[i].y, area.getBottom() - level * area.getHeight(), 1e-4f)
                << "attack " << c.attack << ", point " << i;
        }
    }
}

TEST_F (EnvelopeTest, PressGrabsTheNearestHandleWithin28PxAndAWinsTies)
{
    useFixedSixteenths (2);
    set (2, "attack", 60.0f);
    set (2, "release", 80.0f);
    set (2, "width", 0.5f);
    auto& shape = envelope (2);
    const auto handles = shape.handles();
    ASSERT_EQ (handles[0], handles[1]) << "A and R coincide in this shape";

    struct Case
    {
        const char* name;
        juce::Point<float> at;
        const char* grabbed; // nullptr: nothing
    };
    // The handles were read once before the loop, so the rows rely on a press without a drag
    // leaving the shape alone. 27 and 29 px lie on either side of the 28 px reach, and where A and
    // R coincide the attack must win.
    for (const auto& c :
         { Case{ "on A and R", handles[0], "attack" }, Case{ "on G", handles[2], "width" },
           Case{ "27 px right of G", handles[2] + juce::Point<float> (27.0f, 0.0f), "width" },
           Case{ "29 px right of G", handles[2] + juce::Point<float> (29.0f, 0.0f), nullptr },
           Case{ "below A nearer to A than G", handles[0] + juce::Point<float> (0.0f, 14.0f), "attack" } })
    {
        GestureLog gestures (processor);
        MouseHand hand (shape);
        hand.press (c.at);
        if (c.grabbed == nullptr)
        {
            EXPECT_EQ (gestures.total(), 0) << c.name;
        }
        else
        {
            const auto id = corvanile::bandIdentifier (2, c.grabbed);
            EXPECT_EQ (gestures.begins[id], 1) << c.name;
            // The total counts begins and ends together, so 1 during the press means one open
            // gesture and no other parameter touched.
            EXPECT_EQ (gestures.total(), 1) << c.name;
        }
        hand.release();
        EXPECT_EQ (gestures.begins, gestures.ends) << c.name;
    }
}

TEST_F (EnvelopeTest, PressFarFromEveryHandleDragsNothing)
{
    useFixedSixteenths (2);
    set (2, "attack", 4.0f);
    set (2, "release", 25.0f);
    set (2, "width", 0.5f);
    auto& shape = envelope (2);
    const juce::Point<float> far{ plotX (2, 0.95), shape.plot().getCentreY() };
    // Checks the test's own premise: the point must be out of reach of all three handles, or the
    // press would rightly grab one.
    for (const auto& handle : shape.handles())
        ASSERT_GE (far.getDistanceFrom (handle), 30.0f);

    GestureLog gestures (processor);
    // The drag passes across the plot towards the attack handle, so it also shows that a handle is
    // chosen at the press and not picked up on the way.
    MouseHand (shape).press (far).drag ({ plotX (2, 0.1), 10.0f }).release();
    EXPECT_EQ (gestures.total(), 0);
    EXPECT_EQ (read (2, "attack"), 4.0f);
    EXPECT_EQ (read (2, "release"), 25.0f);
    EXPECT_EQ (read (2, "width"), 0.5f);
}

TEST_F (EnvelopeTest, DragsSetTheirHandlesValueInOneGesture)
{
    struct Case
    {
        const char* name;
        int handle;
        double toFraction;
        const char* parameter;
        float expected;
    };
    // With 125 ms steps, A at 0.2 gives 25 ms, and R at 0.3 under a gate ending at 0.5 gives (0.5
    // - 0.3) * 125 = 25 ms. Beyond their limits the ramps stop at 0.5 ms and the width at 1.
    for (const auto& c : {
             Case{ "A to 0.2 of 125 ms", 0, 0.2, "attack", 25.0f },
             Case{ "A left of the plot", 0, -0.3, "attack", 0.5f },
             Case{ "R to 0.3 under a 0.5 gate", 1, 0.3, "release", 25.0f },
             Case{ "R right of G", 1, 0.7, "release", 0.5f },
             Case{ "G to 0.25", 2, 0.25, "width", 0.25f },
             Case{ "G past the right edge", 2, 1.6, "width", 1.0f },
         })
    {
        // Set again for every row, because the previous drag has changed one of these values.
        useFixedSixteenths (2);
        set (2, "attack", 4.0f);
        set (2, "release", 25.0f);
        set (2, "width", 0.5f);
        auto& shape = envelope (2);

        GestureLog gestures (processor);
        MouseHand hand (shape);
        const auto handle = shape.handles()[(size_t) c.handle];
        // The stop at 0.4 makes the value change before the final position. This matters for the R
        // row that ends on 25 ms, its starting value, which would otherwise pass without any
        // movement.
        hand.press (handle)
            .drag ({ plotX (2, 0.4), 20.0f })
            .drag ({ plotX (2, c.toFraction), 30.0f })
            .release();

        EXPECT_NEAR (read (2, c.parameter), c.expected, 0.051f) << c.name;
        const auto id = corvanile::bandIdentifier (2, c.parameter);
        EXPECT_EQ (gestures.begins[id], 1) << c.name;
        EXPECT_EQ (gestures.ends[id], 1) << c.name;
        // One begin and one end in total: both drags belong to a single gesture, and no other
        // parameter joins in.
        EXPECT_EQ (gestures.total(), 2) << c.name;
    }
}
} // namespace

TEST_F (EnvelopeTest, WithoutRunningAudioStepsAreTimedByTheInternalTempo)
{
    useFixedSixteenths (2);
    processor.session().set ("bpm", 60.0f);
    // The tempo published by the last block (120) is stale once the device has stopped.
    soravik::test::publishStatus (processor.session(), [&] (corvanile::StatusRecord& status)
                                  { status.lastBlockMs = juce::Time::getMillisecondCounter() - 500; });
    // At the internal 60 a beat is 1000 ms and a sixteenth 250 ms, twice the value that the
    // published 120 would give.
    EXPECT_NEAR (envelope (2).stepMs(), 250.0, 1e-6);
    EXPECT_EQ (envelope (2).timingText(), "Step 250.0 ms");

    // A fresh block brings the published tempo back at once, although the internal one is still
    // 60.
    audioAt (120.0f);
    EXPECT_NEAR (envelope (2).stepMs(), 125.0, 1e-6);
}
