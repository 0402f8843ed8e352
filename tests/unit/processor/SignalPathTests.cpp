/*
 * Renders test signals through the whole processor and compares the result with the delayed input,
 * with a crossover run on its own, or with the status the session reports. The SignalPath tests
 * run once per crossover revision, which also sets the latency used to line up output and input.
 * Parameters are set on a fresh harness before it renders, so no gate, fade or delay state passes
 * from one scenario to the next. The OutputStage tests fix the revision and look at make-up gain
 * and gate timing.
 */
#include <gtest/gtest.h>

#include "crossover/LegacySplitter.h"
#include "support/ProcessorHarness.h"

namespace
{
using soravik::test::delayedDifference;
using soravik::test::ProcessorHarness;
using soravik::test::testSignal;

constexpr double rate = 48000.0;

class SignalPath : public testing::TestWithParam<int>
{
protected:
    int revision() const { return GetParam(); }
    // Delay of the output in samples. Anything but revision 1 counts as 1088, so a further
    // revision in the suite needs its own case here.
    int latency() const { return revision() == 1 ? 256 : 1088; }
};

TEST_P (SignalPath, MutedAndSoloedBands)
{
    const auto input = testSignal (12000, rate);

    {
        ProcessorHarness harness (rate, 512, revision());

        for (int b = 0; b < 4; ++b)
            harness.set (corvanile::bandIdentifier (b, "mute"), 1.0f);

        EXPECT_EQ (harness.render (input).getMagnitude (0, 12000), 0.0f) << "every band muted";
    }

    {
        ProcessorHarness harness (rate, 512, revision());
        // Mute wins over solo on the same band, while the solo still silences the other three, so
        // nothing is left to sound.
        harness.set ("b3_solo", 1.0f);
        harness.set ("b3_mute", 1.0f);
        EXPECT_EQ (harness.render (input).getMagnitude (0, 12000), 0.0f) << "the only solo is muted";
    }

    if (revision() == 1)
    {
        // Only the soloed band sounds: the output is that band of the crossover, gates open.
        ProcessorHarness harness (rate, 512, revision());
        harness.set ("autoLevel", 0.0f);
        harness.set ("output", 0.0f);
        harness.set ("b1_solo", 1.0f);
        harness.set ("b1_depth", 0.0f);
        harness.prepare();
        const auto output = harness.render (input);

        corvanile::Splitter splitter;
        // No cut frequency is set on the harness, so these three have to equal the processor's
        // defaults for the bands to match.
        splitter.prepare (rate, { 220.0, 1800.0, 8000.0 });
        float worst = 0.0f;

        for (int n = 0; n < 12000; ++n)
        {
            // Fed from sample 0 because the splitter carries state, even though the first 481
            // outputs are not judged. Both sides use the same n: the splitter's own delay has to
            // equal that of the processor.
            const float expected = splitter.process (0, input.getSample (0, n)).band[1];

            if (n > 480)
                worst = std::max (worst, std::abs (output.getSample (0, n) - expected));
        }

        EXPECT_LT (worst, 1.0e-5f);
    }
}

TEST_P (SignalPath, BypassFadesToTheAlignedDryAndTheFirstBlockAfterResetJumps)
{
    // One continuous signal: the first half processed, the second half bypassed.
    const int half = 24000;
    const auto input = testSignal (2 * half, rate);
    const auto firstHalf = soravik::test::excerpt (input, 0, half);
    const auto secondHalf = soravik::test::excerpt (input, half, half);

    ProcessorHarness harness (rate, 480, revision());
    harness.render (firstHalf);
    // Continues on the same harness, so bypass is switched on in a running stream and the delayed
    // dry signal still holds the end of the first half.
    const auto bypassed = harness.render (secondHalf, true);
    const int ramp = (int) (0.015 * rate);

    // Output sample n of the second half belongs to input sample half + n - latency. With latency
    // 256, n = 0 needs input sample 23744, which lies in the first half.
    auto differenceFromDry = [&] (int from, int to)
    {
        float worst = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int n = from; n < to; ++n)
                worst = std::max (
                    worst, std::abs (bypassed.getSample (c, n) - input.getSample (c, half + n - latency())));

        return worst;
    };

    EXPECT_LT (differenceFromDry (ramp + 1, half), 1.0e-7f) << "fully bypassed after 15 ms";
    EXPECT_GT (differenceFromDry (0, ramp / 2), 1.0e-3f) << "the fade takes 15 ms";

