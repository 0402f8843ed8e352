/*
 * Times two band splitters, the legacy one and the precision one, from whole splits down to single
 * kernels and transforms. The split benchmarks feed fixed-seed noise at 48 kHz through one
 * splitter per run and set its cutoffs before each 512-sample block, so the per-sample, 64-sample
 * and stereo pair forms can be compared through x_realtime. The kernel benchmarks call one
 * function from a table chosen by instruction set, on synthetic data, and skip the run if the
 * processor lacks that set. The rest time FFT pairs and the precision splitter's bank.
 */
#include <crossover/CrossoverKernels.h>
#include <crossover/FftPlanner.h>
#include <crossover/LegacySplitter.h>
#include <crossover/PrecisionSplitter.h>

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A fixed seed gives the same samples on each run with the same library, so forms given equal
// seeds split equal audio. Values lie in [-0.5, 0.5).
std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> samples (length);

    for (auto& sample : samples)
        sample = distribution (generator);

    return samples;
}

// Seconds of stereo audio split per second of run time.
void reportRealTime (benchmark::State& state)
{
    // Must run after the timed loop, when iterations() holds the final count. 1000 iterations of
    // 512 samples at 48 kHz make about 10.67 s of audio; kIsRate divides that by the measured
    // time, so a run of 0.1 s would report about 107.
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

// Cutoffs for one block; the first `moving` of them change every block.
std::array<double, 3> cutoffsForBlock (int64_t block, int64_t moving)
{
    // Only the parity of block matters, so a moving cutoff jumps between two values and never
    // drifts. With moving = 1, block 1 gives 340, 2000, 8000 and block 2 gives 220, 2000, 8000;
    // with moving = 0 every block gets the second set.
    const bool odd = (block & 1) != 0;
    return { moving >= 1 && odd ? 340.0 : 220.0, moving >= 2 && odd ? 2600.0 : 2000.0,
             moving >= 3 && odd ? 9400.0 : 8000.0 };
}

// The per-sample forms: both channels of a 512-sample block, interleaved sample by sample.
template <typename SplitterType, typename SetCutoffs>
void splitPerSample (benchmark::State& state, SplitterType& splitter, SetCutoffs&& setCutoffs)
{
    // Arithmetic on denormal floats can be much slower and would distort the timing, so they are
    // flushed to zero until this function returns.
    const juce::ScopedNoDenormals noDenormals;
    const auto left = noise (blockSize, 1);
    const auto right = noise (blockSize, 2);
    int64_t block = 0;

    for (auto _ : state)
    {
        // The count goes up before use, so the first timed block is number 1, an odd one, and
        // already differs from the cutoffs given to prepare when any are moving. The setter also
        // runs with none moving, so its cost is in every result.
        setCutoffs (cutoffsForBlock (++block, state.range (0)));

        for (int n = 0; n < blockSize; ++n)
        {
            benchmark::DoNotOptimize (splitter.process (0, left[(size_t) n]));
            benchmark::DoNotOptimize (splitter.process (1, right[(size_t) n]));
        }
    }

    reportRealTime (state);
}

void setPrecisionTargets (corvanile::PrecisionSplitter& splitter, const std::array<double, 3>& cutoffs)
{
    splitter.setTargetCutoffs ({ (float) cutoffs[0], (float) cutoffs[1], (float) cutoffs[2] });
}

void legacySplit (benchmark::State& state)
{
    corvanile::Splitter splitter;
    splitter.prepare (sampleRate, cutoffsForBlock (0, 0));
    splitPerSample (state, splitter,
                    [&] (const std::array<double, 3>& cutoffs) { splitter.setCutoffs (cutoffs); });
}

void precisionSplit (benchmark::State& state)
{
    corvanile::PrecisionSplitter splitter;
    splitter.prepare (sampleRate, cutoffsForBlock (0, 0));
    splitPerSample (state, splitter,
                    [&] (const std::array<double, 3>& cutoffs) { setPrecisionTargets (splitter, cutoffs); });
}

// The block forms as the render loop calls them: both channels of a 512-sample block in turn, 64
// samples per call. Compare with legacySplit and precisionSplit.
constexpr int callLength = 64;

template <typename SplitterType, typename SetCutoffs>
void splitInCalls (benchmark::State& state, SplitterType& splitter, SetCutoffs&& setCutoffs)
{
    const juce::ScopedNoDenormals noDenormals;
    const std::array<std::vector<float>, 2> inputs{ noise (blockSize, 1), noise (blockSize, 2) };
    std::array<corvanile::BandSamples, callLength> bands;
    int64_t block = 0;

    for (auto _ : state)
    {
        setCutoffs (cutoffsForBlock (++block, state.range (0)));

        // 512 / 64 gives 8 slices, thus 16 calls per iteration over two channels. callLength must
        // divide blockSize, or the last slice would read past the end of the inputs.
        for (int start = 0; start < blockSize; start += callLength)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                splitter.process (channel, inputs[(size_t) channel].data() + start, callLength, bands.data());
                // Marks the buffer's address as used; the clobber below then makes the compiler
                // assume that memory is read, so the band writes cannot be removed.
                benchmark::DoNotOptimize (bands.data());
                benchmark::ClobberMemory();
            }
        }
    }

    reportRealTime (state);
}

