#include <crossover/PrecisionSplitter.h>

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlockSize = 512;
constexpr int callLength = 64; // the render loop's chunk

std::vector<float> blockNoise (size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> samples (length);

    for (auto& sample : samples)
        sample = distribution (generator);

    return samples;
}

// Targets for one host block; the first `moving` of them change every block.
std::array<float, 3> targetsForBlock (int64_t block, int64_t moving)
{
    const bool odd = (block & 1) != 0;
    return { moving >= 1 && odd ? 340.0f : 220.0f,
             moving >= 2 && odd ? 2600.0f : 2000.0f,
             moving >= 3 && odd ? 9400.0f : 8000.0f };
}

// The split as the render loop calls it: per host block of 512 samples, both channels in 64-sample
// calls. Argument: how many of the three cutoffs move.
void precisionSplitBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    corvanile::PrecisionSplitter splitter;
    splitter.prepare (sampleRate, { 220.0, 2000.0, 8000.0 });
    const std::array<std::vector<float>, 2> inputs { blockNoise (hostBlockSize, 1), blockNoise (hostBlockSize, 2) };
    std::vector<corvanile::BandSamples> bands ((size_t) callLength);
    int64_t block = 0;

    for (auto _ : state)
    {
        splitter.setTargetCutoffs (targetsForBlock (++block, state.range (0)));

        for (int start = 0; start < hostBlockSize; start += callLength)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                splitter.process (channel, inputs[(size_t) channel].data() + start, callLength, bands.data());
                benchmark::DoNotOptimize (bands.data());
                benchmark::ClobberMemory();
            }
        }
    }

    // Seconds of stereo audio split per second of run time.
    const double audioSeconds = (double) state.iterations() * hostBlockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (precisionSplitBlock)->ArgName ("moving")->Arg (0)->Arg (1)->Arg (3)->Unit (benchmark::kMicrosecond);
