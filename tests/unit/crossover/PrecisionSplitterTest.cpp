/*
 * Checks a splitter that divides a signal into four bands with three movable crossovers, using
 * partitioned FFT kernels held in a bank per sample rate. Most tests prepare one or two splitters,
 * feed them noise, an impulse or a sine, and compare the bands with a delayed input, with kernels
 * recovered from the bank, or with a second splitter driven another way. A splitter carries
 * history between calls, so two that are compared must get the same samples and cutoff changes at
 * the same positions. Banks are cached for the whole class, and the cache therefore outlives a
 * single test.
 */
#include <crossover/PrecisionSplitter.h>
#include <support/AllocationCounter.h>
#include <support/RandomSignal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using corvanile::BandSamples;
using corvanile::PrecisionSplitter;

namespace
{
constexpr std::array<double, 3> defaultCutoffs{ 220.0, 2000.0, 8000.0 };
constexpr double twoPi = 6.283185307179586;

using testing_support::bandSum;
using testing_support::noise;

// The time-domain kernel of one grid point, recovered from its partition spectra through the
// splitter's own transform pair.
std::vector<float> gridKernel (const PrecisionSplitter::Bank& bank, int crossover, float cutoffHz)
{
    const auto& grid = bank.grid[(size_t) crossover];
    // The lookup compares floats for exact equality, so cutoffHz has to be a value stored in the
    // grid, such as 220, and not one between two entries.
    const auto g = (size_t) (std::find (grid.begin(), grid.end(), cutoffHz) - grid.begin());
    EXPECT_LT (g, grid.size()) << cutoffHz << " is not a grid value";

    const auto& spectra = bank.spectra[(size_t) crossover][g];
    // One partition takes fftSize + 2 floats, the room for fftSize / 2 + 1 complex bins. At 48 kHz
    // that is 130 floats, so partition 2 starts at index 260 of the spectra.
    const int floats = bank.fftSize + 2;
    const corvanile::RealFft fft (bank.fftOrder);
    std::vector<float> kernel;
    corvanile::FftAlignedFloats spectrum ((size_t) floats), slice ((size_t) bank.fftSize);

    for (int p = 0; p < bank.partitions; ++p)
    {
        std::copy_n (spectra.begin() + p * floats, floats, spectrum.begin());
        fft.inverse (spectrum.data(), slice.data());

        // The inverse transform leaves its result unscaled, so each value is multiplied by
        // inverseScale(). Only the first blockSize values of a slice are taps, and appending them
        // partition by partition restores the kernel in time order.
        for (int i = 0; i < bank.blockSize; ++i)
            kernel.push_back (slice[(size_t) i] * fft.inverseScale());

        // Each slice is blockSize taps zero-padded to fftSize: nothing may spill into the padding.
        for (int i = bank.blockSize; i < bank.fftSize; ++i)
            EXPECT_NEAR (slice[(size_t) i] * fft.inverseScale(), 0.0f, 1.0e-7f) << "partition " << p;
    }

    // The last partition is filled up with zeros. At 48 kHz, 33 partitions of 64 give 2112 values,
    // and the last 63 are cut to leave the 2049 taps.
    kernel.resize ((size_t) bank.taps);
    return kernel;
}
} // namespace