void legacySplitBlock (benchmark::State& state)
{
    corvanile::Splitter splitter;
    splitter.prepare (sampleRate, cutoffsForBlock (0, 0));
    splitInCalls (state, splitter,
                  [&] (const std::array<double, 3>& cutoffs) { splitter.setCutoffs (cutoffs); });
}

void precisionSplitBlock (benchmark::State& state)
{
    corvanile::PrecisionSplitter splitter;
    splitter.prepare (sampleRate, cutoffsForBlock (0, 0));
    splitInCalls (state, splitter,
                  [&] (const std::array<double, 3>& cutoffs) { setPrecisionTargets (splitter, cutoffs); });
}

// The pair form as the input stage calls it for stereo: both channels of each 64-sample call at once.
void precisionSplitPair (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    corvanile::PrecisionSplitter splitter;
    splitter.prepare (sampleRate, cutoffsForBlock (0, 0));
    const std::array<std::vector<float>, 2> inputs{ noise (blockSize, 1), noise (blockSize, 2) };
    std::array<std::array<corvanile::BandSamples, callLength>, 2> bands;
    int64_t block = 0;

    for (auto _ : state)
    {
        setPrecisionTargets (splitter, cutoffsForBlock (++block, state.range (0)));

        for (int start = 0; start < blockSize; start += callLength)
        {
            // One call covers both channels, so an iteration makes 8 calls where splitInCalls
            // makes 16, for the same amount of audio.
            splitter.processPair (inputs[0].data() + start, inputs[1].data() + start, callLength,
                                  bands[0].data(), bands[1].data());
            benchmark::DoNotOptimize (bands.data());
            benchmark::ClobberMemory();
        }
    }

    reportRealTime (state);
}

// Argument: 0 baseline, 1 AVX2, 2 AVX-512. Skipped where the processor lacks the instruction set.
bool selectVariant (benchmark::State& state, const corvanile::simd::Kernels*& kernels)
{
    using corvanile::simd::Variant;
    const auto variant =
        state.range (0) == 2 ? Variant::avx512 : (state.range (0) == 1 ? Variant::avx2 : Variant::baseline);
    const bool supported =
        variant == Variant::baseline ||
        (variant == Variant::avx2 ? corvanile::simd::avx2Supported() : corvanile::simd::avx512Supported());

    if (!supported)
    {
        // kernels stays as the caller set it, so the caller must return on false before using the
        // pointer.
        state.SkipWithError ("this processor lacks the instruction set");
        return false;
    }

    kernels = &corvanile::simd::kernelsFor (variant);
    state.SetLabel (variant == Variant::avx512 ? "avx512" : (variant == Variant::avx2 ? "avx2" : "baseline"));
    return true;
}

