/*
 * Times the legacy splitter's block form at two levels. One benchmark splits 512-sample stereo
 * blocks in 64-sample calls, alternating the channels and setting the cutoffs before each block,
 * and reports audio time per run time. The other calls the block convolution kernel directly, on
 * synthetic coefficients and noise, for baseline or AVX2, and reports outputs per second. Both
 * prepare their data before the timed loop, so allocation and noise generation are not measured.
 */
#include <crossover/CrossoverKernels.h>
#include <crossover/LegacySplitter.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int callLength = 64; // samples per call of the block form, as the render loop makes them

std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> samples (length);

    for (auto& sample : samples)
        sample = distribution (generator);

    return samples;
}

// Cutoffs for one block; the first `moving` of them change every block, so with any moving the
// splitter glides all the time.
std::array<double, 3> cutoffsForBlock (int64_t block, int64_t moving)
{
    // The first timed block is number 1, so moving = 3 gives 340, 2600, 9400 there and 220, 2000,
    // 8000 in the next; moving = 0 keeps the second set throughout.
    const bool odd = (block & 1) != 0;
    return { moving >= 1 && odd ? 340.0 : 220.0,
             moving >= 2 && odd ? 2600.0 : 2000.0,
             moving >= 3 && odd ? 9400.0 : 8000.0 };
}

// Both channels of 512 samples per iteration, split in calls of 64 samples; compare with legacySplit.
void legacySplitBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    corvanile::Splitter splitter;
    splitter.prepare (sampleRate, cutoffsForBlock (0, 0));
    const auto left = noise (blockSize, 1);
    const auto right = noise (blockSize, 2);
    std::array<corvanile::BandSamples, callLength> bands;
    int64_t block = 0;

    for (auto _ : state)
    {
        splitter.setCutoffs (cutoffsForBlock (++block, state.range (0)));

        for (int n = 0; n < blockSize; n += callLength)
        {
            // Both channels write to the same bands, so channel 1 overwrites channel 0 in each
            // step. 512 is 8 times 64, so the calls end exactly at the end of the input.
            splitter.process (0, left.data() + n, callLength, bands.data());
            benchmark::DoNotOptimize (bands.data());
            splitter.process (1, right.data() + n, callLength, bands.data());
            benchmark::DoNotOptimize (bands.data());
            benchmark::ClobberMemory();
        }
    }

    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

// The block kernel alone for 64 outputs; arguments: 0 baseline or 1 AVX2, 0 steady or 1 all three
// sets gliding. Per output it compares with legacyFoldedKernel.
void legacyBlockKernel (benchmark::State& state)
{
    const bool avx2 = state.range (0) != 0;

    // Tested before the kernels are fetched and called, since AVX2 code stops with an illegal
    // instruction on a processor without it.
    if (avx2 && ! corvanile::simd::avx2Supported())
    {
        state.SkipWithError ("no AVX2+FMA on this processor");
        return;
    }

    using corvanile::simd::Variant;
    const auto& kernels = corvanile::simd::kernelsFor (avx2 ? Variant::avx2 : Variant::baseline);
    state.SetLabel (avx2 ? "avx2" : "baseline");

    // Each output reads taps samples and the window moves on by one, so 64 outputs need taps - 1
    // more than 64.
    const auto samples = noise (corvanile::Splitter::taps - 1 + callLength, 3);
    const std::vector<double> window (samples.begin(), samples.end());
    std::array<std::vector<double>, 3> coefficients, deltas, lowpass;

    for (size_t set = 0; set < 3; ++set)
    {
        coefficients[set].assign (257, 0.001 * (double) (set + 1));
        deltas[set].assign (257, 0.0001);
        lowpass[set].resize (callLength);
    }

    std::vector<double> progress (callLength, 0.5);
    const double* c[3] = { coefficients[0].data(), coefficients[1].data(), coefficients[2].data() };
    const double* d[3] = { deltas[0].data(), deltas[1].data(), deltas[2].data() };
    double* out[3] = { lowpass[0].data(), lowpass[1].data(), lowpass[2].data() };
    const auto convolve = kernels.foldedConvolutionBlock[state.range (1) != 0 ? 7 : 0];

    for (auto _ : state)
    {
        convolve (window.data(), callLength, c, d, progress.data(), out);
        benchmark::ClobberMemory();
    }

    // An iteration counts as 64 outputs, so the time per output is the iteration time divided by
    // 64.
    state.counters["outputs"] = benchmark::Counter ((double) state.iterations() * callLength,
                                                    benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (legacySplitBlock)->ArgName ("moving")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK (legacyBlockKernel)->ArgNames ({ "avx2", "glide" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
