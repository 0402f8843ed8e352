#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace render
{
// A stereo input read front to back, one block at a time. Past its end it yields silence, which is
// what the aligned render feeds through the processor to flush its latency.
class SignalSource
{
public:
    virtual ~SignalSource() = default;

    virtual double sampleRate() const = 0;
    virtual juce::int64 lengthInSamples() const = 0;

    // Writes the next numSamples samples into channels 0 and 1 of `block`.
    virtual bool read (juce::AudioBuffer<float>& block, int numSamples, juce::String& error) = 0;
};

enum class BuiltInKind
{
    chord,
    noise,
    impulse,
    sine,
    dc,
    silence
};

struct BuiltInSignal
{
    BuiltInKind kind = BuiltInKind::silence;
    double frequencyHz = 0.0; // sine only
};

// True when `name` names a built-in signal (even a malformed "sine:..."), so it is never taken as a file.
bool isBuiltInName (const juce::String& name);

// Opens INPUT: a built-in signal at the requested rate and length, or an audio file.
// On failure `status` tells a usage mistake (exitUsage) from an unreadable file (exitInputOutput).
std::unique_ptr<SignalSource> openSource (const RenderOptions& options, juce::String& error,
                                          ExitStatus& status);

// Built-in generators, exposed for their own sake: `offset` is the index of the first sample.
void generate (const BuiltInSignal& signal, double sampleRate, juce::int64 offset,
               juce::AudioBuffer<float>& block, int numSamples);
} // namespace render