TEST (PrecisionSplitter, BankFiguresFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int taps, blockSize, fftSize, partitions, latency;
    };

    // The taps are odd in number, so a kernel has a middle tap, and latency is one block plus the
    // taps before that middle. At 48 kHz this is 64 + 2048 / 2 = 1088, at 44.1 kHz 64 + 1882 / 2 =
    // 1005. The block size doubles with the rate ranges, which holds the partition count at 30 or
    // 33 from 44.1 kHz upwards.
    for (const auto& c :
         { Case{ 8000.0, 343, 64, 128, 6, 235 }, Case{ 44100.0, 1883, 64, 128, 30, 1005 },
           Case{ 48000.0, 2049, 64, 128, 33, 1088 }, Case{ 88200.0, 3765, 128, 256, 30, 2010 },
           Case{ 96000.0, 4097, 128, 256, 33, 2176 }, Case{ 192000.0, 8193, 256, 512, 33, 4352 },
           Case{ 384000.0, 16385, 512, 1024, 33, 8704 } })
    {
        SCOPED_TRACE (c.rate);
        const auto bank = PrecisionSplitter::buildBank (c.rate);
        EXPECT_EQ (bank->taps, c.taps);
        EXPECT_EQ (bank->blockSize, c.blockSize);
        EXPECT_EQ (bank->fftSize, c.fftSize);
        EXPECT_EQ (1 << bank->fftOrder, c.fftSize);
        EXPECT_EQ (bank->partitions, c.partitions);
        EXPECT_EQ (bank->latency(), c.latency);
        // The partitions must cover the whole kernel, or its tail would be lost. At 44.1 kHz, 30 *
        // 64 = 1920 covers 1883 taps, while 29 * 64 = 1856 would not.
        EXPECT_GE (bank->partitions * bank->blockSize, bank->taps);

        // The sizes match even steps of 10, 25 and 25 Hz between the first and last values below:
        // (800 - 60) / 10 + 1 = 75, (5000 - 900) / 25 + 1 = 165 and (16000 - 5500) / 25 + 1 = 421.
        // The grid does not depend on the sample rate.
        const std::array<size_t, 3> gridSizes{ 75, 165, 421 };
        const std::array<float, 3> firsts{ 60.0f, 900.0f, 5500.0f };
        const std::array<float, 3> lasts{ 800.0f, 5000.0f, 16000.0f };

        for (size_t j = 0; j < 3; ++j)
        {
            // Fatal, because the spectra are indexed in step with the grid and front() and back()
            // need a grid that is not empty.
            ASSERT_EQ (bank->grid[j].size(), gridSizes[j]);
            EXPECT_EQ (bank->grid[j].front(), firsts[j]);
            EXPECT_EQ (bank->grid[j].back(), lasts[j]);
            EXPECT_TRUE (std::is_sorted (bank->grid[j].begin(), bank->grid[j].end()));
            ASSERT_EQ (bank->spectra[j].size(), gridSizes[j]);

            for (const auto& spectrum : bank->spectra[j])
                ASSERT_EQ (spectrum.size(), (size_t) (c.partitions * (c.fftSize + 2)));
        }

        if (c.rate == 48000.0)
        {
            // The spectra account for nearly the whole figure: 75 + 165 + 421 = 661 kernels of 33
            // * 130 floats at 4 bytes each make 11,342,760 bytes.
            EXPECT_NEAR ((double) bank->bytes(), 11.34e6, 0.02e6);

            // Every kernel has unity gain at 0 Hz: its bin-0 values over all partitions sum to 1.
            for (const auto& spectrum : { bank->spectra[0].front(), bank->spectra[2].back() })
            {
                // Bin 0 of a slice is the sum of its taps, so adding bin 0 over the partitions
                // gives the sum of the whole kernel, which is its gain at 0 Hz.
                double dc = 0.0;

                for (int p = 0; p < bank->partitions; ++p)
                    dc += spectrum[(size_t) (p * (bank->fftSize + 2))];

                EXPECT_NEAR (dc, 1.0, 1.0e-5);
            }
        }
    }
}

