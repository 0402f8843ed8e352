/*
 * Runs the complete processor through ProcessorHarness and judges the Stage by what comes out:
 * rendered buffers, latency, tail length and reported status. A test sets parameters by
 * identifier, renders a signal, and compares the result with that of another harness or with a
 * level measured from the buffer. Separate harnesses keep the compared renders free of each
 * other's history. The switch-off test does the opposite and renders three times through one
 * harness, because what it retains is the point.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using soravik::test::ProcessorHarness;
using soravik::test::testSignal;

namespace
{
// Takes channel and sample counts from a, so b must be at least as large; anything b holds beyond
// that is not compared. An empty a gives 0.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int n = 0; n < a.getNumSamples(); ++n)
            worst = std::max (worst, std::abs (a.getSample (c, n) - b.getSample (c, n)));
    return worst;
}

// A linear amplitude: 20 * log10 (1.0e-6) = -120.
constexpr float minus120dB = 1.0e-6f;

// Every band moves on every gate: positions, rules and renderers differ per band.
void spreadOverTheStage (ProcessorHarness& h, bool headphones)
{
    h.set ("stageMaster", 1.0f);
    h.set ("spaceMode", headphones ? 1.0f : 0.0f);
    for (int b = 0; b < 4; ++b)
    {
        // Bands 0 to 3 get renderers 1, 2, 3 and 1, so band 1 plays through Room (2), which the
        // tail test below needs.
        h.set (corvanile::bandIdentifier (b, "renderer"), (float) (1 + b % 3));
        h.set (corvanile::bandIdentifier (b, "spaceRule"), (float) (b + 1));
        h.set (corvanile::bandIdentifier (b, "heightEnable"), 1.0f);
        h.set (corvanile::bandIdentifier (b, "spaceRandom"), b == 1 ? 1.0f : 0.0f);
        for (int j = 0; j < 32; ++j)
        {
            // The band number shifts the phase, so x differs between bands at the same step while
            // staying within -1 to 1. The z values cycle through 0, 1/3, 2/3 and 1, touching both
            // edges of the depth range.
            h.set (corvanile::bandIdentifier (b, "x" + juce::String (j)), std::sin (0.9f * (float) (j + b)));
            h.set (corvanile::bandIdentifier (b, "y" + juce::String (j)), 0.5f * std::cos ((float) j));
            h.set (corvanile::bandIdentifier (b, "z" + juce::String (j)), (float) (j % 4) / 3.0f);
        }
    }
}
} // namespace

TEST (StageProcessor, EveryGateAtTheCentreSoundsAsWithTheStageOff)
{
    const auto input = testSignal (48000, 48000.0);
    ProcessorHarness off, centred;
    centred.set ("stageMaster", 1.0f);
    // Depth, height and the far edge count for nothing at the centre; every rule but Spread and
    // Orbit keeps the stored (centred) places.
    for (int b = 0; b < 4; ++b)
        centred.set (corvanile::bandIdentifier (b, "spaceRule"), (float) (b % 3));

    EXPECT_LE (largestDifference (off.render (input), centred.render (input)), minus120dB);
}

// Small against large shows that block boundaries leave no trace beyond rounding; large against
// again, with equal settings and block size, must match to the bit.
TEST (StageProcessor, BlockSizesAgreeAndRendersRepeat)
{
    const auto input = testSignal (96000, 48000.0);
    for (const bool headphones : { false, true })
    {
        ProcessorHarness small (48000.0, 64), large (48000.0, 4096), again (48000.0, 4096);
        for (auto* h : { &small, &large, &again })
            spreadOverTheStage (*h, headphones);

        const auto a = small.render (input), b = large.render (input), c = again.render (input);
        EXPECT_LE (largestDifference (a, b), minus120dB) << "headphones " << headphones;
        EXPECT_EQ (largestDifference (b, c), 0.0f) << "headphones " << headphones;
        // The Stage moved the sound, so the agreement above is not that of two silent renders.
        ProcessorHarness off (48000.0, 4096);
        EXPECT_GT (largestDifference (b, off.render (input)), 0.01f);
    }
}

// The wet harness keeps the default mix, so the blend below holds only while that default is fully
// wet.
TEST (StageProcessor, MixBlendsTheDrySignalWithTheWholePlacedEffect)
{
    const auto input = testSignal (48000, 48000.0);
    ProcessorHarness dry, wet, half, offDry;
    for (auto* h : { &dry, &wet, &half })
        spreadOverTheStage (*h, true);
    dry.set ("mix", 0.0f);
    half.set ("mix", 0.5f);
    offDry.set ("mix", 0.0f);

    const auto dryOut = dry.render (input), wetOut = wet.render (input), halfOut = half.render (input);
    // With mix at 0 a busy Stage must leave no trace at all, hence the exact comparison with a
    // harness whose Stage was never switched on.
    EXPECT_EQ (largestDifference (dryOut, offDry.render (input)), 0.0f);

    juce::AudioBuffer<float> blend (2, input.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < input.getNumSamples(); ++n)
            blend.setSample (c, n, 0.5f * (dryOut.getSample (c, n) + wetOut.getSample (c, n)));
    // The mix is expected to be linear and time-aligned: at 0.5 a sample with dry 0.2 and wet 0.6
    // must come out as 0.4. A delay between the two paths would break this.
    EXPECT_LE (largestDifference (halfOut, blend), 1.0e-5f);
}

TEST (StageProcessor, LatencyStaysAndRoomsLengthenTheTail)
{
    for (const int revision : { 1, 2 })
    {
        ProcessorHarness h (48000.0, 512, revision);
        // Both figures are read before the Stage is set up, then compared after prepare has run
        // again with the new settings.
        const int latency = h.processor.getLatencySamples();
        const double tail = h.processor.getTailLengthSeconds();
        spreadOverTheStage (h, true);
        h.prepare();
        EXPECT_EQ (h.processor.getLatencySamples(), latency);
        EXPECT_EQ (latency, revision == 1 ? 256 : 1088);
        // Of the bands set up above, the Room one accounts for a longer tail; latency must not
        // grow along with it.
        EXPECT_GT (h.processor.getTailLengthSeconds(), tail + 0.3);
    }
}

TEST (StageProcessor, TheStatusShowsWhereEachBandsGateStands)
{
    ProcessorHarness h;
    h.set ("stageMaster", 1.0f);
    h.set ("b2_spaceRule", 0.0f); // Fixed: every gate at step 0's place
    h.set ("b2_x0", -0.6f);
    h.set ("b2_z0", 0.4f);
    // The signal runs first, so the status reports places taken by gates during a render rather
    // than bare parameter values. Band 0 was left alone and must still stand at the centre.
    h.render (testSignal (48000, 48000.0));
    const auto& status = h.processor.session().status();
    EXPECT_FLOAT_EQ (status.stagePosition[2].x, -0.6f);
    EXPECT_FLOAT_EQ (status.stagePosition[2].z, 0.4f);
    EXPECT_FLOAT_EQ (status.stagePosition[0].x, 0.0f);
}

TEST (StageProcessor, SwitchingTheStageBackOnPlaysNothingItHeldBefore)
{
    ProcessorHarness h;
    h.set ("stageMaster", 1.0f);
    for (int b = 0; b < 4; ++b)
        h.set (corvanile::bandIdentifier (b, "renderer"), 2.0f); // Room
    h.render (testSignal (48000, 48000.0));

    // Off while the rooms still ring, then back on over silence.
    h.set ("stageMaster", 0.0f);
    // At 48 kHz this is 0.1 s, shorter than the room tails, so a tail merely paused by the switch
    // would still be audible in the last render.
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    h.render (silence);
    h.set ("stageMaster", 1.0f);
    const auto after = h.render (silence);

    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        peak = std::max (peak, after.getMagnitude (c, 0, after.getNumSamples()));
    EXPECT_LE (peak, 1.0e-6f);
}

// Bass and air share one render, so both levels come from the same gates and the same distance.
TEST (StageProcessor, DistanceDarkensTheAirBandMoreThanTheBassAsTonePreserveAllows)
{
    // A bass tone and an air tone through the real crossovers, every gate open, each band held at the
    // near or far edge of a 20 m stage.
    juce::AudioBuffer<float> input (2, 48000);
    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        const float s =
            0.2f * (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * n / 48000.0) +
                            std::sin (2.0 * juce::MathConstants<double>::pi * 12000.0 * n / 48000.0));
        input.setSample (0, n, s);
        input.setSample (1, n, s);
    }
    // Correlates the left channel with a cosine and a sine and adds the squares, so the tone's
    // phase, and with it any latency, does not matter. The window from 24000 to 48000 skips the
    // settling and holds 50 whole cycles of 100 Hz and 6000 of 12 kHz, so neither tone leaks into
    // the other's reading. The sums are not normalised: only differences between equally long
    // outputs mean anything.
    const auto levelAt = [] (const juce::AudioBuffer<float>& out, double hz)
    {
        double re = 0.0, im = 0.0;
        for (int n = 24000; n < out.getNumSamples(); ++n)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * hz * n / 48000.0;
            re += out.getSample (0, n) * std::cos (phase);
            im += out.getSample (0, n) * std::sin (phase);
        }
        return 10.0 * std::log10 (re * re + im * im);
    };
    const auto render = [&] (float z, float tonePreserve)
    {
        // A new harness for each call keeps the near render's filter and gate state out of the far
        // one.
        ProcessorHarness h;
        h.set ("stageMaster", 1.0f);
        for (int b = 0; b < 4; ++b)
        {
            h.set (corvanile::bandIdentifier (b, "depth"), 0.0f);
            // Rule 0 holds all gates at step 0's place, so setting z0 alone fixes the distance.
            h.set (corvanile::bandIdentifier (b, "spaceRule"), 0.0f);
            h.set (corvanile::bandIdentifier (b, "nearRange"), 1.0f);
            h.set (corvanile::bandIdentifier (b, "tonePreserve"), tonePreserve);
            h.set (corvanile::bandIdentifier (b, "z0"), z);
            h.set (corvanile::bandIdentifier (b, "s0"), 1.0f);
        }
        return h.render (input);
    };

    for (const float tonePreserve : { 0.0f, 1.0f })
    {
        const auto nearOut = render (0.0f, tonePreserve), farOut = render (1.0f, tonePreserve);
        const double bassDrop = levelAt (farOut, 100.0) - levelAt (nearOut, 100.0);
        const double airDrop = levelAt (farOut, 12000.0) - levelAt (nearOut, 12000.0);
        // The suffix gives the two passes separate keys, bassDropDb0 and bassDropDb1; a repeated
        // key would overwrite the first value.
        RecordProperty ("bassDropDb" + std::to_string ((int) tonePreserve), std::to_string (bassDrop));
        RecordProperty ("airDropDb" + std::to_string ((int) tonePreserve), std::to_string (airDrop));
        EXPECT_LE (bassDrop, -12.0);
        // Drops are negative, so a bass drop of -14 dB with an air drop of -21 dB gives -7 and
        // passes the first case. With the tone preserved both must fall by the same amount within
        // 1 dB.
        if (tonePreserve == 0.0f)
            EXPECT_LE (airDrop - bassDrop, -6.0);
        else
            EXPECT_NEAR (airDrop - bassDrop, 0.0, 1.0);
    }
}
