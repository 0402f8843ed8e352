#pragma once

#include "engine/GateScheduler.h"
#include "engine/InputStage.h"
#include "engine/OutputStage.h"
#include "stage/Stage.h"

#include <array>

namespace corvanile
{
// The whole signal path of one instance: it owns every piece of signal state and processes one
// block at a time from the block's settings, its clock and the channel pointers, leaving what the
// editor shows in a status record. It knows nothing of parameters, hosts or play heads. Audio
// thread, except prepare.
class Engine
{
public:
    // Designs both crossovers for the rate and places the mix and output smoothers at their values
    // (output as a factor); then resets.
    void prepare (double sampleRate, const std::array<double, 3>& cutoffsHz, float mix, float outputGain);

    // Whether the Stage found its response bank (binaural bands fall back to rooms without it).
    bool hasStageResponses() const noexcept { return stage.hasResponses(); }

    // Silences every filter, ring, smoother state and meter and starts the clock at 0.
    void reset() noexcept;

    // The clock jumps to 0 and the conversation starts from silence (a recall or a preset).
    void restart() noexcept;

    // Where the internal clock stands: the position of the next block's first sample, beats.
    double beatPosition() const noexcept { return clockPosition; }

    int latency (Crossover crossover) const noexcept { return input.latency (crossover); }
    const PrecisionSplitter& precisionSplitter() const noexcept { return input.precision(); }

    // Processes numSamples samples in place. Channels 0 .. processedChannels - 1 are read and
    // channels 0 .. writtenChannels - 1 written (at most 2 each); the block's first sample lies at
    // clock.beatPosition.
    void process (const BlockSettings& settings, const BlockClock& clock, float* const* channels,
                  int processedChannels, int writtenChannels, int numSamples) noexcept;

    const EngineStatus& status() const noexcept { return blockStatus; }
    AnalyzerFeed& analyzer() noexcept { return input.analyzer(); }

private:
    // The evolved velocities the status shows for one bar, and what they were worked out from: each
    // costs a hash, and they change only with the bar, the evolution settings and the patterns.
    struct ShownEvolution
    {
        bool valid = false;
        int bar = 0;
        EvolutionSettings evolution;
        std::array<std::array<float, maxSteps>, numBands> velocity{};
        std::array<std::array<bool, maxSteps>, numBands> locked{};
        std::array<bool, numBands> hasNotes{};

        bool matches (const BlockSettings& settings, int shownBar) const noexcept;
        void remember (const BlockSettings& settings, int shownBar) noexcept;
    };

    void publishEvolvedVelocities (const BlockSettings& settings, EvolvedVelocities& evolved,
                                   int bar) noexcept;

    // Each band's step and the clock's bar for every sample of the chunk that starts at gate position
    // `gatePosition` (beats), for the Stage.
    void locateStageSteps (const BlockSettings& settings, const BlockClock& clock, double gatePosition,
                           int length) noexcept;

    GateScheduler gates;
    InputStage input;
    OutputStage output;
    Stage stage;
    StageChunk stageChunk;
    bool stagedBefore = false; // the previous block ran the Stage
    Chunk chunk;
    EngineStatus blockStatus;
    ShownEvolution shownEvolution;
    double clockPosition = 0.0;
};
} // namespace corvanile
