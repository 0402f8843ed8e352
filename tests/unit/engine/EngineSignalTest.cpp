/*
 * Renders generated test signals through a fresh EngineHarness and compares the result with the
 * input, with a second render or with values worked out in the test. The EngineSignal cases run
 * once per crossover: each changes the harness's settings, renders, then allows for the reported
 * latency when it compares with the input. The EngineStatus case instead keeps one engine running
 * on silence and edits its settings between blocks, so there the order of renders and checks
 * matters.
 */
#include <gtest/gtest.h>

#include "support/EngineHarness.h"
#include "support/ProcessorHarness.h"

#include <cstring>
#include <limits>

// Signal behaviour of the engine alone, through both crossovers.
namespace
{
using corvanile::Crossover;
using soravik::test::delayedDifference;
using soravik::test::EngineHarness;
using soravik::test::testSignal;

constexpr double rate = 48000.0;

class EngineSignal : public testing::TestWithParam<Crossover>
{
protected:
    EngineHarness harness (int block = 512) const { return EngineHarness (rate, block, GetParam()); }
};

TEST_P (EngineSignal, MixZeroGivesTheDelayedDryTimesTheOutputGain)
{
    auto engine = harness();
    engine.settings.mix = 0.0f;
    engine.settings.outputGain = juce::Decibels::decibelsToGain (-6.0f);

    const auto input = testSignal (24000, rate);
    const auto output = engine.render (input);
    // The reported latency is the lag for the comparison, so a wrong latency fails here just as a
    // wrong gain would.
    EXPECT_LT (delayedDifference (input, output, engine.latency(), juce::Decibels::decibelsToGain (-6.0f)),
               1.0e-6f);
}

TEST_P (EngineSignal, OpenGatesPassTheCrossoverSum)
{
    auto engine = harness();

    for (auto& band : engine.settings.bands)
    {
        band.depth = 0.0f;
        band.gain = 1.0f;
    }

    // The comparison below starts 480 samples (10 ms) past the latency, well clear of the fade-in,
    // which lasts 24 samples at 48 kHz.
    const auto input = testSignal (24000, rate);
    const auto output = engine.render (input);

    // After the 0.5 ms fade-in of the band gains, the output is the input, delayed.
    EXPECT_LT (delayedDifference (input, output, engine.latency(), 1.0f, engine.latency() + 480), 2.0e-5f);
}

TEST_P (EngineSignal, BadInputSamplesBecomeSilenceAndLeaveTheFiltersUsable)
{
    auto dry = harness();
    dry.settings.mix = 0.0f;
    auto input = testSignal (12000, rate);
    auto reference = input;
    // The last value is finite, so a check for NaN and infinity alone would let it through; the
    // engine must also reject absurd magnitudes.
    const float bad[]{ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       2.0e12f };

    // Frames 3000 to 3002 each get one kind of bad value in both channels, and the reference holds
    // zeros in exactly those places.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
        {
            input.setSample (c, 3000 + i, bad[i]);
            reference.setSample (c, 3000 + i, 0.0f);
        }

    const auto output = dry.render (input);
    EXPECT_LT (delayedDifference (reference, output, dry.latency()), 1.0e-6f);

    // Every step on and held for its whole length: the gates let the bands through after the bad
    // samples unless a filter was poisoned.
    auto wet = harness();

    for (auto& band : wet.settings.bands)
    {
        band.width = 1.0f;
        band.velocity.fill (1.0f);
    }

    const auto gated = wet.render (input);

    // A NaN caught in a recursive filter would spread to all later output. Finite output could
    // still be plain silence, hence the level check that follows.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < gated.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (gated.getSample (c, n)));

    EXPECT_GT (gated.getMagnitude (0, 6300 + wet.latency(), 1500), 1.0e-3f)
        << "the gates still sound after the bad samples";
}

TEST_P (EngineSignal, ClipThresholdIsInclusive)
{
    // The first level sits exactly on the threshold and must count as clipped; the second lies
    // just below and must not.
    for (float level : { 0.999f, 0.998f })
    {
        auto engine = harness();
        engine.settings.mix = 0.0f;
        juce::AudioBuffer<float> input (2, 4096);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c), level, 4096);

