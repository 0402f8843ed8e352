/*
 * Checks the crossover's real FFT against a direct DFT, under two instruction-set variants, after
 * moves, and while several threads plan at once. Signals come from a seeded generator, so a
 * failure repeats with the same numbers. The shared measure is the round trip: forward into a half
 * spectrum, inverse back, then multiply by inverseScale(), because the inverse leaves the samples
 * scaled up by the size. The threaded test also runs the transform from makePlannedFft, whose
 * inverse returns samples already at their original level.
 */
#include <crossover/CrossoverKernels.h>
#include <crossover/FftPlanner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using corvanile::FftAlignedFloats;
using corvanile::RealFft;

namespace
{
constexpr double twoPi = 6.283185307179586;

FftAlignedFloats randomSignal (int size, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    FftAlignedFloats signal ((size_t) size);

    for (auto& sample : signal)
        sample = distribution (generator);

    return signal;
}

// Largest deviation of scale × inverse (forward (signal)) from signal.
float roundTripError (const RealFft& fft, const FftAlignedFloats& signal)
{
    // The half spectrum has size / 2 + 1 complex bins of two floats each: 128 points give 65 bins
    // and 130 floats.
    FftAlignedFloats spectrum ((size_t) fft.size() + 2), output ((size_t) fft.size());
    fft.forward (signal.data(), spectrum.data());
    fft.inverse (spectrum.data(), output.data());
    float error = 0.0f;

    for (size_t n = 0; n < signal.size(); ++n)
        error = std::max (error, std::abs (output[n] * fft.inverseScale() - signal[n]));

    return error;
}
// One thread's share of the planner test: plans, runs and destroys both kinds of transform, and
// returns the largest round-trip error through worstError.
void planTransformsAndMeasure (int thread, float& worstError)
{
    for (int round = 0; round < 25; ++round)
    {
        // Orders run through 7 to 10, and within one round the four threads get four different
        // ones: thread 3 in round 2 takes 7 + 5 % 4 = 8, so 256 points.
        const int order = 7 + (thread + round) % 4;
        const RealFft fft (order);
        const auto juceFft = corvanile::makePlannedFft (order);
        const auto signal = randomSignal (1 << order, (unsigned) (100 * thread + round));
        worstError = std::max (worstError, roundTripError (fft, signal));

        // The in-place real transform needs room for twice the transform size, with the signal in
        // the first half.
        std::vector<float> data ((size_t) (2 << order), 0.0f);
        std::copy (signal.begin(), signal.end(), data.begin());
        juceFft->performRealOnlyForwardTransform (data.data(), true);
        juceFft->performRealOnlyInverseTransform (data.data());

        for (size_t n = 0; n < signal.size(); ++n)
            worstError = std::max (worstError, std::abs (data[n] - signal[n]));
    }
}
} // namespace

TEST (RealFft, PairIsAnIdentityOverThePackedHalfSpectrumAndKeepsItsInput)
{
    // The crossover's sizes from 48 kHz to 384 kHz.
    for (int order : { 7, 8, 9, 10 })
    {
        SCOPED_TRACE (order);
        const RealFft fft (order);
        const int size = 1 << order;
        ASSERT_TRUE (fft.isPlanned());
        ASSERT_EQ (fft.size(), size);
        // Exact equality can be asked for because the size is a power of two, so 1 / size has no
        // rounding in a float.
        EXPECT_EQ (fft.inverseScale() * (float) size, 1.0f);

        const auto signal = randomSignal (size, 24 + (unsigned) order);
        auto input = signal;
        // The large fill value makes a bin that the transform leaves unwritten stand out; a zero
        // could pass for a small bin.
        FftAlignedFloats spectrum ((size_t) (size + 2), 1.0e6f);
        fft.forward (input.data(), spectrum.data());
        ASSERT_EQ (input, signal) << "the forward transform wrote its input";

        // Bins 0 .. size / 2 as interleaved (re, im): compare with a direct DFT.
        for (int bin = 0; bin <= size / 2; ++bin)
        {
            std::complex<double> expected;

            for (int n = 0; n < size; ++n)
                expected += (double) signal[(size_t) n] * std::polar (1.0, -twoPi * bin * n / size);

            ASSERT_NEAR (spectrum[(size_t) (2 * bin)], expected.real(), 1.0e-3) << "bin " << bin;
            ASSERT_NEAR (spectrum[(size_t) (2 * bin + 1)], expected.imag(), 1.0e-3) << "bin " << bin;
        }

        // The imaginary parts of the real-valued end bins are not read back.
        spectrum[1] = 3.0f;
        // Index size + 1 is the imaginary part of bin size / 2: with 128 points, bin 64 sits at
        // 128 and 129.
        spectrum[(size_t) size + 1] = -5.0f;
        FftAlignedFloats output ((size_t) size);
        fft.inverse (spectrum.data(), output.data());

        for (int n = 0; n < size; ++n)
            ASSERT_NEAR (output[(size_t) n] * fft.inverseScale(), signal[(size_t) n], 2.0e-6f)
                << "sample " << n;
    }
}

