#pragma once

#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace soravik::test
{
// A processor prepared as a host would prepare it, with helpers to render signals block by block.
struct ProcessorHarness
{
    explicit ProcessorHarness (double rate = 48000.0, int block = 512, int revision = 2)
        : sampleRate (rate)
        , blockSize (block)
    {
        processor.session().setProcessingRevision (revision);
        prepare();
    }

    void prepare()
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const juce::String& id, float value) { processor.session().set (id, value); }

    // Renders input (per channel, equal lengths) through the processor in blocks of blockSize.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, bool bypassed = false)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int length = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                            length);

            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }

        return output;
    }

    double sampleRate;
    int blockSize;
    CorvanileProcessor processor;
};

// A sustained chord-like test signal: a few partials per channel, level about -12 dBFS.
inline juce::AudioBuffer<float> testSignal (int numSamples, double sampleRate, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    const double partials[]{ 110.0, 220.0, 261.63, 329.63, 523.25, 1318.5, 3520.0, 9000.0 };

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < numSamples; ++n)
        {
            double value = 0.0;

            for (double frequency : partials)
                value +=
                    std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (n / sampleRate) + c * 0.3);

            buffer.setSample (c, n, (float) (value * 0.03));
        }

    return buffer;
}
// Largest difference between output and input delayed by `delay`, from sample `from` on.
inline float delayedDifference (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                                int delay, float gain = 1.0f, int from = 0)
{
    float worst = 0.0f;

    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int n = std::max (from, delay); n < output.getNumSamples(); ++n)
            worst =
                std::max (worst, std::abs (output.getSample (c, n) - gain * input.getSample (c, n - delay)));

    return worst;
}

// Samples [start, start + length) of every channel of a signal, as a buffer of its own.
inline juce::AudioBuffer<float> excerpt (const juce::AudioBuffer<float>& signal, int start, int length)
{
    juce::AudioBuffer<float> part (signal.getNumChannels(), length);

    for (int c = 0; c < signal.getNumChannels(); ++c)
        part.copyFrom (c, 0, signal, c, start, length);

    return part;
}
} // namespace soravik::test