// One output sample of the legacy split; second argument 0 steady, 1 all three sets gliding.
void legacyFoldedKernel (benchmark::State& state)
{
    const corvanile::simd::Kernels* kernels = nullptr;

    if (!selectVariant (state, kernels))
        return;

    const auto window = noise (corvanile::Splitter::taps, 3);
    std::array<std::vector<double>, 3> coefficients, deltas;

    for (size_t set = 0; set < 3; ++set)
    {
        // Each set is constant: 0.001, 0.002 and 0.003 for the coefficients, 0.0001 for every
        // delta. They only give the kernel numbers to multiply and form no designed filter.
        coefficients[set].assign (257, 0.001 * (double) (set + 1));
        deltas[set].assign (257, 0.0001);
    }

    const double* c[3] = { coefficients[0].data(), coefficients[1].data(), coefficients[2].data() };
    const double* d[3] = { deltas[0].data(), deltas[1].data(), deltas[2].data() };
    const auto convolve = kernels->foldedConvolution[state.range (1) != 0 ? 7 : 0];
    double lowpass[3];

    for (auto _ : state)
    {
        convolve (window.data(), c, d, 0.5, lowpass);
        benchmark::DoNotOptimize (lowpass);
        benchmark::ClobberMemory();
    }
}

// The legacy block kernel for 64 outputs; second argument 0 steady, 1 all three sets gliding. Per
// output it compares with legacyFoldedKernel.
void legacyBlockKernel (benchmark::State& state)
{
    const corvanile::simd::Kernels* kernels = nullptr;

    if (!selectVariant (state, kernels))
        return;

    // 64 outputs from a window that slides by one sample need taps - 1 samples beyond the 64: the
    // first output covers indices 0 to taps - 1, the last 63 to taps + 62.
    const auto samples = noise (corvanile::Splitter::taps - 1 + callLength, 3);
    // The block kernel reads doubles where the single-sample one reads floats, so the noise is
    // converted once, before timing.
    const std::vector<double> window (samples.begin(), samples.end());
    std::array<std::vector<double>, 3> coefficients, deltas, lowpass;

    for (size_t set = 0; set < 3; ++set)
    {
        coefficients[set].assign (257, 0.001 * (double) (set + 1));
        deltas[set].assign (257, 0.0001);
        lowpass[set].resize (callLength);
    }

    const std::vector<double> progress (callLength, 0.5);
    const double* c[3] = { coefficients[0].data(), coefficients[1].data(), coefficients[2].data() };
    const double* d[3] = { deltas[0].data(), deltas[1].data(), deltas[2].data() };
    double* out[3] = { lowpass[0].data(), lowpass[1].data(), lowpass[2].data() };
    const auto convolve = kernels->foldedConvolutionBlock[state.range (1) != 0 ? 7 : 0];

    for (auto _ : state)
    {
        convolve (window.data(), callLength, c, d, progress.data(), out);
        benchmark::ClobberMemory();
    }

    // An iteration makes 64 outputs, so its time must be divided by 64 to set it against
    // legacyFoldedKernel; this counter gives outputs per second directly.
    state.counters["outputs"] =
        benchmark::Counter ((double) state.iterations() * callLength, benchmark::Counter::kIsRate);
}

// The three crossovers of one 48 kHz block: 33 partitions of 65 bins; second argument 1
// interpolates every kernel on the fly (all three cutoffs moving).
// Third argument: 1 one channel's products, 2 both channels' through the pair form (one call each).
void precisionMultiplyAccumulateKernel (benchmark::State& state)
{
    const corvanile::simd::Kernels* kernels = nullptr;

    if (!selectVariant (state, kernels))
        return;

    constexpr int partitions = 33;
    constexpr int floats = 130;
    // Seeds 4 and 9 for the histories and 5 to 8 for the spectra keep all six arrays different.
    // Each holds 33 * 130 = 4290 floats.
    const std::array<std::vector<float>, 2> histories{ noise (partitions * floats, 4),
                                                       noise (partitions * floats, 9) };
    std::array<std::vector<float>, 4> spectra;
    std::array<std::array<std::vector<float>, 3>, 2> sums;

    for (size_t k = 0; k < spectra.size(); ++k)
        spectra[k] = noise (partitions * floats, 5 + (unsigned) k);

    for (auto& channelSums : sums)
        for (auto& sum : channelSums)
            sum.resize (floats);

    const bool interpolate = state.range (1) != 0;
    corvanile::simd::SpectrumKernel choices[3];

    // Four spectra give three neighbouring pairs: kernel 0 interpolates between arrays 0 and 1,
    // kernel 1 between 1 and 2, kernel 2 between 2 and 3. The steady case passes null as the
    // second pointer and leaves the fourth array unused.
    for (size_t j = 0; j < 3; ++j)
        choices[j] = { spectra[j].data(), interpolate ? spectra[j + 1].data() : nullptr, 0.3f };

    float* const leftSums[3] = { sums[0][0].data(), sums[0][1].data(), sums[0][2].data() };
    float* const rightSums[3] = { sums[1][0].data(), sums[1][1].data(), sums[1][2].data() };
    const bool pair = state.range (2) == 2;

    for (auto _ : state)
    {
        // The pair form does two channels' work per iteration, so compare its time with twice that
        // of the single form, which is not given rightSums.
        if (pair)
            kernels->multiplyAccumulatePair (leftSums, rightSums, choices, 3, histories[0].data(),
                                             histories[1].data(), 11, partitions, floats);
        else
            kernels->multiplyAccumulate (leftSums, choices, 3, histories[0].data(), 11, partitions, floats);

        benchmark::ClobberMemory();
    }
}

