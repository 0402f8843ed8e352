#pragma once

#include "conversation/Conversation.h"
#include "engine/EngineTypes.h"

#include <array>

namespace corvanile
{
// The gains each band's gate asks for, sample by sample. Without motion, relations or the
// conversation every band follows its own pattern alone and its gate is evaluated exactly at every
// sample; otherwise the bands are evaluated together at control points about a third of a
// millisecond apart, and the targets ramp linearly from one point to the next. The points run on
// from wherever the motion path started, so every host block size meets the same points. The gate
// position of a sample lies the latency behind its input position, so the gates meet the delayed
// bands. The basic gates evaluate their rising and falling samples four at a time in an AVX2 form
// wherever the crossovers' kernels run AVX2 or wider (simd::activeVariant), else one at a time; both
// forms give the same bits. Audio thread, except prepare.
class GateScheduler
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // The clock jumped to the start: the conversation begins again from silence.
    void restart() noexcept { conversationAmounts.fill (0.0f); }

    // Plans one block whose first sample lies at the clock's position; gateChannels is 2 when the
    // right channel's gates differ from the left's (a stereo offset), else 1.
    void beginBlock (const BlockSettings& settings, const BlockClock& clock, int latencySamples,
                     int gateChannels, int processedChannels) noexcept;

    // The targets of the block's next `length` samples (at most a chunk) into the chunk.
    void fillChunk (const BlockSettings& settings, const BlockClock& clock, EvolvedVelocities& evolved,
                    int length, Chunk& chunk, EngineStatus& status) noexcept;

    // The conversation's outcome at the latest control point, or idle, into the status.
    void publishConversation (bool idle, EngineStatus& status) const noexcept;

    bool conversationRuns() const noexcept { return block.conversationRuns; }
    // Input beats of the next sample, and gate beats of the last sample.
    double position() const noexcept { return block.position; }
    double lastGatePosition() const noexcept { return block.lastGatePosition; }

private:
    // The basic gates' per-block plan: each band's position within its cycle, in unswung steps,
    // located exactly at the block start and then advanced by a constant amount per sample.
    struct BlockPlan
    {
        double position = 0.0;
        double latencyBeats = 0.0;
        double lastGatePosition = 0.0;
        int gateChannels = 1;
        int processedChannels = 2;
        bool basicGates = true;
        bool conversationRuns = false;
        bool amountsMoving = false;
        std::array<float, 5> conversationTarget{};
        std::array<bool, numBands> eligible{};
        BandFloats audibleGain{}, audibleWeight{};
        std::array<std::array<double, numBands>, 2> unswung{};
        std::array<double, numBands> unswungAdvance{};
        double controlSpan = 0.0; // beats between control points
    };

    void fillBasicGates (const BlockSettings& settings, const BlockClock& clock, int length, Chunk& chunk,
                         EngineStatus& status) noexcept;
    void smoothConversationAmounts (bool& amountsMoving) noexcept;
    void fillMotionGates (const BlockSettings& settings, const BlockClock& clock, EvolvedVelocities& evolved,
                          int length, Chunk& chunk, EngineStatus& status) noexcept;
    void evaluateMotionFrame (const BlockSettings& settings, const BlockClock& clock,
                              const ConversationOptions& options, EvolvedVelocities& evolved,
                              double gatePosition, MotionFrame& frame, EngineStatus& status) noexcept;

    BlockPlan block;

    float conversationCoefficient = 0.0f;
    float inverseInterval = 1.0f / 16.0f;
    float controlDecay = 0.0f; // the amounts' smoothing decay over one control interval
    std::array<float, 5> conversationAmounts{};

    MotionFrame motionFrom, motionTo;
    std::array<ConversationVoice, 4> frameVoices; // each frame's voices, written in full every frame
    ConversationTime motionTime;                  // at the latest point
    std::array<float, numBands> motionLevels{};   // conversation levels there
    double motionNextPosition = 0.0;              // gate position of motionTo, beats
    int motionCountdown = 0;                      // samples until motionTo's point
    int motionInterval = 16;                      // samples
    bool motionPrimed = false;                    // motionTo holds a usable point
};

// The right channel's phase offset within band b's cycle comes from the stereo setting, in steps.
double channelPhase (const BlockSettings& settings, int band, int channel) noexcept;

// Every band's gate at one gate position for one channel, relations included.
void computeGates (const BlockSettings& settings, const BlockClock& clock, double gatePosition, int bar,
                   int channel, const std::array<StepLocation, numBands>& ownSteps,
                   EvolvedVelocities& evolved, GateValues& gates) noexcept;
} // namespace corvanile
