#pragma once

#include <juce_core/juce_core.h>

namespace corvanile
{
class Session;
}

// The live face's texts and meter rules, as plain functions of what the processor publishes.
namespace corvanile::face
{
constexpr juce::uint32 freshAudioMs = 160; // a block newer than this means the audio runs
constexpr juce::uint32 clipHoldMs = 900;   // the clip warning stays this long after a clip
constexpr int activePeriodMs = 33;         // timer period while audio or a live panel runs
constexpr int idlePeriodMs = 100;
constexpr float meterFall = 0.65f;      // per tick, about 3.7 dB
constexpr float meterFloor = 0.000001f; // below this a meter reads 0

// True when the last block ended less than freshAudioMs ago (unsigned 32-bit difference, so the
// millisecond counter may wrap).
bool audioIsFresh (juce::uint32 nowMs, juce::uint32 lastBlockMs) noexcept;

// The next meter level from the previous one and the block peak published since (linear).
float nextMeterLevel (float previous, float published, bool fresh) noexcept;

// How many of the eight meter segments are lit for a linear level.
int litMeterSegments (float level) noexcept;

// The tempo the face shows and the envelopes time their steps by. The processor publishes its
// tempo, sync and transport state only while audio runs; with no running device the published
// values are stale, so the face follows the INTERNAL TEMPO parameter instead.
struct TempoReading
{
    float bpm = 120.0f;
    bool hostSynced = false;
    bool hostStopped = false;
};
TempoReading tempoReading (bool audioRuns, float publishedTempo, bool hostSynced, bool hostStopped,
                           float internalTempo) noexcept;

// The same, read from the session's status board now (message thread).
TempoReading tempoReading (Session&);

juce::String sessionStatus (int recallStatus);
juce::String tempoScreen (bool hostStopped, bool hostSynced, float tempo);

struct BandStatusInputs
{
    bool conversationEligible = false; // conversation on and this band takes part
    bool motion = false;
    int relation = 0;
    float interaction = 0.0f;
};
juce::String bandStatus (const BandStatusInputs&);

struct MotionStatusInputs
{
    bool motion = false;
    bool audioActive = false;
    bool conversation = false;
    float evolve = 0.0f;
    int phraseBar = 0;
    int phraseLength = 8;
};
juce::String motionStatus (const MotionStatusInputs&);

juce::String autoLevelStatus (bool autoLevel, bool audioActive, float makeupDb);
juce::String versionLine (int processingRevision);
} // namespace corvanile::face