TEST (PrecisionSplitter, InstancesAtOneRateShareTheCachedBankAndANinthRateIsNotCached)
{
    PrecisionSplitter first, second;
    first.prepare (48000.0, defaultCutoffs);
    second.prepare (48000.0, defaultCutoffs);
    // Comparing addresses, not contents, is what shows that the two instances share one bank.
    EXPECT_EQ (first.currentBank(), second.currentBank());
    EXPECT_EQ (PrecisionSplitter::prepareBank (48000.0).get(), first.currentBank());
    EXPECT_EQ (first.latency(), 1088);
    EXPECT_EQ (first.filterLength(), 2049);

    // Fill the cache (44.1 kHz first, the rate other tests use most) with small, quick banks.
    for (double rate : { 44100.0, 8000.0, 9000.0, 10000.0, 11000.0, 12000.0, 13000.0, 14000.0 })
        if (PrecisionSplitter::cachedBankCount() < 8)
            PrecisionSplitter::prepareBank (rate);

    // In a fresh process 48 kHz and the first seven rates of the loop make eight, and 14 kHz is
    // skipped. If earlier tests have cached some of these rates, the longer list still fills the
    // cache. The loop drops the returned pointers, so reaching 8 also shows that the cache itself
    // keeps its banks alive.
    ASSERT_EQ (PrecisionSplitter::cachedBankCount(), 8);

    // 7 kHz must not be used by another test here, or it might already be cached. Both results are
    // held until the comparison, because a released first bank could give its address to the
    // second one.
    const auto ninth = PrecisionSplitter::prepareBank (7000.0);
    const auto ninthAgain = PrecisionSplitter::prepareBank (7000.0);
    EXPECT_NE (ninth.get(), ninthAgain.get());
    EXPECT_EQ (ninth->taps, ninthAgain->taps);
    EXPECT_EQ (PrecisionSplitter::cachedBankCount(), 8);
    EXPECT_EQ (PrecisionSplitter::prepareBank (48000.0).get(), first.currentBank());

    // An uncached bank is owned by its instance alone and still splits correctly.
    PrecisionSplitter uncached;
    uncached.prepare (7000.0, defaultCutoffs);
    EXPECT_EQ (uncached.currentBank()->taps, 2 * 150 + 1);

    for (int n = 0; n < 1000; ++n)
    {
        // The impulse enters at sample 10, so the sum of the bands must be 1 exactly at 10 +
        // latency and 0 elsewhere.
        const float expected = n == 10 + uncached.latency() ? 1.0f : 0.0f;
        ASSERT_NEAR (bandSum (uncached.process (0, n == 10 ? 1.0f : 0.0f)), expected, 1.0e-6f);
    }
}

TEST (PrecisionSplitter, BandsSumToTheInputDelayedByTheLatencyAlsoWhileCutoffsMove)
{
    // The third set lies outside the grid ranges on purpose: 0 Hz is below 60, 1.0e9 Hz above 5000
    // and 3 Hz below 5500. The bands must still sum to the input.
    const std::array<std::array<float, 3>, 4> moves{ { { 60.0f, 900.0f, 5500.0f },
                                                       { 800.0f, 5000.0f, 16000.0f },
                                                       { 0.0f, 1.0e9f, 3.0f },
                                                       { 333.3f, 2512.5f, 9001.0f } } };

    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        PrecisionSplitter splitter;
        splitter.prepare (rate, defaultCutoffs);
        const auto latency = (size_t) splitter.latency();
        // The extra 3000 samples leave room for each of the four cutoff sets at each rate. The two
        // channels get different noise, so a mix-up between their histories would show.
        const auto left = noise (latency + 3000, 11);
        const auto right = noise (latency + 3000, 12);

        for (size_t n = 0; n < left.size(); ++n)
        {
            // Moves start only once delayed input is coming out. At 48 kHz the first falls on
            // sample 1536 and takes set 3, then 2048 takes set 0. Targets change before either
            // channel takes sample n, so both see the move at the same position.
            if (n % 512 == 0 && n > latency)
                splitter.setTargetCutoffs (moves[(n / 512) % moves.size()]);

            const auto l = splitter.process (0, left[n]);
            const auto r = splitter.process (1, right[n]);
            ASSERT_NEAR (bandSum (l), n >= latency ? left[n - latency] : 0.0f, 2.0e-6f) << "sample " << n;
            ASSERT_NEAR (bandSum (r), n >= latency ? right[n - latency] : 0.0f, 2.0e-6f) << "sample " << n;
        }
    }
}

