/*
 * Checks a four-band splitter built from three low-pass sets, fed one sample or one block at a
 * time per channel. The tests rest on a few properties: the bands add up to the delayed input,
 * each response is symmetric about the delay, and a cutoff change glides the coefficients linearly
 * to the new design over 15 ms. prepare comes first, setCutoffs may come between any two samples,
 * and progress is then read per channel as samples go through. Several tests run two splitters on
 * the same input, so that a difference in the bands isolates the one thing that was done
 * differently.
 */
#include <crossover/LegacySplitter.h>
#include <support/AllocationCounter.h>
#include <support/RandomSignal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using corvanile::BandSamples;
using corvanile::Splitter;

namespace
{
constexpr std::array<double, 3> defaultCutoffs{ 200.0, 2000.0, 8000.0 };

using soravik::test::bandSum;
using soravik::test::noise;

// Length of a glide in samples, rounded up to a whole sample: 48000 Hz gives 720, and 44100 Hz
// gives 661.5, so 662.
int glideSamples (double sampleRate)
{
    return (int) std::ceil (0.015 * sampleRate);
}
} // namespace

TEST (LegacySplitter, BandsSumToTheInputDelayedBy256SamplesAlsoWhileGliding)
{
    // A new set of cutoffs every 300 samples keeps the coefficients gliding most of the time.
    const std::array<std::array<double, 3>, 4> moves{ { { 120.0, 900.0, 6000.0 },
                                                        { 700.0, 4800.0, 15000.0 },
                                                        { 0.0, 1.0e9, 3.0 },
                                                        { 300.0, 2500.0, 9000.0 } } };

    // The third set above is out of range and out of ascending order, and the bands must still add
    // up. The rates matter too: at 8000 Hz a glide takes 120 samples and finishes before the next
    // change, while at 48000 Hz it takes 720, so each later change interrupts one.
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Splitter splitter;
        splitter.prepare (rate, defaultCutoffs);
        const auto left = noise (3000, 1);
        const auto right = noise (3000, 2);

        for (size_t n = 0; n < left.size(); ++n)
        {
            // The first change comes before sample 299 and takes moves[0], the next before 599
            // with moves[1]; the fifth, at 1499, wraps round to moves[0].
            if (n % 300 == 299)
                splitter.setCutoffs (moves[(n / 300) % moves.size()]);

            const auto l = splitter.process (0, left[n]);
            const auto r = splitter.process (1, right[n]);
            // Until the delay line has filled, the bands must add up to silence.
            const float expectedLeft = n >= Splitter::latency ? left[n - Splitter::latency] : 0.0f;
            const float expectedRight = n >= Splitter::latency ? right[n - Splitter::latency] : 0.0f;

            ASSERT_NEAR (bandSum (l), expectedLeft, 1.0e-6f) << "sample " << n;
            ASSERT_NEAR (bandSum (r), expectedRight, 1.0e-6f) << "sample " << n;
        }
    }
}

TEST (LegacySplitter, ImpulseResponsesAreSymmetricAboutTheDelayAndChannelsIndependent)
{
    Splitter splitter;
    splitter.prepare (48000.0, defaultCutoffs);

    // Leave history behind on both channels; clear() must remove all of it.
    for (float sample : noise (700, 3))
    {
        splitter.process (0, sample);
        splitter.process (1, -sample);
    }

    splitter.clear();

    // Channel 1 gets the impulse while channel 0 keeps receiving noise.
    const auto other = noise (Splitter::taps, 4);
    std::array<std::vector<float>, 4> response;

    // Feeding as many samples as there are taps lets the impulse pass each coefficient once, so
    // response ends up holding the whole impulse response of each band.
    for (int n = 0; n < Splitter::taps; ++n)
    {
        splitter.process (0, other[(size_t) n]);
        const auto bands = splitter.process (1, n == 0 ? 1.0f : 0.0f);

        for (size_t b = 0; b < 4; ++b)
            response[b].push_back (bands.band[b]);
    }

    // The top band is what remains of the delayed input after the third low-pass, so its centre
    // tap is one minus that filter's centre tap.
    const auto lowpass2 = Splitter::designBand (48000.0, defaultCutoffs[2]);
    EXPECT_NEAR (response[3][Splitter::centre], 1.0 - lowpass2[Splitter::centre], 1.0e-7);

    for (size_t b = 0; b < 4; ++b)
    {
        SCOPED_TRACE (b);
        // An all-zero response would pass the symmetry check below, so the centre tap must first
        // be clearly non-zero.
        EXPECT_GT (std::abs (response[b][Splitter::centre]), 1.0e-3f);

        // Taps from the 65th on run through single-precision transforms: symmetric to their rounding.
        for (size_t k = 1; k <= (size_t) Splitter::centre; ++k)
            ASSERT_NEAR (response[b][Splitter::centre + k], response[b][Splitter::centre - k], 5.0e-8f) << k;
    }
}

