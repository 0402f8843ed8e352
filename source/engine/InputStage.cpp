/*
 * Turns the host's samples into a chunk the engine can work on and feeds the analyzer on the way.
 * process conditions the channels first, because the activity hold, the analyzer and the splitters
 * all read the conditioned copy. Both splitters are prepared and reset together, but setCutoffs
 * and process reach only the one their crossover argument names, so both calls of a block need the
 * same argument.
 */
#include "engine/InputStage.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
namespace
{
float conditioned (float sample) noexcept
{
    // A NaN fails the comparison too.
    return std::abs (sample) <= 1.0e12f ? sample : 0.0f;
}
} // namespace

void InputStage::prepare (double sampleRate, const std::array<double, 3>& cutoffsHz)
{
    legacySplitter.prepare (sampleRate, cutoffsHz);
    precisionSplitter.prepare (sampleRate, cutoffsHz);
    // 80 ms of hold, 3840 samples at 48 kHz.
    activityHold = (int) (0.08 * sampleRate);
    isPrepared = true;
}

void InputStage::reset() noexcept
{
    legacySplitter.clear();
    precisionSplitter.reset();

    activityCountdown = 0;
    analyzerFeed.nextGeneration();
}

void InputStage::setCutoffs (Crossover crossover, const std::array<float, 3>& cutoffsHz) noexcept
{
    if (crossover == Crossover::legacy)
        legacySplitter.setCutoffs ({ cutoffsHz[0], cutoffsHz[1], cutoffsHz[2] });
    else
        precisionSplitter.setTargetCutoffs (cutoffsHz);
}

void InputStage::process (Crossover crossover, const float* const* channels, int processedChannels, int start,
                          int length, Chunk& chunk) noexcept
{
    int lastActive = -1;

    for (int c = 0; c < processedChannels; ++c)
    {
        const float* source = channels[c] + start;
        float* conditionedInput = chunk.input[(size_t) c].data();

        for (int i = 0; i < length; ++i)
            conditionedInput[i] = conditioned (source[i]);

        // Scans from the end and stops at the latest active sample found so far, so lastActive
        // ends as the latest one over the channels.
        for (int i = length - 1; i > lastActive; --i)
            if (std::abs (conditionedInput[i]) > 1.0e-6f)
                lastActive = i;
    }

    // The countdown restarts at every active sample (the hold is far longer than a chunk).
    if (lastActive >= 0)
        activityCountdown = std::max (0, activityHold - (length - 1 - lastActive));
    else
        activityCountdown = std::max (0, activityCountdown - length);

    // Without channels the analyzer still reads input[0], which would otherwise hold an earlier
    // chunk.
    if (processedChannels == 0)
        std::fill_n (chunk.input[0].data(), length, 0.0f);

    // Mono input reaches the analyzer as two equal channels.
    const auto& right = chunk.input[processedChannels > 1 ? 1 : 0];

    analyzerFeed.push (start, chunk.input[0].data(), right.data(), length);

    // The dry signal is the splitters' own through path: the input delayed by exactly the latency.
    const bool splitAsPair = crossover == Crossover::precision && processedChannels == 2;

    // The pair form splits both channels in one call; other chunks go channel by channel.
    if (splitAsPair)
        precisionSplitter.processPair (chunk.input[0].data(), chunk.input[1].data(), length,
                                       chunk.bands[0].data(), chunk.bands[1].data(), chunk.dry[0].data(),
                                       chunk.dry[1].data());
    else
        for (int c = 0; c < processedChannels; ++c)
        {
            const float* input = chunk.input[(size_t) c].data();
            auto* split = chunk.bands[(size_t) c].data();
            float* dry = chunk.dry[(size_t) c].data();

            if (crossover == Crossover::legacy)
                legacySplitter.process (c, input, length, split, dry);
            else
                precisionSplitter.process (c, input, length, split, dry);
        }
}
} // namespace corvanile