TEST (PrecisionSplitter, ImpulseResponseIsTheGridKernelOrItsInterpolationCentredOnTheLatency)
{
    constexpr double rate = 48000.0;
    constexpr int offset = 5; // not on a block boundary
    const auto bank = PrecisionSplitter::prepareBank (rate);
    const auto kernel220 = gridKernel (*bank, 0, 220.0f);
    const auto kernel230 = gridKernel (*bank, 0, 230.0f);

    struct Case
    {
        double cutoff;
        float weight230;
    };

    // 220 Hz is a grid value and uses that kernel alone; 225 Hz lies halfway to the next one.
    for (const auto& c : { Case{ 220.0, 0.0f }, Case{ 225.0, 0.5f }, Case{ 230.0, 1.0f } })
    {
        SCOPED_TRACE (c.cutoff);
        PrecisionSplitter splitter;
        splitter.prepare (rate, { c.cutoff, 2000.0, 8000.0 });
        const int latency = splitter.latency();
        const int centre = offset + latency;
        std::array<std::vector<float>, 4> response;

        // With an offset of 5 and a latency of 1088 the centre is sample 1093, and running to 2186
        // gives as many samples after it as before it. That is needed for the symmetry check and
        // also covers the silence on both sides of the kernel.
        for (int n = 0; n <= 2 * centre; ++n)
        {
            const auto bands = splitter.process (0, n == offset ? 1.0f : 0.0f);

            for (size_t b = 0; b < 4; ++b)
                response[b].push_back (bands.band[b]);
        }

        for (int n = 0; n <= 2 * centre; ++n)
        {
            // The first tap appears one block after the impulse, at sample 5 + 64 = 69. The middle
            // tap, k = 1024, then falls on sample 1093, the centre. For negative k the unsigned
            // tap is meaningless, so it is used only when inKernel holds.
            const int k = n - offset - bank->blockSize;
            const auto tap = (size_t) k;
            const bool inKernel = k >= 0 && k < bank->taps;
            const float expected =
                inKernel ? kernel220[tap] + (kernel230[tap] - kernel220[tap]) * c.weight230 : 0.0f;
            // Band 0 is the output of the first crossover's kernel alone, so it can be compared
            // tap by tap. The weight is the position between the grid values, for example (225 -
            // 220) / (230 - 220) = 0.5.
            ASSERT_NEAR (response[0][(size_t) n], expected, 1.0e-7f) << "sample " << n;
        }

        for (size_t b = 0; b < 4; ++b)
        {
            SCOPED_TRACE (b);
            // Without this check a silent band would pass the symmetry test below.
            EXPECT_GT (std::abs (response[b][(size_t) centre]), 1.0e-3f);

            for (size_t k = 1; k <= (size_t) centre; ++k)
            {
                const auto middle = (size_t) centre;
                // Equal values on both sides of the centre mean linear phase: each band is delayed
                // by the same latency at all frequencies, which lets the bands add up to a plain
                // delay.
                ASSERT_NEAR (response[b][middle + k], response[b][middle - k], 1.0e-6f) << k;
            }
        }
    }
}