TEST (LegacySplitter, MovingOneCutoffRedesignsItsSetAndEverySetReachesItsTarget15msLater)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Splitter splitter;
        splitter.prepare (rate, defaultCutoffs);

        for (int n = 0; n < 100; ++n)
            splitter.process (0, 0.5f);

        const std::array<double, 3> moved{ defaultCutoffs[0], 3100.0, defaultCutoffs[2] };
        splitter.setCutoffs (moved);
        // The change takes effect at once, before another sample is processed: progress drops to 0
        // and cutoffs() already reports the new target, not a value on the way to it.
        EXPECT_EQ (splitter.glideProgress (0), 0.0);
        EXPECT_EQ (splitter.cutoffs(), moved);

        const auto before = Splitter::designBand (rate, defaultCutoffs[1]);
        const std::array<Splitter::Kernel, 3> after{ Splitter::designBand (rate, moved[0]),
                                                     Splitter::designBand (rate, moved[1]),
                                                     Splitter::designBand (rate, moved[2]) };
        const int glide = glideSamples (rate);

        for (int n = 0; n < glide; ++n)
        {
            // Coefficients are read before the sample is processed, so at this point n samples of
            // the glide have gone by: 360 of 720 at 48 kHz.
            if (n == glide / 2)
            {
                // Halfway, the moving set lies halfway between its old and new design.
                const double t = splitter.glideProgress (0);
                // The tolerance is one step of the glide.
                EXPECT_NEAR (t, 0.5, 1.0 / glide);
                const double from = before[Splitter::centre];
                const double to = after[1][Splitter::centre];
                EXPECT_NEAR (splitter.coefficient (1, Splitter::centre, 0), from + t * (to - from), 1.0e-12);
            }

            // The untouched sets never leave their designs.
            ASSERT_EQ (splitter.coefficient (0, 100, 0), after[0][100]);
            // Exact equality: a set whose start and target agree must not pick up rounding from
            // the interpolation.
            ASSERT_EQ (splitter.coefficient (2, 200, 0), after[2][200]);
            splitter.process (0, 0.5f);
        }

        EXPECT_EQ (splitter.glideProgress (0), 1.0);

        for (int set = 0; set < 3; ++set)
        {
            SCOPED_TRACE (set);

            // Every tap must equal the new design exactly. A glide that merely came close would
            // leave an error for the next one to start from.
            for (int k = 0; k < Splitter::taps; ++k)
                ASSERT_EQ (splitter.coefficient (set, k, 0), after[(size_t) set][(size_t) k]) << k;
        }
    }
}

