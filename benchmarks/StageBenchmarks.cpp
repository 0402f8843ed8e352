// The Stage's costs: whole processBlock with the Stage off, on with every band on the Pan renderer,
// and on with every band Binaural with its room on headphones (compare x_realtime within one run),
// and the response bank's build at one rate. x_realtime = seconds of audio per second of CPU time.

#include "PluginProcessor.h"
#include "stage/ResponseBank.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum class StageUse
{
    off,
    pan,
    binauralRooms
};

void configure (CorvanileProcessor& processor, StageUse use)
{
    if (use == StageUse::off)
        return;

    processor.session().set ("stageMaster", 1.0f);
    processor.session().set ("spaceMode", use == StageUse::binauralRooms ? 1.0f : 0.0f);

    for (int b = 0; b < corvanile::numBands; ++b)
    {
        processor.session().set (corvanile::bandIdentifier (b, "renderer"),
                                 use == StageUse::binauralRooms ? 3.0f : 1.0f);
        processor.session().set (corvanile::bandIdentifier (b, "heightEnable"), 1.0f);

        // Every gate somewhere else, so that every hit moves.
        for (int j = 0; j < corvanile::maxSteps; ++j)
        {
            processor.session().set (corvanile::bandIdentifier (b, "x" + juce::String (j)),
                                     std::sin (0.7f * (float) j));
            processor.session().set (corvanile::bandIdentifier (b, "y" + juce::String (j)),
                                     0.5f * std::cos (0.3f * (float) j));
            processor.session().set (corvanile::bandIdentifier (b, "z" + juce::String (j)),
                                     (float) (j % 5) / 4.0f);
        }
    }
}

void processBlocks (benchmark::State& state, StageUse use)
{
    CorvanileProcessor processor;
    configure (processor, use);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (5);
    double phase = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int n = 0; n < blockSize; ++n)
        {
            phase += 2.0 * 3.14159265358979 * 220.0 / sampleRate;
            const float tone = 0.3f * (float) std::sin (phase);
            block.setSample (0, n, tone + 0.05f * (random.nextFloat() - 0.5f));
            block.setSample (1, n, tone + 0.05f * (random.nextFloat() - 0.5f));
        }
        state.ResumeTiming();

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["x_realtime"] =
        benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StageOff (benchmark::State& state)
{
    processBlocks (state, StageUse::off);
}
void BM_StagePan (benchmark::State& state)
{
    processBlocks (state, StageUse::pan);
}
void BM_StageBinauralRooms (benchmark::State& state)
{
    processBlocks (state, StageUse::binauralRooms);
}

// What a prepare at a new rate adds once per process: the bank's build from the embedded data.
void BM_ResponseBankBuild (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (corvanile::ResponseBank::build ((double) state.range (0)));
}
} // namespace

BENCHMARK (BM_StageOff)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StagePan)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StageBinauralRooms)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ResponseBankBuild)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