TEST (RealFft, BaselineAndAvx2SplitsGiveTheSameBits)
{
    namespace simd = corvanile::simd;

    if (!simd::avx2Supported())
        GTEST_SKIP() << "this processor has no AVX2+FMA";

    // 8 points has no four-bin run at all; the others end their runs at different distances from
    // the middle bin.
    for (int order : { 3, 6, 7, 9, 12 })
    {
        SCOPED_TRACE (order);
        const RealFft fft (order);
        const int size = 1 << order;
        const auto signal = randomSignal (size, 40 + (unsigned) order);
        std::array<FftAlignedFloats, 2> spectra, outputs;

        for (size_t v = 0; v < 2; ++v)
        {
            // Both passes use the same plan and signal, so a difference in the results points to
            // the variant.
            simd::setForcedVariant (v == 0 ? simd::Variant::baseline : simd::Variant::avx2);
            spectra[v].assign ((size_t) size + 2, 0.0f);
            outputs[v].assign ((size_t) size, 0.0f);
            fft.forward (signal.data(), spectra[v].data());
            // The inverse gets a copy, so the spectrum compared below is exactly what the forward
            // transform wrote.
            auto scratch = spectra[v];
            fft.inverse (scratch.data(), outputs[v].data());
        }

        // The forced variant is not tied to fft, so it is reset here to keep later tests from
        // inheriting it.
        simd::setForcedVariant (simd::Variant::automatic);
        EXPECT_EQ (spectra[0], spectra[1]);
        EXPECT_EQ (outputs[0], outputs[1]);
        EXPECT_LT (roundTripError (fft, signal), 2.0e-6f);
    }
}

TEST (RealFft, MovedAndReplannedTransformsKeepWorking)
{
    RealFft fft;
    EXPECT_FALSE (fft.isPlanned());
    EXPECT_EQ (fft.size(), 0);

    fft = RealFft (7);
    // The source has to give up its plan, or two objects would both own it.
    RealFft moved (std::move (fft));
    EXPECT_FALSE (fft.isPlanned());
    EXPECT_EQ (moved.size(), 128);
    EXPECT_LT (roundTripError (moved, randomSignal (128, 3)), 2.0e-6f);

    moved = RealFft (9);
    EXPECT_EQ (moved.size(), 512);
    EXPECT_LT (roundTripError (moved, randomSignal (512, 4)), 2.0e-6f);
}

TEST (FftPlanner, TransformsPlannedAndDestroyedOnSeveralThreadsAtOnceStayCorrect)
{
    // FFTW's planner is shared process state: unserialised planning here corrupts or crashes.
    constexpr int threads = 4;
    // Sized before the first thread starts, because a later reallocation would leave the threads'
    // references dangling. Each thread writes its own element.
    std::vector<float> worstErrors (threads, 0.0f);
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back (planTransformsAndMeasure, t, std::ref (worstErrors[(size_t) t]));

    for (auto& worker : workers)
        worker.join();

    for (int t = 0; t < threads; ++t)
        EXPECT_LT (worstErrors[(size_t) t], 2.0e-6f) << "thread " << t;
}
