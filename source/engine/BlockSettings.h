#pragma once

#include "conversation/Conversation.h"
#include "parameters/ParameterLayout.h"
#include "rhythm/Envelope.h"
#include "rhythm/Evolution.h"
#include "rhythm/Relations.h"
#include "rhythm/StepClock.h"
#include "stage/StagePosition.h"

#include <array>
#include <cstdint>

namespace corvanile
{
// One band's settings, read from the parameters once per block (audio thread).
struct BandSettings
{
    BandTiming timing;
    CycleLocator locator;
    float width = 0.65f; // fraction of the step
    float attackMs = 4.0f;
    float releaseMs = 25.0f;
    float depth = 1.0f;
    float keepOpen = 0.0f; // 1 - depth: the part of the band the gate never closes
    float gain = 1.0f;     // factor
    GateShape shape;       // the band's own gate over its own step
    GateShape replyShape;  // its gate over the source's step, for Answer
    GateShape accentShape; // the bar-opening accent pulse
    bool audible = true;   // not muted and not excluded by a solo
    bool hasNotes = false; // a step within the step count above 0.01
    bool hasUnprotectedStep = false;
    std::array<float, maxSteps> velocity{};
    std::array<bool, maxSteps> locked{};

    Relation relation = Relation::independent; // independent while motion is off
    int source = 0;
    float amount = 0.0f;
    double replySteps = 1.0; // in steps of the source band
    bool relationActive = false;

    bool joined = true;
    bool keepRhythm = false;
    float priority = 0.5f;
    bool eligible = false; // may take a conversation turn
};

enum class Crossover
{
    legacy,   // processing revision 1
    precision // processing revision 2
};

struct BlockSettings
{
    bool motion = false;
    bool anyRelation = false; // some band's relation acts in this block
    double swing = 0.0;
    double stereo = 0.0; // right channel offset in steps
    EvolutionSettings evolution;
    bool autoLevel = true;
    float maximumMakeup = 2.0f; // factor
    std::array<BandSettings, numBands> bands;

    Crossover crossover = Crossover::precision;
    std::array<float, 3> cutoffs{ 220.0f, 1800.0f, 8000.0f }; // Hz
    float mix = 1.0f;
    float outputGain = 1.0f; // factor
    bool bypassed = false;
    // The host hands over the position of the output samples (it compensates the latency itself),
    // so a host-synced clock is not moved back by the crossover latency.
    bool positionIsCompensated = false;

    // The conversation sections' amounts (0 for a section switched off, all 0 without motion),
    // which the smoothed amounts approach, and the choices that shape the turns.
    std::array<float, 5> conversationTargets{};
    ConversationOptions conversation;

    // Per-gate placement of the bands; nothing of it runs while the Stage is off.
    StageBlock stage;
};

// Completes settings whose raw fields are set (each band's timing, width, attack, release, depth,
// velocities, locks, audibility, relation and conversation choices, and the block's swing): each
// band's cycle locator, kept-open part, note and protection flags, gate shapes, whether its relation
// acts and whether it may take a conversation turn, and whether any relation acts. Audio thread.
void deriveBandSettings (BlockSettings& settings, double tempo) noexcept;

// Gate values of the four bands for one sample and channel.
struct GateValues
{
    std::array<int, numBands> step{};
    std::array<float, numBands> velocity{}; // after evolution
    std::array<float, numBands> envelope{};
    std::array<float, numBands> amount{};    // velocity × envelope, after relations
    std::array<float, numBands> firstPass{}; // gate value before relations, 0 when inaudible
    std::array<float, numBands> value{};     // depth × amount + (1 − depth)
    std::array<float, numBands> shape{};     // the gate without its velocity, for level tracking
    int delayedStep = 0;                     // the Contrast speaker's half-step-earlier step
};

// The motion path's band gain and shape targets at one control point, per gate channel and band.
struct MotionFrame
{
    std::array<std::array<float, numBands>, 2> gain{};
    std::array<std::array<float, numBands>, 2> shape{};
};
} // namespace corvanile

namespace corvanile
{
// Evolved velocities for the few bars a block touches, each entry worked out the first time it is
// read. Evolution depends only on the settings, band, step and bar, so a table per bar is exact and
// saves hashing every step of every band on every sample. Lives on the audio thread's stack for one
// block.
class EvolvedVelocities
{
public:
    explicit EvolvedVelocities (const BlockSettings& blockSettings) noexcept
        : settings (blockSettings)
    {
    }

    float at (int band, int step, int bar) noexcept
    {
        const auto& bandSettings = settings.bands[(size_t) band];

        if (settings.evolution.amount <= 0.0f)
            return bandSettings.velocity[(size_t) step];

        const size_t slot = slotFor (bar);
        auto& known = computed[slot][(size_t) band];
        const auto bit = (uint32_t) 1 << step;
        float& value = tables[slot][(size_t) band][(size_t) step];

        if ((known & bit) == 0)
        {
            value =
                evolvedVelocity (settings.evolution, band, step, bar, bandSettings.velocity[(size_t) step],
                                 bandSettings.locked[(size_t) step], bandSettings.hasNotes);
            known |= bit;
        }

        return value;
    }

private:
    static_assert (maxSteps <= 32, "one bit per step");

    size_t slotFor (int bar) noexcept
    {
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i] == bar)
                return i;

        const size_t slot = next;
        next = (next + 1) % bars.size();
        bars[slot] = bar;
        computed[slot].fill (0);
        return slot;
    }

    const BlockSettings& settings;
    std::array<int, 4> bars{ -1, -1, -1, -1 };
    std::array<std::array<uint32_t, numBands>, 4> computed{};
    std::array<std::array<std::array<float, maxSteps>, numBands>, 4> tables;
    size_t next = 0;
};
} // namespace corvanile