    ProcessorHarness fresh (rate, 480, revision());
    const auto first = fresh.render (input, true);
    EXPECT_LT (delayedDifference (input, first, latency()), 1.0e-7f)
        << "no fade in the first block after reset";
    EXPECT_GT (fresh.processor.session().status().bandLevel[0], 0.0f)
        << "meters show the raw bands while bypassed";
}

INSTANTIATE_TEST_SUITE_P (Crossovers, SignalPath, testing::Values (1, 2),
                          [] (const testing::TestParamInfo<int>& info)
                          { return info.param == 1 ? std::string ("Legacy") : std::string ("Precision"); });

TEST (OutputStage, LevelCompensationBounds)
{
    const auto input = testSignal (96000, rate);

    // Gives every step of all four bands the same width and velocity, renders two seconds and
    // returns the make-up gain reached by then.
    auto makeupAfter = [&] (float width, float velocity, bool autoLevel)
    {
        ProcessorHarness harness (rate, 512, 2);
        harness.set ("autoLevel", autoLevel ? 1.0f : 0.0f);
        harness.set ("makeupMax", 6.0f);

        for (int b = 0; b < 4; ++b)
        {
            harness.set (corvanile::bandIdentifier (b, "width"), width);
            harness.set (corvanile::bandIdentifier (b, "attack"), 0.5f);
            harness.set (corvanile::bandIdentifier (b, "release"), 0.5f);

            for (int j = 0; j < 32; ++j)
                harness.set (corvanile::bandIdentifier (b, "s" + juce::String (j)), velocity);
        }

        harness.render (input);
        return harness.processor.session().status().makeupDb;
    };

    EXPECT_LT (makeupAfter (1.0f, 0.5f, true), 0.5f) << "velocity is not made up for";
    const float shortGates = makeupAfter (0.05f, 1.0f, true);
    EXPECT_GT (shortGates, 5.0f) << "short gates are compensated";
    EXPECT_LE (shortGates, 6.0f + 1.0e-4f) << "never above makeupMax";
    EXPECT_EQ (makeupAfter (0.05f, 1.0f, false), 0.0f) << "autoLevel off";
}

TEST (OutputStage, GateTimingAtTheOutput)
{
    // 120 bpm, 16 sixteenths: 0.125 s steps; width 1, attack 4 ms, release 25 ms on the AIR band only,
    // one hit on step 0. Legacy crossover; a constant input shows the gate's shape through the band.
    ProcessorHarness harness (rate, 64, 1);
    harness.set ("autoLevel", 0.0f);
    harness.set ("sync", 0.0f);
    harness.set ("b3_solo", 1.0f);
    harness.set ("b3_steps", 16.0f);
    harness.set ("b3_stepMode", 1.0f);
    harness.set ("b3_rate", 2.0f);
    harness.set ("b3_width", 1.0f);
    harness.set ("b3_attack", 4.0f);
    harness.set ("b3_release", 25.0f);
    harness.set ("b3_gain", 0.0f);
    harness.set ("output", 0.0f);

    for (int j = 0; j < 32; ++j)
        harness.set ("b3_s" + juce::String (j), j == 0 ? 1.0f : 0.0f);

    harness.prepare();

    // Starts the pattern at step 0 with the first rendered sample, from which the times below
    // count.
    harness.processor.session().requestRestart();

    // A fast sine in the AIR band: its envelope follows the gate.
    juce::AudioBuffer<float> input (2, 12000);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 12000; ++n)
            input.setSample (
                c, n, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 12000.0 * n / rate));

    const auto output = harness.render (input);
    // Peak of 16 samples around the given time, moved by the legacy latency of 256 and divided by
    // the input's amplitude. At 12 kHz a period is 4 samples, so the window spans four periods.
    auto levelAt = [&] (double seconds)
    {
        const int centre = 256 + (int) (seconds * rate);
        return output.getMagnitude (0, centre - 8, 16) / 0.5f;
    };

    EXPECT_LT (levelAt (0.0005), 0.2f);
    EXPECT_NEAR (levelAt (0.010), 1.0f, 0.03f);
    EXPECT_NEAR (levelAt (0.095), 1.0f, 0.03f);
    // The 25 ms release ends with the step at 0.125 s, so it starts at 0.100 s and is half way
    // down at 0.1125 s.
    EXPECT_NEAR (levelAt (0.1125), 0.5f, 0.1f);
    EXPECT_LT (levelAt (0.124), 0.05f);
}
} // namespace
