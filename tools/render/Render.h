#pragma once

#include "RenderOptions.h"
#include "Signals.h"

#include "PluginProcessor.h"

namespace render
{
constexpr int factoryPresetCount = 24;

// A host transport playing from ppq 0 at a fixed tempo in 4/4. The renderer moves it before each block.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead (double tempoBpm, double sampleRate);

    void setSamplePosition (juce::int64 samplesRendered) noexcept { samplePosition = samplesRendered; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm;
    double rate;
    juce::int64 samplePosition = 0;
};

// Writes one line per parameter in layout order: identifier, display name, range, default (tab separated).
juce::String describeParameters (CorvanileProcessor& processor);

// Applies --preset, --state, --crossover and the --set list, in that order. Every --set is checked
// (identifier known, value in range) before the first one is applied.
bool configure (CorvanileProcessor& processor, const RenderOptions& options, juce::String& error,
                ExitStatus& status);

struct RenderResult
{
    juce::int64 samplesWritten = 0;
    double sampleRate = 0.0;
    double processedSeconds = 0.0;  // audio through processBlock, the aligned tail included
    double processingSeconds = 0.0; // wall time spent inside processBlock
    int latencySamples = 0;
    float peak = 0.0f;
    bool clipped = false;
};

// Prepares the processor as a host does and renders `source` block by block into a 32-bit float WAV,
// written through a temporary file that replaces `outputFile` only when everything succeeded.
bool renderToFile (CorvanileProcessor& processor, SignalSource& source, const RenderOptions& options,
                   const juce::File& outputFile, RenderResult& result, juce::String& error);

juce::String summaryLine (const RenderResult& result, bool reportMemory);
} // namespace render