        engine.render (input);
        EXPECT_EQ (engine.clipped, level >= 0.999f) << level;
    }
}

TEST_P (EngineSignal, RendersAreDeterministicAndIndependentOfBlockSize)
{
    const auto input = testSignal (48000, rate);

    // Each call builds its own engine, so the block size is the only thing that can differ between
    // two renders.
    auto renderWith = [&] (int block)
    {
        auto engine = harness (block);
        engine.settings.swing = 0.3;
        engine.settings.stereo = 0.5;
        return engine.render (input);
    };

    const auto reference = renderWith (512);
    const auto again = renderWith (512);

    for (int c = 0; c < 2; ++c)
        ASSERT_EQ (
            std::memcmp (reference.getReadPointer (c), again.getReadPointer (c), sizeof (float) * 48000), 0)
            << "the same render twice is bit-identical";

    // This is 1e-6 in linear terms. Other block sizes may round differently, so they get this
    // tolerance while the repeated render must match bit for bit. The lag is 0 because both sides
    // carry the same latency.
    const float limit = std::pow (10.0f, -120.0f / 20.0f);

    for (int block : { 1, 64, 4096 })
        EXPECT_LT (delayedDifference (reference, renderWith (block), 0), limit) << "block " << block;
}

INSTANTIATE_TEST_SUITE_P (Crossovers, EngineSignal, testing::Values (Crossover::legacy, Crossover::precision),
                          [] (const testing::TestParamInfo<Crossover>& info) {
                              // Any value other than legacy is named Precision, so a further
                              // crossover needs its own name here: test names within a suite must
                              // be unique.
                              return info.param == Crossover::legacy ? std::string ("Legacy")
                                                                     : std::string ("Precision");
                          });
} // namespace

// The evolved velocities in the status follow every change that alters them, also within one bar.
TEST (EngineStatus, EvolvedVelocitiesFollowTheSeedThePatternAndTheLocks)
{
    EngineHarness engine (48000.0, 512);
    engine.settings.evolution.amount = 1.0f;
    engine.settings.evolution.phraseLength = 4;
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();

    // The expected values come from evolvedVelocity with the current settings, so this checks that
    // the status is up to date, not the evolution formula. An ASSERT that fails leaves only this
    // lambda, and the test carries on with its next step.
    const auto expectShown = [&] (const char* after)
    {
        const auto& status = engine.engine.status();
        ASSERT_GT (status.phraseBar, 0) << after;
        int evolvedSteps = 0;

        for (int b = 0; b < corvanile::numBands; ++b)
        {
            const auto& band = engine.settings.bands[(size_t) b];

            for (int j = 0; j < corvanile::maxSteps; ++j)
            {
                const float expected = corvanile::evolvedVelocity (
                    engine.settings.evolution, b, j, status.phraseBar, band.velocity[(size_t) j],
                    band.locked[(size_t) j], band.hasNotes);
                ASSERT_EQ (status.evolvedVelocity[(size_t) b][(size_t) j], expected)
                    << after << ", band " << b << ", step " << j;
                // Counts steps that evolution really altered; with none, the equality above would
                // hold even if the status merely copied the pattern.
                evolvedSteps += expected != band.velocity[(size_t) j] ? 1 : 0;
            }
        }

        EXPECT_GT (evolvedSteps, 0) << after << ": the case must show evolution at work";
    };

    // Into the second bar (120 beats per minute: 2 s a bar).
    for (int block = 0; block < 200; ++block)
        engine.render (silence);

    // 200 blocks of 512 are 102400 samples, 6400 past the 96000 of the first bar. The three single
    // blocks rendered below stay inside this bar, so no bar change can refresh the status in place
    // of the edit.
    expectShown ("the second bar");

    // Jumping to the far end of the range guarantees a real change: 0.8 becomes 0, 0.3 becomes 1.
    engine.settings.bands[1].velocity[2] = engine.settings.bands[1].velocity[2] > 0.5f ? 0.0f : 1.0f;
    engine.render (silence);
    expectShown ("a velocity change");

    engine.settings.evolution.seed += 5;
    engine.render (silence);
    expectShown ("a new seed");

    for (auto& locked : engine.settings.bands[0].locked)
        locked = true;

    engine.render (silence);
    expectShown ("locking a band");
}