TEST (PrecisionSplitter, CutoffStepApproachesExponentiallyOncePerBlockWithoutAStep)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 64;
    PrecisionSplitter splitter;
    splitter.prepare (rate, defaultCutoffs);
    splitter.setTargetCutoffs ({ 800.0f, 2000.0f, 8000.0f });

    // 500 Hz passes from the body band into the bass band as "cut1" sweeps over it.
    const auto input = [] (int n) { return 0.5f * (float) std::sin (twoPi * 500.0 * n / rate); };
    const int latency = splitter.latency();
    // 60 blocks of 64 plus the latency make 4928 samples, or 77 blocks. That is nearly seven time
    // constants of 720 samples, so the cutoff is close to 800 Hz at the end.
    const int samples = 60 * blockSize + latency;
    float largestStep = 0.0f, settledStep = 0.0f, previous = 0.0f;

    for (int n = 0; n < samples; ++n)
    {
        const float before = splitter.currentCutoffs()[0];
        const auto bands = splitter.process (0, input (n));
        splitter.process (1, input (n));
        // Read after both channels have taken the sample, so the check does not depend on which of
        // the two calls advances the smoothing.
        const float after = splitter.currentCutoffs()[0];

        // The cutoff may change only with the last sample of a block, n = 63, 127 and so on, and
        // must hold still in between.
        if ((n + 1) % blockSize != 0)
        {
            ASSERT_EQ (after, before) << "sample " << n;
        }
        else
        {
            const double blocks = (n + 1) / blockSize;
            // The gap of 800 - 220 = 580 Hz shrinks with a time constant of 15 ms, or 720 samples.
            // After one block it is 580 * exp(-64 / 720), about 530.7, so the cutoff is near 269.3
            // Hz. The tolerance is 0.58 Hz.
            const double expected = 800.0 - 580.0 * std::exp (-blocks * blockSize / (0.015 * rate));
            ASSERT_NEAR (after, expected, 1.0e-3 * 580.0) << "block " << blocks;
        }

        const float step = std::abs (bands.band[0] - previous);
        previous = bands.band[0];

        if (n > latency)
            largestStep = std::max (largestStep, step);

        // The last 199 samples span about two periods of the sine, which is 96 samples long at 48
        // kHz, so the steepest step is among them.
        if (n > samples - 200)
            settledStep = std::max (settledStep, step);
    }

    // Settled, the bass band carries the whole 500 Hz sine; on the way there it never jumped.
    EXPECT_NEAR (settledStep, 0.5 * twoPi * 500.0 / rate, 1.0e-3);
    // The steepest step of a sine is amplitude times angular frequency per sample, here about
    // 0.0327. A kernel switched without blending could add a jump on top of that, so 5 percent is
    // the whole margin allowed during the sweep.
    EXPECT_LT (largestStep, 1.05f * settledStep);
}

TEST (PrecisionSplitter, AtEightKilohertzCutoffsAbove3600HzShareThe3600HzKernel)
{
    const auto bank = PrecisionSplitter::prepareBank (8000.0);
    const auto& body = bank->grid[1];
    const auto at3600 = (size_t) (std::find (body.begin(), body.end(), 3600.0f) - body.begin());
    ASSERT_LT (at3600, body.size());

    // The grid value just below still has its own kernel, which shows that sharing starts at 3600
    // Hz and not earlier.
    EXPECT_NE (bank->spectra[1][at3600 - 1], bank->spectra[1][at3600]);

    for (size_t g = at3600; g < body.size(); ++g)
        ASSERT_EQ (bank->spectra[1][g], bank->spectra[1][at3600]) << body[g];

    for (const auto& spectrum : bank->spectra[2])
        ASSERT_EQ (spectrum, bank->spectra[1][at3600]);

    PrecisionSplitter splitter;
    // 4000 and 6000 Hz are both above 3600 Hz, so crossovers 1 and 2 use identical spectra. Band 2
    // lies between them and must be exactly zero, not merely small, while the other bands still
    // add up to the delayed input.
    splitter.prepare (8000.0, { 500.0, 4000.0, 6000.0 });
    const auto latency = (size_t) splitter.latency();
    const auto input = noise (latency + 1000, 13);

    for (size_t n = 0; n < input.size(); ++n)
    {
        const auto bands = splitter.process (0, input[n]);
        ASSERT_EQ (bands.band[2], 0.0f);
        ASSERT_NEAR (bandSum (bands), n >= latency ? input[n - latency] : 0.0f, 2.0e-6f);
    }
}

TEST (PrecisionSplitter, ResetClearsAllRunningStateAndWithoutABankTheInputPassesThrough)
{
    PrecisionSplitter unprepared;
    EXPECT_EQ (unprepared.latency(), 0);
    EXPECT_EQ (unprepared.filterLength(), 0);
    // With no bank there is no delay: the sample comes out at once, and as the block form below
    // shows, it goes to band 3 while the other bands stay zero.
    EXPECT_EQ (bandSum (unprepared.process (0, 0.25f)), 0.25f);

    const float block[3] = { 0.5f, -0.25f, 0.125f };
    BandSamples blockBands[3];
    unprepared.process (1, block, 3, blockBands);

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (blockBands[i].band, (std::array<float, 4>{ 0.0f, 0.0f, 0.0f, block[i] })) << i;

    PrecisionSplitter fresh, used;
    fresh.prepare (44100.0, defaultCutoffs);
    used.prepare (44100.0, defaultCutoffs);

    // 3000 samples exceed the 1005 samples of latency and the 1883 taps, so the history is full of
    // old noise before the reset. Anything left over would break the exact comparison with the
    // fresh splitter.
    for (float sample : noise (3000, 14))
        used.process (0, sample);

    used.reset();
    const auto input = noise (2500, 15);

    for (float sample : input)
        ASSERT_EQ (used.process (0, sample).band, fresh.process (0, sample).band);
}