TEST (LegacySplitter, SecondChangeMidGlideContinuesFromTheInterpolatedCoefficients)
{
    constexpr double rate = 48000.0;
    const std::array<double, 3> first{ 600.0, 1500.0, 8000.0 };
    const std::array<double, 3> second{ 100.0, 3500.0, 5000.0 };

    // Both get the same input and the same first change; the second change goes to interrupted
    // alone, so whatever separates the outputs afterwards comes from it.
    Splitter continuing, interrupted;
    continuing.prepare (rate, defaultCutoffs);
    interrupted.prepare (rate, defaultCutoffs);

    // A chord of partials that sits across all three crossovers.
    const auto input = [] (int n)
    {
        float sum = 0.0f;

        // Six partials at 0.15 keep the sum within 0.9. The phase follows from the running sample
        // index, so the signal stays continuous from one loop to the next.
        for (double hz : { 150.0, 400.0, 1200.0, 3000.0, 7000.0, 11000.0 })
            sum += 0.15f * (float) std::sin (2.0 * 3.14159265358979 * hz * n / rate);

        return sum;
    };

    int n = 0;

    for (; n < 1000; ++n)
    {
        continuing.process (0, input (n));
        interrupted.process (0, input (n));
    }

    continuing.setCutoffs (first);
    interrupted.setCutoffs (first);

    // 240 samples are a third of the 720-sample glide, so the second change arrives while the
    // coefficients are well away from both ends.
    for (const int fiveMs = n + 240; n < fiveMs; ++n)
    {
        continuing.process (0, input (n));
        interrupted.process (0, input (n));
    }

    interrupted.setCutoffs (second);

    // No sample has been processed since the change, so the coefficients must still agree.
    // Starting the new glide from the old design or from the first target would show up here as a
    // jump.
    for (int set = 0; set < 3; ++set)
        for (int k = 0; k < Splitter::taps; ++k)
            ASSERT_NEAR (interrupted.coefficient (set, k, 0), continuing.coefficient (set, k, 0), 1.0e-15);

    // The coefficients part linearly from the moment of the change, so the outputs separate
    // gradually: hardly at all in the first 0.5 ms, fully by the end of the glide.
    const int glide = glideSamples (rate);
    float early = 0.0f, late = 0.0f;

    // The loop lasts one full glide. continuing has 480 samples left and settles on the first
    // target, while interrupted needs all 720 to reach the second.
    for (int i = 0; i < glide; ++i, ++n)
    {
        const auto a = continuing.process (0, input (n));
        const auto b = interrupted.process (0, input (n));

        for (size_t band = 0; band < 4; ++band)
        {
            const float difference = std::abs (b.band[band] - a.band[band]);

            if (i == 0)
                EXPECT_LT (difference, 1.0e-6f);

            if (i < 24)
                early = std::max (early, difference);

            // The last 48 samples are the final 1 ms, where interrupted has almost arrived.
            if (i >= glide - 48)
                late = std::max (late, difference);
        }
    }

    // The outputs must really end up apart, otherwise the ratio below would compare two tiny
    // numbers. With late at 0.05, early has to stay under 0.005.
    EXPECT_GT (late, 0.05f);
    EXPECT_LT (early, 0.1f * late);

    EXPECT_EQ (interrupted.glideProgress (0), 1.0);
    EXPECT_EQ (interrupted.coefficient (0, 10, 0), Splitter::designBand (rate, second[0])[10]);
    EXPECT_EQ (interrupted.coefficient (1, 10, 0), Splitter::designBand (rate, second[1])[10]);
    EXPECT_EQ (interrupted.coefficient (2, 10, 0), Splitter::designBand (rate, second[2])[10]);
}

