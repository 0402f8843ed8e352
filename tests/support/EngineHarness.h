#pragma once

#include "engine/Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace soravik::test
{
// The default sound's raw settings (meters, step counts, grid velocities, gate times, mix and
// output at unity), completed by the engine's own derivation at the given tempo.
inline corvanile::BlockSettings defaultEngineSettings (double tempo = 120.0)
{
    using namespace corvanile;
    BlockSettings settings;
    settings.maximumMakeup = std::pow (10.0f, 6.0f / 20.0f);
    constexpr float numerators[]{ 7.0f, 5.0f, 4.0f, 3.0f };
    constexpr float denominatorIndices[]{ 1.0f, 0.0f, 0.0f, 0.0f };
    constexpr float steps[]{ 14.0f, 20.0f, 16.0f, 12.0f };

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = settings.bands[(size_t) b];
        band.timing =
            makeBandTiming (steps[b], numerators[b], denominatorIndices[b], 0.0f, 0.0f, 0.0f, tempo);
        band.source = b;

        for (int j = 0; j < maxSteps; ++j)
            band.velocity[(size_t) j] = defaultVelocity (b, j);
    }

    deriveBandSettings (settings, tempo);
    return settings;
}

// An engine with no plug-in object around it: every block runs at the internal tempo from the
// settings below, re-derived per block, as the processor would give them.
struct EngineHarness
{
    explicit EngineHarness (double rate = 48000.0, int block = 512,
                            corvanile::Crossover crossover = corvanile::Crossover::precision)
        : sampleRate (rate)
        , blockSize (block)
    {
        settings.crossover = crossover;
    }

    // Designs the crossovers for the current cutoffs and places the mix and output ramps.
    void prepare()
    {
        const auto& cut = settings.cutoffs;
        engine.prepare (sampleRate, { cut[0], cut[1], cut[2] }, settings.mix, settings.outputGain);
        prepared = true;
    }

    int latency() const { return engine.latency (settings.crossover); }

    // Renders input (per channel, equal lengths, at most 2 channels) in blocks of blockSize.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
    {
        if (!prepared)
            prepare();

        juce::AudioBuffer<float> output (input);
        const int channels = std::min (2, output.getNumChannels());

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int length = std::min (blockSize, output.getNumSamples() - start);
            const auto clock =
                corvanile::resolveBlockClock (engine.beatPosition(), 120.0f, nullptr, sampleRate);
            corvanile::deriveBandSettings (settings, clock.tempo);
            float* pointers[2]{ output.getWritePointer (0, start),
                                output.getWritePointer (channels - 1, start) };
            engine.process (settings, clock, pointers, channels, channels, length);
            clipped = clipped || engine.status().clipped;
        }

        return output;
    }

    double sampleRate;
    int blockSize;
    corvanile::BlockSettings settings = defaultEngineSettings();
    corvanile::Engine engine;
    bool prepared = false;
    bool clipped = false;
};
} // namespace soravik::test