TEST (PrecisionSplitter, PreparingAgainAtAnotherRateFitsTheTransformToTheNewBank)
{
    // 96 kHz runs 256-point transforms, 48 kHz 128-point ones: each preparation must fit its bank.
    PrecisionSplitter splitter;

    // The sequence goes to a smaller transform, stays at that size with another bank, and returns
    // to the larger one, so buffers have to shrink and grow again on the same instance.
    for (double rate : { 96000.0, 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        splitter.prepare (rate, defaultCutoffs);
        const auto latency = (size_t) splitter.latency();
        const auto input = noise (latency + 600, 17);

        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_NEAR (bandSum (splitter.process (0, input[n])), n >= latency ? input[n - latency] : 0.0f,
                         2.0e-6f)
                << "sample " << n;
    }
}

TEST (PrecisionSplitter, ACutoffThatComesToRestGivesTheResponseOfThatCutoff)
{
    // 213 Hz and 225 Hz lie between grid kernels: once the smoother settles, the interpolated kernel is
    // built once and reused; it must be the one for the new cutoff, not a stale one.
    PrecisionSplitter moved, direct;
    moved.prepare (48000.0, { 213.0, 1210.0, 8000.0 });
    direct.prepare (48000.0, { 225.0, 1210.0, 8000.0 });
    moved.setTargetCutoffs ({ 225.0f, 1210.0f, 8000.0f });

    // Silence lets the cutoff settle without leaving signal in the history: 24000 samples are over
    // 33 time constants of 720. They are also exactly 375 blocks of 64, so both splitters take the
    // impulse at the start of a block.
    for (int n = 0; n < 24000; ++n)
        moved.process (0, 0.0f);

    EXPECT_NEAR (moved.currentCutoffs()[0], 225.0f, 1.0e-3f);

    // 2 * 1088 + 64 = 2240 samples are enough for the whole kernel to pass, including its last
    // tap.
    for (int n = 0; n < 2 * direct.latency() + 64; ++n)
    {
        const float impulse = n == 0 ? 1.0f : 0.0f;
        const auto a = moved.process (0, impulse);
        const auto b = direct.process (0, impulse);

        for (size_t band = 0; band < 4; ++band)
            ASSERT_NEAR (a.band[band], b.band[band], 1.0e-6f) << "sample " << n << " band " << band;
    }
}

TEST (PrecisionSplitter, ProcessingAndCutoffChangesDoNotAllocate)
{
    PrecisionSplitter splitter;
    splitter.prepare (48000.0, defaultCutoffs);
    const auto input = noise (512, 16);
    // Declared after the preparation and the noise, which do allocate, so that only the
    // processing, the cutoff changes and the reset are counted.
    const testing_support::ScopedAllocationCount allocations;

    // Moving, settling between grid points (the cached kernel is filled) and a reset.
    for (int block = 0; block < 40; ++block)
    {
        // Only the first four of the 40 rounds move the targets, from 300 to 533.1 Hz. The other
        // 36 give 18432 samples per channel, enough to settle and then run on the kernel kept for
        // the resting cutoff.
        if (block < 4)
            splitter.setTargetCutoffs ({ 300.0f + 77.7f * (float) block, 2000.0f, 9333.3f });

        for (float sample : input)
        {
            splitter.process (0, sample);
            splitter.process (1, sample);
        }
    }

    splitter.reset();
    EXPECT_EQ (allocations.allocations(), 0u);
}

TEST (PrecisionSplitter, BlockCallsGiveTheBitsOfThePerSampleStepForAnyCallLengthsAndMixedCalls)
{
    // Negative entries are that many per-sample steps on the block-driven splitter, to mix the two.
    const std::array<std::vector<int>, 5> patterns{
        { { 1 }, { 7 }, { 64 }, { 100 }, { 7, -5, 64, 0, 1, -64, 100, 13 } }
    };
    const std::array<std::array<float, 3>, 3> targets{
        { { 220.0f, 2000.0f, 8000.0f }, { 345.6f, 1234.5f, 15000.0f }, { 60.0f, 4321.0f, 5600.0f } }
    };

    // 8 kHz has the shortest through-path ring, which 100-sample calls wrap; 96 kHz has 128-sample blocks.
    for (double rate : { 8000.0, 48000.0, 96000.0 })
    {
        PrecisionSplitter stepped, blocked;
        stepped.prepare (rate, defaultCutoffs);
        blocked.prepare (rate, defaultCutoffs);

        for (size_t pattern = 0; pattern < patterns.size(); ++pattern)
        {
            for (bool moving : { false, true })
            {
                SCOPED_TRACE (testing::Message()
                              << rate << " Hz, pattern " << pattern << (moving ? ", moving" : ""));

                for (auto* splitter : { &stepped, &blocked })
                {
                    // Both splitters get the same targets and then the same reset, so each pattern
                    // starts from equal states, whatever the previous pattern left behind.
                    splitter->setTargetCutoffs (targets[0]);
                    splitter->reset();
                }

                const auto length = (size_t) (stepped.latency() + 1500);
                const std::array<std::vector<float>, 2> inputs{ noise (length, 31), noise (length, 32) };
                // Entries of the patterns must stay within 128 in size, because one call writes
                // its whole output here. The largest is 100.
                std::vector<BandSamples> expected (128), actual (128);
                size_t start = 0;

                for (size_t call = 0; start < length; ++call)
                {
                    const int entry = patterns[pattern][call % patterns[pattern].size()];
                    // The last call is cut to the samples that remain. An entry of 0 gives an
                    // empty call that must change nothing, and as it does not advance start, a
                    // pattern needs at least one other entry for the loop to end.
                    const auto count = std::min ((size_t) std::abs (entry), length - start);

                    // Targets change between calls, often in the middle of a block, and before
                    // channel 0 runs, so both splitters and both channels see the change at the
                    // same sample.
                    if (moving && call % 3 == 0)
                    {
                        stepped.setTargetCutoffs (targets[(call / 3) % targets.size()]);
                        blocked.setTargetCutoffs (targets[(call / 3) % targets.size()]);
                    }

                    // Channel by channel, as the render loop calls them.
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        const float* input = inputs[(size_t) channel].data() + start;

                        for (size_t i = 0; i < count; ++i)
                            expected[i] = stepped.process (channel, input[i]);

                        if (entry >= 0)
                            blocked.process (channel, input, (int) count, actual.data());
                        else
                            for (size_t i = 0; i < count; ++i)
                                actual[i] = blocked.process (channel, input[i]);

                        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would
                        // count as different.
                        ASSERT_EQ (std::memcmp (expected.data(), actual.data(), count * sizeof (BandSamples)),
                                   0)
                            << "channel " << channel << ", samples " << start << " .. " << start + count;
                    }

                    start += count;
                }

                ASSERT_EQ (stepped.currentCutoffs(), blocked.currentCutoffs());

                if (moving)
                    EXPECT_NE (blocked.currentCutoffs()[0], 220.0f) << "the cutoffs never moved";
            }
        }
    }
}

