/*
 * Checks the arithmetic that turns a beat position into a step, a bar of a phrase and a block
 * clock, then checks that the processor gives the same results block by block. The early tests
 * call free functions with hand-worked positions, so a failure there points at the formula itself.
 * The last two drive a whole processor through its session settings and read the outcome from its
 * status after each processBlock call. In those tests the gates run 256 samples behind the block,
 * so the expected steps include that delay.
 */
#include <gtest/gtest.h>

#include "rhythm/StepClock.h"
#include "support/ProcessorHarness.h"

namespace
{
using namespace corvanile;

TEST (StepClock, SnapPullsNearWholeNumbersOntoThem)
{
    // The pull reaches at least 5e-10 to either side of a whole number but less than 2e-9, so 2.0
    // - 2.0e-9 must come back unchanged. Exact comparison matters here, because a near match would
    // hide a missing snap.
    EXPECT_EQ (snap (2.0 - 5.0e-10), 2.0);
    EXPECT_EQ (snap (-3.0 + 5.0e-10), -3.0);
    EXPECT_EQ (snap (2.0 - 2.0e-9), 2.0 - 2.0e-9);
    EXPECT_EQ (snap (0.5), 0.5);

    // A position a hair short of a step boundary already plays the later step.
    const auto location = locateStep (1.0 - 1.0e-10, 4.0, 16, 0.0, 0.0);
    // With 16 steps over 4 beats a step is 0.25 beats, so the position is 3.9999999996 steps. That
    // is within snapping range of 4. Without the snap the result would be index 3 with a fraction
    // close to 1.
    EXPECT_EQ (location.index, 4);
    EXPECT_NEAR (location.fraction, 0.0, 1.0e-12);
}

TEST (StepClock, CycleLengthsFromMeterAndNoteLength)
{
    // The inputs are floats, in the argument order of makeBandTiming. In step mode 0 the meter
    // sets the cycle: 7 with denominator index 1 is 7 eighths, or 3.5 beats. In step mode 1 the
    // step count times the note length sets it: 12 steps at rate 4 are 12 thirds of a beat, or 4
    // beats.
    struct Case
    {
        float steps, numerator, denominatorIndex, stepMode, rate;
        double cycleBeats;
    };

    const Case cases[]{
        { 16, 4, 0, 0, 2, 4.0 },         // 4/4, cycle divisions
        { 14, 7, 1, 0, 2, 3.5 },         // 7/8 with 14 steps: 0.25-beat steps
        { 12, 4, 0, 1, 4, 4.0 },         // fixed eighth triplets
        { 12, 4, 0, 1, 5, 2.0 },         // sixteenth triplets halve it
        { 8, 4, 0, 1, 1, 4.0 },          // eighths
        { 0, 0, 0, 0, 0, 4.0 },          // zero step count and numerator read as 1
        { 16, 15, 2, 0, 0, 15.0 / 4.0 }, // 15/16
    };

    for (const auto& row : cases)
    {
        const auto timing = makeBandTiming (row.steps, row.numerator, row.denominatorIndex, row.stepMode,
                                            row.rate, 0.0f, 120.0);
        // The zero row holds 4.0 in the table, but its numerator is read as 1, giving a single
        // quarter note. The expected cycle is therefore replaced by 1.0 for that row.
        EXPECT_DOUBLE_EQ (timing.cycleBeats, row.numerator < 1 ? 1.0 : row.cycleBeats);
    }

    const auto band0 = makeBandTiming (14, 7, 1, 0, 2, 0.0f, 120.0);
    EXPECT_DOUBLE_EQ (band0.stepBeats(), 0.25);
    // A quarter of a beat at 120 bpm, where a beat lasts 0.5 s, is 0.125 s.
    EXPECT_DOUBLE_EQ (makeBandTiming (16, 4, 0, 0, 2, 0.0f, 120.0).stepSeconds, 0.125);
    // A NaN step count has to end up as one step, since a later division by the count needs a
    // usable number.
    EXPECT_EQ (makeBandTiming (std::numeric_limits<float>::quiet_NaN(), 4, 0, 0, 2, 0.0f, 120.0).steps, 1);
}

TEST (StepClock, SwingStretchesEvenStepsAndLeavesAnOddLastStep)
{
    // "swing" 1 with 16 steps over 4 beats: even steps last 1.5 steps, odd ones start half a step late.
    const double step = 0.25;
    // 1.4 and 1.49 steps would be index 1 without swing. They stay in step 0 because its end has
    // moved to 1.5 steps.
    EXPECT_EQ (locateStep (1.4 * step, 4.0, 16, 0.0, 1.0).index, 0);
    EXPECT_EQ (locateStep (1.49 * step, 4.0, 16, 0.0, 1.0).index, 0);
    EXPECT_EQ (locateStep (1.5 * step, 4.0, 16, 0.0, 1.0).index, 1);
    // The fraction is measured against the stretched length: 0.75 of 1.5 steps is halfway.
    EXPECT_NEAR (locateStep (0.75 * step, 4.0, 16, 0.0, 1.0).fraction, 0.5, 1.0e-12);
    EXPECT_EQ (locateStep (2.0 * step, 4.0, 16, 0.0, 1.0).index, 2);

    // 5 steps: pairs (0,1), (2,3) swing, step 4 is left alone.
    const double fifth = 4.0 / 5.0;
    // Step 4 has no partner to borrow time from, so it keeps its plain start and length, and 4.2
    // steps lie 0.2 into it.
    EXPECT_EQ (locateStep (4.2 * fifth, 4.0, 5, 0.0, 1.0).index, 4);
    EXPECT_NEAR (locateStep (4.2 * fifth, 4.0, 5, 0.0, 1.0).fraction, 0.2, 1.0e-9);

    // Swing never changes the cycle: every pair still begins on its even boundary.
    for (int pair = 0; pair < 8; ++pair)
        EXPECT_EQ (locateStep (pair * 2 * step, 4.0, 16, 0.0, 0.6).index, pair * 2);
}

TEST (StepClock, PhaseAndStereoOffsetShiftTheCycle)
{
    // The right channel's offset is "stereo" / steps cycles: one step ahead at stereo 1.
    for (double position : { 0.0, 0.3, 1.1, 3.9 })
    {
        const int left = locateStep (position, 4.0, 16, 0.0, 0.0).index;
        const int right = locateStep (position, 4.0, 16, 1.0 / 16.0, 0.0).index;
        // The modulo covers the end of the cycle: at 3.9 beats the left channel is in step 15 and
        // the right one is already back in step 0.
        EXPECT_EQ (right, (left + 1) % 16) << position;
    }

    // The offset is a share of the whole cycle, not a number of beats: 0.25 of 16 steps is 4
    // steps.
    EXPECT_EQ (locateStep (0.0, 4.0, 16, 0.25, 0.0).index, 4);
    EXPECT_EQ (locateStep (-0.25, 4.0, 16, 0.0, 0.0).index, 15) << "negative positions wrap into the cycle";
}

TEST (StepClock, BarsWithinThePhraseAlsoForNegativePositions)
{
    const int expected[]{ 0, 1, 0, 1, 0 };

    for (int bar = 0; bar < 5; ++bar)
        EXPECT_EQ (barInPhrase (bar * 4.0 + 0.5, 4.0, 2), expected[bar]);

    // Bar -1 must wrap to the last bar of the phrase, 1 of 2 here and 15 of 16 below. A plain C++
    // remainder would leave it negative.
    EXPECT_EQ (barInPhrase (-0.1, 4.0, 2), 1);
    EXPECT_EQ (barInPhrase (-0.1, 4.0, 16), 15);
    EXPECT_EQ (barInPhrase (-1.0e-10, 4.0, 4), 0) << "a hair before the bar line counts as the bar";
    EXPECT_EQ (barInPhrase (4.0 * 9, 4.0, 8), 1);
}

TEST (StepClock, BlockClockFromHostOrInternalTempo)
{
    const double rate = 48000.0;

    // A null host position selects the internal clock: the beat and tempo passed in are used, with
    // four beats to the bar.
    auto internal = resolveBlockClock (3.0, 120.0f, nullptr, rate);
    EXPECT_DOUBLE_EQ (internal.beatPosition, 3.0);
    EXPECT_DOUBLE_EQ (internal.tempo, 120.0);
    EXPECT_DOUBLE_EQ (internal.beatsPerBar, 4.0);
    EXPECT_FALSE (internal.hostSynced);
    EXPECT_DOUBLE_EQ (internal.beatsPerSample, 120.0 / (60.0 * rate));

    HostPosition playing;
    playing.bpm = 90.0;
    playing.numerator = 6;
    playing.denominator = 8;
    playing.ppq = 36.0;
    playing.playing = true;
    const auto synced = resolveBlockClock (3.0, 120.0f, &playing, rate);
    EXPECT_DOUBLE_EQ (synced.beatPosition, 36.0);
    EXPECT_DOUBLE_EQ (synced.tempo, 90.0);
    // Beats are quarter notes, so a 6/8 bar holds 6 * 4 / 8 = 3 of them.
    EXPECT_DOUBLE_EQ (synced.beatsPerBar, 3.0);
    EXPECT_TRUE (synced.hostSynced);
    EXPECT_FALSE (synced.hostStopped);

    HostPosition stopped = playing;
    stopped.playing = false;
    const auto held = resolveBlockClock (3.0, 120.0f, &stopped, rate);
    // The host's own position of 36 is ignored while it is stopped, and the clock's running beat
    // of 3 is kept.
    EXPECT_DOUBLE_EQ (held.beatPosition, 3.0) << "a stopped transport leaves the clock running where it was";
    EXPECT_TRUE (held.hostStopped);

    // Each unusable value falls back by itself: the NaN tempo to the internal one, the zero
    // numerator to four beats per bar, and the huge position to the running beat. The playing flag
    // alone does not make the clock count as synced.
    HostPosition broken;
    broken.bpm = std::numeric_limits<double>::quiet_NaN();
    broken.numerator = 0;
    broken.denominator = 4;
    broken.ppq = 2.0e12;
    broken.playing = true;
    const auto ignored = resolveBlockClock (3.0, 2000.0f, &broken, rate);
    EXPECT_DOUBLE_EQ (ignored.beatPosition, 3.0);
    EXPECT_DOUBLE_EQ (ignored.tempo, 999.0) << "tempo is clamped to 1..999";
    EXPECT_DOUBLE_EQ (ignored.beatsPerBar, 4.0);
    EXPECT_FALSE (ignored.hostSynced);
}

// A play head that reports a fixed position, tempo and transport state.
struct FakePlayHead : juce::AudioPlayHead
{
    // Each call fills in the complete position, but the beat does not move by itself. The test
    // sets it between blocks.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = false;
};

TEST (StepClock, ProcessorFollowsHostJumpsAndFreeRunsWhileStopped)
{
    soravik::test::ProcessorHarness harness (48000.0, 512, 1);
    auto& processor = harness.processor;
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    // Sixteen steps over 4/4 make each step 0.25 beats, which the step numbers expected from
    // currentStep[2] below rely on.
    processor.session().set ("b2_steps", 16.0f);
    processor.session().set ("b2_num", 4.0f);
    processor.session().set ("b2_den", 0.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Stopped: the clock free-runs from where it was at the host's tempo (30 blocks: 0.64 beats).
    for (int i = 0; i < 30; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    EXPECT_TRUE (processor.session().status().hostSynced);
    EXPECT_TRUE (processor.session().status().hostStopped);
    // 0.64 beats are 2.56 steps. Taking off the 256-sample delay, about 0.04 steps, still leaves
    // step 2.
    EXPECT_EQ (processor.session().status().currentStep[2], 2) << "live input keeps gating while stopped";

    // Playback from bar 9 jumps the pattern to the host position.
    playHead.playing = true;
    // At 120 bpm and 48 kHz a beat is 24000 samples, so 256 / 24000 is the delay in beats. Adding
    // it puts the gates at exactly beat 33.6, and 1.6 / 0.25 = 6.4 lies in step 6.
    playHead.ppq = 32.0 + 256.0 / 24000.0 + 1.6; // beat 1.6 of bar 9, plus the crossover latency
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.session().status().hostStopped);
    EXPECT_EQ (processor.session().status().currentStep[2], 6) << "beat 1.6 of the bar lies in step 6 of 16";
    EXPECT_EQ (processor.session().status().phraseBar, 0) << "bar 8 of an 8-bar phrase";

    // The play head is declared after the harness and so is destroyed first. Detaching it keeps
    // the processor from holding a dangling pointer.
    processor.setPlayHead (nullptr);
}

TEST (StepClock, FirstLegacyStepBoundaryFallsAfterTheLatency)
{
    // 120 bpm, 48 kHz, 16 steps of 4/4: 6000-sample steps; the gates lag the block by 256 samples.
    soravik::test::ProcessorHarness harness (48000.0, 1, 1);
    auto& processor = harness.processor;
    processor.session().set ("sync", 0.0f);
    processor.session().set ("b2_steps", 16.0f);
    processor.session().set ("b2_num", 4.0f);
    processor.session().set ("b2_den", 0.0f);
    // The restart comes after the settings, so that sample 0 of the loop is beat 0 of the new
    // pattern.
    processor.session().requestRestart();

    juce::AudioBuffer<float> sample (2, 1);
    juce::MidiBuffer midi;
    std::vector<int> steps;

    // One-sample blocks give a status reading for every sample. The extra 300 samples reach past
    // the second boundary at 256 + 6000.
    for (int n = 0; n < 6000 + 300; ++n)
    {
        sample.clear();
        processor.processBlock (sample, midi);
        steps.push_back (processor.session().status().currentStep[2]);
    }

    // One sample before beat 0 the position wraps into the last step of the cycle.
    EXPECT_EQ (steps[255], 15) << "before the latency has passed the gate position is negative";
    EXPECT_EQ (steps[256], 0);
    EXPECT_EQ (steps[256 + 5999], 0);
    EXPECT_EQ (steps[256 + 6000], 1);
}
} // namespace
