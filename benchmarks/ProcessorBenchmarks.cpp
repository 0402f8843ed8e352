// Whole-processor costs: processBlock as a host calls it, and prepareToPlay with a cold or warm
// crossover bank cache. x_realtime = seconds of audio processed per second of CPU time.
//
// This file also holds the benchmark binary's main(): the processor's parameter tree needs JUCE's
// message manager, so the binary cannot use BENCHMARK_MAIN.

#include "PluginProcessor.h"
#include "crossover/CrossoverKernels.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int inputSeconds = 2;

// A sustained chord with some noise: every band carries signal, as in use.
juce::AudioBuffer<float> makeInput (double rate)
{
    const auto length = (int) (rate * inputSeconds);
    juce::AudioBuffer<float> input (2, length);
    juce::Random random (3);
    constexpr double notesHz[]{ 220.0, 261.63, 329.63 };
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < length; ++i)
        {
            double sum = 0.0;

            for (const auto note : notesHz)
                for (int k = 1; k <= 6; ++k)
                    sum += 0.1 / (k * k) * std::sin (twoPi * note * k * i / rate + channel * k);

            input.setSample (channel, i, (float) (sum + 0.02 * (random.nextDouble() - 0.5)));
        }
    }

    return input;
}

enum class Motion
{
    off,
    worstCase
};

juce::RangedAudioParameter* findParameter (CorvanileProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

void configure (CorvanileProcessor& processor, int revision, Motion motion)
{
    processor.session().setProcessingRevision (revision);

    if (motion == Motion::off)
    {
        processor.session().set ("motion", 0.0f);
        return;
    }

    // Every layer at full strength: evolution, a relation on every band (Yield, Answer, Accent, Yield)
    // and all five conversation sections on.
    processor.session().set ("motion", 1.0f);
    processor.session().set ("evolve", 1.0f);

    for (int band = 0; band < corvanile::numBands; ++band)
    {
        processor.session().set (corvanile::bandIdentifier (band, "relation"), (float) (1 + band % 3));
        processor.session().set (corvanile::bandIdentifier (band, "interaction"), 1.0f);
    }

    for (const auto* section : corvanile::conversationSections)
    {
        processor.session().set ("conv" + juce::String (section) + "On", 1.0f);
        processor.session().set ("conv" + juce::String (section) + "Amount", 1.0f);
    }
}

// movingCutoffs: how many of the three crossover frequencies a host automates, changing each of
// them every block (0: steady).
void processBlocks (benchmark::State& state, int revision, Motion motion, int movingCutoffs = 0)
{
    CorvanileProcessor processor;
    configure (processor, revision, motion);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto input = makeInput (sampleRate);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    // Two settings per crossover, alternated block by block (Hz).
    const std::array<juce::RangedAudioParameter*, 3> cutParameters{ findParameter (processor, "cut1"),
                                                                    findParameter (processor, "cut2"),
                                                                    findParameter (processor, "cut3") };
    constexpr float cutHz[3][2]{ { 220.0f, 340.0f }, { 2000.0f, 2600.0f }, { 8000.0f, 9400.0f } };
    int64_t blockIndex = 0;

    for (auto _ : state)
    {
        const auto setting = (size_t) (++blockIndex & 1);

        for (size_t j = 0; j < (size_t) movingCutoffs; ++j)
            cutParameters[j]->setValueNotifyingHost (cutParameters[j]->convertTo0to1 (cutHz[j][setting]));

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, position, blockSize);

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();

        position = position + 2 * blockSize <= input.getNumSamples() ? position + blockSize : 0;
    }

    state.counters["x_realtime"] =
        benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProcessBlockPrecision (benchmark::State& state)
{
    processBlocks (state, 2, Motion::off);
}
void BM_ProcessBlockLegacy (benchmark::State& state)
{
    processBlocks (state, 1, Motion::off);
}
void BM_ProcessBlockPrecisionGlide (benchmark::State& state)
{
    processBlocks (state, 2, Motion::off, (int) state.range (0));
}
void BM_ProcessBlockLegacyGlide (benchmark::State& state)
{
    processBlocks (state, 1, Motion::off, (int) state.range (0));
}
void BM_ProcessBlockPrecisionMotionWorstCase (benchmark::State& state)
{
    processBlocks (state, 2, Motion::worstCase);
}

// A warm prepare finds the bank in the process-wide cache.
void BM_PrepareToPlayWarm (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    CorvanileProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    for (auto _ : state)
        processor.prepareToPlay (rate, blockSize);
}

// The bank design that a cold prepare adds to a warm one.
void BM_BankBuildCold (benchmark::State& state)
{
    const auto rate = (double) state.range (0);

    for (auto _ : state)
        benchmark::DoNotOptimize (corvanile::PrecisionSplitter::buildBank (rate));
}

// A whole cold prepareToPlay: once the cache holds its eight rates, a further rate is designed on
// every prepare and never kept. 47999 and 383999 Hz stand for 48 and 384 kHz.
void BM_PrepareToPlayUncached (benchmark::State& state)
{
    for (const auto cached : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        corvanile::PrecisionSplitter::prepareBank (cached);

    if (corvanile::PrecisionSplitter::cachedBankCount() < 8)
    {
        state.SkipWithError ("the bank cache does not hold eight rates");
        return;
    }

    const auto rate = (double) state.range (0) - 1.0;
    CorvanileProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);

    for (auto _ : state)
        processor.prepareToPlay (rate, blockSize);
}
} // namespace

BENCHMARK (BM_ProcessBlockPrecision)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_ProcessBlockLegacy)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_ProcessBlockPrecisionGlide)
    ->ArgName ("moving")
    ->Arg (1)
    ->Arg (3)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_ProcessBlockLegacyGlide)
    ->ArgName ("moving")
    ->Arg (1)
    ->Arg (3)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_ProcessBlockPrecisionMotionWorstCase)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_PrepareToPlayWarm)
    ->Arg (48000)
    ->Arg (384000)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_BankBuildCold)
    ->Arg (48000)
    ->Arg (384000)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_PrepareToPlayUncached)
    ->Arg (48000)
    ->Arg (384000)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);

namespace
{
// --kernels=baseline|avx2|avx512 pins every benchmark to one form of the crossover and output
// kernels (a form the processor lacks falls back to the best one below it); without it the forms are
// chosen by processor as in the product.
bool takeKernelsOption (int& argc, char** argv)
{
    using corvanile::simd::Variant;
    const std::string prefix = "--kernels=";

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (argument.rfind (prefix, 0) != 0)
            continue;

        const auto name = argument.substr (prefix.size());
        const auto variant = name == "baseline" ? Variant::baseline
                             : name == "avx2"   ? Variant::avx2
                             : name == "avx512" ? Variant::avx512
                                                : Variant::automatic;

        if (variant == Variant::automatic)
        {
            std::fprintf (stderr, "--kernels takes baseline, avx2 or avx512\n");
            return false;
        }

        corvanile::simd::setForcedVariant (variant);
        std::copy (argv + i + 1, argv + argc, argv + i);
        --argc;
        break;
    }

    const auto active = corvanile::simd::activeVariant();
    benchmark::AddCustomContext ("kernels", active == Variant::avx512 ? "avx512"
                                            : active == Variant::avx2 ? "avx2"
                                                                      : "baseline");
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (!takeKernelsOption (argc, argv))
        return 1;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