TEST (PrecisionSplitter, PairFormGivesThePerSampleBitsWithEveryKernelVariantAndCallPattern)
{
    namespace simd = corvanile::simd;
    // The wider variants run only where the processor supports them. The baseline runs everywhere.
    std::vector<simd::Variant> variants{ simd::Variant::baseline };

    if (simd::avx2Supported())
        variants.push_back (simd::Variant::avx2);

    if (simd::avx512Supported())
        variants.push_back (simd::Variant::avx512);

    // Pair calls of these lengths in turn; 0 stands for one sample of each channel through the
    // one-channel block form, and -1 for 5 samples of channel 0 alone, a pair call of 64 with channel 1
    // 5 samples behind, then channel 1's 5 samples: the pair form must notice the channels out of step.
    const std::vector<std::vector<int>> patterns{ { 64 }, { 3 }, { 100, 17, 0, 64, 1 }, { 64, -1, 64, 59 } };
    constexpr int length = 4000;
    constexpr int changeEvery = 900;
    const std::array<std::vector<float>, 2> input{ noise (length, 31), noise (length, 32) };

    // Cutoffs jump now and then, so blocks interpolate kernels on the fly and settle between grid points.
    const auto targetsAt = [] (int n)
    {
        // Each 900 samples add 37 to the shift. At sample 900 the targets are 257, 1963 and 8111
        // Hz, and at 3600, the last change, 368, 1852 and 8444 Hz.
        const float shift = (float) (n / changeEvery) * 37.0f;
        return std::array<float, 3>{ 220.0f + shift, 2000.0f - shift, 8000.0f + 3.0f * shift };
    };

    for (auto variant : variants)
    {
        // The variant is set before the reference is built, so reference and paired calls run on
        // the same one. The test compares call forms within a variant and does not require equal
        // bits between variants.
        simd::setForcedVariant (variant);
        PrecisionSplitter reference;
        reference.prepare (48000.0, defaultCutoffs);
        std::array<std::vector<BandSamples>, 2> expected;

        for (int n = 0; n < length; ++n)
        {
            if (n % changeEvery == 0)
                reference.setTargetCutoffs (targetsAt (n));

            for (size_t ch = 0; ch < 2; ++ch)
                expected[ch].push_back (reference.process ((int) ch, input[ch][(size_t) n]));
        }

        for (const auto& pattern : patterns)
        {
            PrecisionSplitter paired;
            paired.prepare (48000.0, defaultCutoffs);
            std::array<std::vector<BandSamples>, 2> actual;

            for (auto& a : actual)
                a.resize (length);

            // Takes separate start positions for the channels, so that a pair call can run while
            // one channel is ahead of the other.
            const auto pair = [&] (int left, int right, int count)
            {
                paired.processPair (input[0].data() + left, input[1].data() + right, count,
                                    actual[0].data() + left, actual[1].data() + right);
            };
            const auto single = [&] (int ch, int at, int count)
            { paired.process (ch, input[(size_t) ch].data() + at, count, actual[(size_t) ch].data() + at); };
            size_t call = 0;

            for (int n = 0; n < length;)
            {
                if (n % changeEvery == 0)
                    paired.setTargetCutoffs (targetsAt (n));

                // No call may run past a target change, or the paired splitter would get it later
                // than the reference. At n = 850 there are 50 samples left, and a pair call of 64
                // is cut to 50.
                const int untilChange = std::min (length, (n / changeEvery + 1) * changeEvery) - n;
                const int kind = pattern[call++ % pattern.size()];

                // The sequence covers 5 + 64 = 69 samples per channel and leaves both level again,
                // so it must fit before the next change. At n = 832 only 68 are left, and the
                // entry falls through to single samples below.
                if (kind == -1 && untilChange >= 69)
                {
                    single (0, n, 5);
                    pair (n + 5, n, 64);
                    single (1, n + 64, 5);
                    n += 69;
                }
                else if (kind <= 0)
                {
                    single (0, n, 1);
                    single (1, n, 1);
                    n += 1;
                }
                else
                {
                    const int count = std::min (kind, untilChange);
                    pair (n, n, count);
                    n += count;
                }
            }

            for (size_t ch = 0; ch < 2; ++ch)
                ASSERT_EQ (
                    std::memcmp (expected[ch].data(), actual[ch].data(), length * sizeof (BandSamples)), 0)
                    << "variant " << (int) variant << ", pattern of " << pattern.size() << ", channel " << ch;
        }
    }

    // The forced variant is a global setting, so the automatic choice is restored for tests that
    // run later in the same process.
    simd::setForcedVariant (simd::Variant::automatic);
}