TEST (LegacySplitter, CutoffsAreLimitedTo1HzAnd45PercentOfTheRate)
{
    // designedAs is the cutoff that the limits turn cutoff into: 0.45 × 8000 = 3600 and 0.45 ×
    // 48000 = 21600 at the top, 1 Hz at the bottom.
    struct Case
    {
        double rate, cutoff, designedAs;
    };

    for (const auto& c :
         { Case{ 8000.0, 3601.0, 3600.0 }, Case{ 8000.0, 16000.0, 3600.0 }, Case{ 48000.0, 30000.0, 21600.0 },
           Case{ 48000.0, 0.0, 1.0 }, Case{ 48000.0, -5.0, 1.0 } })
    {
        SCOPED_TRACE (c.cutoff);
        EXPECT_EQ (Splitter::designBand (c.rate, c.cutoff), Splitter::designBand (c.rate, c.designedAs));
    }

    // A cutoff just inside the limit must keep its own design, which shows that the limit does not
    // set in too early.
    EXPECT_NE (Splitter::designBand (8000.0, 3500.0), Splitter::designBand (8000.0, 3600.0));

    // Unity gain at 0 Hz, whatever the cutoff.
    for (double cutoff : { 1.0, 60.0, 3600.0 })
    {
        // The gain of an FIR filter at 0 Hz is the sum of its taps.
        double sum = 0.0;

        for (double tap : Splitter::designBand (8000.0, cutoff))
            sum += tap;

        EXPECT_NEAR (sum, 1.0, 1.0e-12);
    }

    // At 8 kHz "cut2" and "cut3" above 3600 Hz share one design: the presence band is silent.
    Splitter splitter;
    splitter.prepare (8000.0, { 500.0, 4000.0, 6000.0 });
    const auto input = noise (1200, 5);

    for (size_t n = 0; n < input.size(); ++n)
    {
        const auto bands = splitter.process (0, input[n]);
        // Exactly zero, not just small: two identical designs have to cancel to the last bit.
        ASSERT_EQ (bands.band[2], 0.0f);
        ASSERT_NEAR (bandSum (bands), n >= Splitter::latency ? input[n - Splitter::latency] : 0.0f, 1.0e-6f);
    }
}

TEST (LegacySplitter, BlockFormMatchesThePerSampleSplitInAnyMixOfCalls)
{
    // A call length of 0 stands for one call of the per-sample form; patterns repeat.
    struct Case
    {
        const char* name;
        // Lengths of successive block calls, used in turn and repeated until the input is used up.
        std::vector<int> calls;
        // Sample indices at which a change is due, the first taking moves[0]. They must ascend,
        // because the block loop takes them in order and measures the distance to the next one.
        std::vector<int> changesAt;
    };

    const std::vector<Case> cases{
        { "steady blocks of 64", { 64 }, {} },
        { "single samples", { 1 }, { 100 } },
        { "blocks of 3", { 3 }, { 100, 400 } },
        // The first glide ends 16 samples into a block; the second change lands mid-glide.
        { "blocks of 64 gliding", { 64 }, { 640, 1000, 2200 } },
        { "mixed with per-sample calls and long blocks",
          { 64, 0, 3, 1, 0, 0, 17, 130 },
          { 90, 700, 1000, 1900 } },
    };

    // Each move differs in a different set of crossovers; the second only moves "cut3" between two
    // values that are both designed at 0.45 fs, so that glide interpolates no set at all.
    const std::array<std::array<double, 3>, 4> moves{ { { 300.0, 2000.0, 30000.0 },
                                                        { 300.0, 2000.0, 40000.0 },
                                                        { 300.0, 2600.0, 9400.0 },
                                                        { 150.0, 1200.0, 5000.0 } } };
    constexpr int length = 3000;
    const std::array<std::vector<float>, 2> input{ noise (length, 7), noise (length, 8) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Splitter reference, blocks;
        reference.prepare (48000.0, defaultCutoffs);
        blocks.prepare (48000.0, defaultCutoffs);
        std::array<std::vector<BandSamples>, 2> expected, actual;
        std::vector<double> expectedProgress; // channel 0, after each sample

        // The reference run goes sample by sample and applies a change before the sample it is due
        // at. Its bands and progress are recorded for the block run to be held against.
        for (int n = 0; n < length; ++n)
        {
            for (size_t change = 0; change < c.changesAt.size(); ++change)
                if (c.changesAt[change] == n)
                    reference.setCutoffs (moves[change % moves.size()]);

            for (size_t ch = 0; ch < 2; ++ch)
                expected[ch].push_back (reference.process ((int) ch, input[ch][(size_t) n]));

            expectedProgress.push_back (reference.glideProgress (0));
        }

        size_t call = 0;
        size_t nextChange = 0;

        for (int n = 0; n < length;)
        {
            // Taking the change first moves nextChange past n, so the limit computed below lies
            // beyond n and each call covers at least one sample.
            if (nextChange < c.changesAt.size() && c.changesAt[nextChange] == n)
            {
                blocks.setCutoffs (moves[nextChange % moves.size()]);
                ++nextChange;
            }

            // Calls end where the next change is due, so both splitters see it at the same sample.
            const int pattern = c.calls[call++ % c.calls.size()];
            const int limit = nextChange < c.changesAt.size() ? c.changesAt[nextChange] : length;
            // In blocks of 3 with a change due at 100, the call at n = 99 is cut to one sample. A
            // pattern of 0 also counts as one sample.
            const int count = std::min (std::max (pattern, 1), limit - n);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                // Grown before data() is taken, since resizing may move the storage.
                actual[ch].resize ((size_t) (n + count));

                if (pattern == 0)
                    actual[ch][(size_t) n] = blocks.process ((int) ch, input[ch][(size_t) n]);
                else
                    blocks.process ((int) ch, input[ch].data() + n, count, actual[ch].data() + n);
            }

            n += count;
            // n has already moved past the call, so its last sample is n - 1. Progress must match
            // exactly at each call boundary, however the samples were divided.
            ASSERT_EQ (blocks.glideProgress (0), expectedProgress[(size_t) n - 1]) << "after sample " << n;
        }

        EXPECT_EQ (blocks.glideProgress (1), reference.glideProgress (1));

        // The bands are compared with a tolerance, not bit for bit, which leaves room for the two
        // forms to round differently.
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t n = 0; n < (size_t) length; ++n)
                for (size_t b = 0; b < 4; ++b)
                    ASSERT_NEAR (actual[ch][n].band[b], expected[ch][n].band[b], 3.0e-7f)
                        << "channel " << ch << " sample " << n << " band " << b;
    }
}

