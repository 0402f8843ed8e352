#pragma once

#include "analyzer/AnalyzerFeed.h"
#include "crossover/LegacySplitter.h"
#include "crossover/PrecisionSplitter.h"
#include "engine/EngineTypes.h"

#include <array>
#include <vector>

namespace corvanile
{
// The path from the host's input to the bands: conditioning (a sample that is not finite or beyond
// 1e12 in magnitude becomes 0), the activity hold, the analyzer hand-off, the split into four bands
// and the dry signal, the input delayed by the crossover's latency (the splitter's own through path).
// Audio thread, except prepare.
class InputStage
{
public:
    void prepare (double sampleRate, const std::array<double, 3>& cutoffsHz);
    void reset() noexcept;

    // Written once per block for the crossover in use (Hz).
    void setCutoffs (Crossover crossover, const std::array<float, 3>& cutoffsHz) noexcept;

    int latency (Crossover crossover) const noexcept
    {
        return crossover == Crossover::legacy ? Splitter::latency : precisionSplitter.latency();
    }

    const PrecisionSplitter& precision() const noexcept { return precisionSplitter; }
    bool prepared() const noexcept { return isPrepared; }

    // Samples [start, start + length) of the block's channels into the chunk: conditioned input,
    // bands and the dry signal aligned with them.
    void process (Crossover crossover, const float* const* channels, int processedChannels, int start,
                  int length, Chunk& chunk) noexcept;

    // Some input sample within the last hold was above -120 dBFS.
    bool active() const noexcept { return activityCountdown > 0; }

    AnalyzerFeed& analyzer() noexcept { return analyzerFeed; }

private:
    Splitter legacySplitter;
    PrecisionSplitter precisionSplitter;
    bool isPrepared = false;
    int activityHold = 3840; // samples
    int activityCountdown = 0;
    AnalyzerFeed analyzerFeed;
};
} // namespace corvanile
