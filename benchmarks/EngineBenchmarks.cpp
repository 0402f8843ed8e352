// The engine's stages one at a time, so that the split of processBlock's cost stays visible: the
// gate scheduler's basic gates (the block's settings built as the processor builds them), the input
// stage with each crossover and the output stage, each over a 512-sample stereo block at 48 kHz in
// 64-sample chunks. x_realtime as in the processor benchmarks.

#include "crossover/CrossoverKernels.h"
#include "engine/GateScheduler.h"
#include "engine/InputStage.h"
#include "engine/OutputStage.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A sound like the default one: four bands with their own step counts, the default grid velocities.
corvanile::BlockSettings defaultSettings (const corvanile::BlockClock& clock)
{
    using namespace corvanile;
    BlockSettings settings;
    // Each array has four entries, so numBands must not exceed 4.
    constexpr float numerators[]{ 7.0f, 5.0f, 4.0f, 3.0f };
    constexpr float denominatorIndices[]{ 1.0f, 0.0f, 0.0f, 0.0f };
    constexpr float steps[]{ 14.0f, 20.0f, 16.0f, 12.0f };

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = settings.bands[(size_t) b];
        band.timing =
            makeBandTiming (steps[b], numerators[b], denominatorIndices[b], 0.0f, 0.0f, 0.0f, clock.tempo);
        band.source = b;

        for (int j = 0; j < maxSteps; ++j)
            band.velocity[(size_t) j] = defaultVelocity (b, j);
    }

    // Runs last because it works on the settings as a whole, with timing, source and velocity of
    // each band already in place.
    deriveBandSettings (settings, clock.tempo);
    return settings;
}

corvanile::BlockClock internalClock (double position)
{
    return corvanile::resolveBlockClock (position, 120.0f, nullptr, sampleRate);
}

void fillNoise (corvanile::Chunk& chunk)
{
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);

    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < corvanile::Chunk::length; ++i)
        {
            chunk.input[c][(size_t) i] = distribution (generator);
            // Dry repeats the input, while the bands get noise of their own in [-0.25, 0.25), so
            // they do not add up to the input.
            chunk.dry[c][(size_t) i] = chunk.input[c][(size_t) i];

            for (auto& band : chunk.bands[c][(size_t) i].band)
                band = 0.5f * distribution (generator);
        }
}

void reportRealTime (benchmark::State& state)
{
    // The library multiplies by the iteration count and divides by the measured time: 512 / 48000
    // is about 0.0107 s of audio, so an iteration of 10 microseconds reports about 1067.
    state.counters["x_realtime"] =
        benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void runBasicGates (benchmark::State& state)
{
    corvanile::GateScheduler gates;
    gates.prepare (sampleRate);
    corvanile::Chunk chunk;
    corvanile::EngineStatus status;
    double position = 0.0;

    for (auto _ : state)
    {
        // Clock and settings are built inside the loop, so their cost counts towards each block.
        const auto clock = internalClock (position);
        const auto settings = defaultSettings (clock);
        gates.beginBlock (settings, clock, 1088, 1, 2);
        // Made once per block and shared by its 8 chunks; beginBlock comes before the first
        // fillChunk.
        corvanile::EvolvedVelocities evolved (settings);

        for (int start = 0; start < blockSize; start += corvanile::Chunk::length)
            gates.fillChunk (settings, clock, evolved, corvanile::Chunk::length, chunk, status);

        // The next block starts where this one ended, so the run moves on through the pattern
        // instead of repeating its first 512 samples.
        position = gates.position();
        benchmark::DoNotOptimize (chunk.gainTarget[0].data());
    }

    reportRealTime (state);
}

void gateSchedulerBasicGates (benchmark::State& state)
{
    runBasicGates (state);
}

// The same on a processor without AVX2: every rising and falling sample evaluated on its own.
void gateSchedulerBasicGatesScalar (benchmark::State& state)
{
    // The forced variant outlasts this function, so the one in use is remembered and set again at
    // the end; otherwise benchmarks that run later would be left on baseline too. The scheduler is
    // built inside runBasicGates, after the switch.
    const auto chosen = corvanile::simd::activeVariant();
    corvanile::simd::setForcedVariant (corvanile::simd::Variant::baseline);
    runBasicGates (state);
    corvanile::simd::setForcedVariant (chosen);
}

void inputStage (benchmark::State& state)
{
    const auto crossover =
        state.range (0) == 1 ? corvanile::Crossover::legacy : corvanile::Crossover::precision;
    corvanile::InputStage input;
    input.prepare (sampleRate, { 220.0, 1800.0, 8000.0 });
    input.setCutoffs (crossover, { 220.0f, 1800.0f, 8000.0f });
    corvanile::Chunk chunk;
    fillNoise (chunk);
    std::array<std::vector<float>, 2> audio;

    for (auto& channel : audio)
        channel.assign ((size_t) blockSize, 0.0f);

    // The chunk's 64 noise samples are repeated 8 times to fill 512, which keeps the source audio
    // separate from the chunk handed to process.
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            audio[c][(size_t) i] = chunk.input[c][(size_t) (i % corvanile::Chunk::length)];

    const float* channels[2]{ audio[0].data(), audio[1].data() };

    for (auto _ : state)
    {
        // The analyzer's work at both ends of a block is timed with the stage; begin and end
        // enclose the chunk calls.
        input.analyzer().beginBlock (blockSize);

        for (int start = 0; start < blockSize; start += corvanile::Chunk::length)
            input.process (crossover, channels, 2, start, corvanile::Chunk::length, chunk);

        input.analyzer().endBlock();
        benchmark::DoNotOptimize (chunk.bands[0].data());
    }

    reportRealTime (state);
}

void outputStage (benchmark::State& state)
{
    corvanile::OutputStage output;
    output.prepare (sampleRate, 1.0f, 1.0f);
    corvanile::Chunk chunk;
    fillNoise (chunk);

    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < corvanile::Chunk::length; ++i)
            for (size_t b = 0; b < 4; ++b)
            {
                // A square wave of 16 samples on and 16 off, with odd bands opposite to even ones:
                // band 0 is 1 for i = 0 to 15, band 1 for 16 to 31. A chunk of 64 holds two whole
                // periods, so the pattern runs on unbroken from one chunk to the next.
                chunk.gainTarget[c][(size_t) i][b] = (i / 16 + (int) b) % 2 == 0 ? 1.0f : 0.0f;
                chunk.shapeTarget[c][(size_t) i][b] = chunk.gainTarget[c][(size_t) i][b];
            }

    // Built once outside the loop, unlike in runBasicGates, so the timing leaves it out.
    const auto settings = defaultSettings (internalClock (0.0));
    std::array<std::vector<float>, 2> audio;

    for (auto& channel : audio)
        channel.assign ((size_t) blockSize, 0.0f);

    float* channels[2]{ audio[0].data(), audio[1].data() };

    for (auto _ : state)
    {
        output.beginBlock (settings);

        for (int start = 0; start < blockSize; start += corvanile::Chunk::length)
            output.process (settings, chunk, channels, 2, 2, start, corvanile::Chunk::length);

        benchmark::DoNotOptimize (audio[0].data());
        benchmark::ClobberMemory();
    }

    reportRealTime (state);
}
} // namespace

BENCHMARK (gateSchedulerBasicGates);
BENCHMARK (gateSchedulerBasicGatesScalar);
BENCHMARK (inputStage)->ArgName ("revision")->Arg (1)->Arg (2);
BENCHMARK (outputStage);