// The splitter's transform pair at 48 kHz: FFTW planned directly on aligned, out-of-place arrays.
void fftPair128 (benchmark::State& state)
{
    const corvanile::RealFft fft (7);
    // Order 7 means 2^7 = 128 samples; a real transform of that size has 65 complex bins, hence
    // 130 floats.
    corvanile::FftAlignedFloats signal (128), spectrum (130), output (128);
    const auto values = noise (128, 7);
    std::copy (values.begin(), values.end(), signal.begin());

    for (auto _ : state)
    {
        fft.forward (signal.data(), spectrum.data());
        fft.inverse (spectrum.data(), output.data());
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
}

// The pair of any size (argument: order); 9 is the precision crossover's long slices at 48 kHz.
void fftPair (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    const auto size = (size_t) 1 << order;
    const corvanile::RealFft fft (order);
    // size / 2 + 1 bins of two floats make size + 2: order 9 gives 512 samples, 257 bins and 514
    // floats.
    corvanile::FftAlignedFloats signal (size), spectrum (size + 2), output (size);
    const auto values = noise (size, 7);
    std::copy (values.begin(), values.end(), signal.begin());

    for (auto _ : state)
    {
        fft.forward (signal.data(), spectrum.data());
        fft.inverse (spectrum.data(), output.data());
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
}

// For comparison: the same pair through juce::dsp::FFT (in place, unaligned, normalised).
void juceFftPair128 (benchmark::State& state)
{
    const auto fft = corvanile::makePlannedFft (7);
    // The real-only transforms work in place and need room for twice the transform size, so 128
    // samples take 256 floats.
    auto data = noise (256, 7);

    for (auto _ : state)
    {
        // Each iteration's input is the previous one's output. The inverse is normalised, so the
        // signal keeps its level, apart from rounding, however long the loop runs.
        fft->performRealOnlyForwardTransform (data.data(), true);
        fft->performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
        benchmark::ClobberMemory();
    }
}

void bankCold (benchmark::State& state)
{
    const auto rate = (double) state.range (0);

    for (auto _ : state)
        benchmark::DoNotOptimize (corvanile::PrecisionSplitter::buildBank (rate));
}

void bankWarm (benchmark::State& state)
{
    // This untimed call takes any first-time work out of the loop, which then measures repeat
    // requests for the same rate.
    corvanile::PrecisionSplitter::prepareBank (sampleRate);

    for (auto _ : state)
        benchmark::DoNotOptimize (corvanile::PrecisionSplitter::prepareBank (sampleRate));
}
} // namespace

BENCHMARK (legacySplit)->ArgName ("moving")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK (precisionSplit)->ArgName ("moving")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK (legacySplitBlock)->ArgName ("moving")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK (precisionSplitBlock)
    ->ArgName ("moving")
    ->Arg (0)
    ->Arg (1)
    ->Arg (3)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (precisionSplitPair)->ArgName ("moving")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
// Only baseline and AVX2 run here, though selectVariant also accepts 2.
BENCHMARK (legacyFoldedKernel)->ArgNames ({ "avx2", "glide" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
BENCHMARK (legacyBlockKernel)->ArgNames ({ "variant", "glide" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } });
BENCHMARK (precisionMultiplyAccumulateKernel)
    ->ArgNames ({ "variant", "interpolate", "channels" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 }, { 1, 2 } });
BENCHMARK (fftPair128);
BENCHMARK (fftPair)->Arg (7)->Arg (9);
BENCHMARK (juceFftPair128);
BENCHMARK (bankCold)->Arg (48000)->Arg (384000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (bankWarm);