TEST (LegacySplitter, ProcessingAndCutoffChangesDoNotAllocate)
{
    Splitter splitter;
    splitter.prepare (48000.0, defaultCutoffs);
    const auto input = noise (512, 6);
    // Counting starts after prepare and noise, which may allocate; from here on, nothing may.
    const soravik::test::ScopedAllocationCount allocations;

    for (int block = 0; block < 8; ++block)
    {
        // Block 0 repeats the prepared cutoffs. Each later block moves the first cutoff by 50 Hz
        // and switches the third, and as 512 samples are fewer than the 720 of a glide, changes
        // from block 2 on land in the middle of one.
        splitter.setCutoffs ({ 200.0 + 50.0 * block, 2000.0, block % 2 == 0 ? 8000.0 : 9000.0 });

        for (float sample : input)
            splitter.process (0, sample);

        // A std::array keeps the output off the heap, so the test itself adds nothing to the
        // count.
        std::array<BandSamples, 512> bands;
        splitter.process (1, input.data(), (int) input.size(), bands.data());
    }

    splitter.clear();
    EXPECT_EQ (allocations.allocations(), 0u);
}

TEST (LegacySplitter, PreparingAgainGivesTheBandsOfAFreshSplitter)
{
    const std::array<double, 3> moved{ 300.0, 2600.0, 9400.0 };

    struct Case
    {
        const char* name;
        bool changeBefore; // a glide toward `moved` is under way when prepare comes again
    };

    for (const auto& c : { Case{ "steady", false }, Case{ "mid-glide", true } })
    {
        SCOPED_TRACE (c.name);
        Splitter used;
        used.prepare (48000.0, moved);

        for (float sample : noise (500, 11))
            used.process (0, sample);

        if (c.changeBefore)
        {
            // Going away and back one sample apart leaves cutoffs equal to moved while the
            // coefficients are still gliding. A prepare that compared cutoffs alone and skipped
            // the redesign would therefore be caught.
            used.setCutoffs (defaultCutoffs);
            used.process (0, 0.5f);
            used.setCutoffs (moved);
            used.process (0, 0.25f);
        }

        used.prepare (48000.0, moved);
        Splitter fresh;
        fresh.prepare (48000.0, moved);

        // Bands are compared for exact equality, so a leftover of the old history or of the
        // unfinished glide would show.
        for (float sample : noise (700, 12))
            ASSERT_EQ (used.process (0, sample).band, fresh.process (0, sample).band);
    }
}
