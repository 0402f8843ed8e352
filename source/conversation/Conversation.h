#pragma once

#include <array>
#include <cstdint>

namespace corvanile
{
// Settings of the conversation engine for one block; the five amounts are the smoothed ones.
struct ConversationOptions
{
    float relayAmount = 0.0f;
    float pocketAmount = 0.0f;
    float phraseAmount = 0.0f;
    float handoffAmount = 0.0f;
    float ensembleAmount = 0.0f;
    int32_t relayStyle = 0;   // 0 Echo, 1 Contrast, 2 Complete
    int32_t pocketVoices = 2; // 1..4
    int32_t phraseBars = 4;   // 2, 4 or 8
    int32_t phraseForm = 0;   // 0 Build + Fill, 1 Call + Rest, 2 Rise + Reset
    int32_t handoffPath = 0;  // 0 Forward, 1 Reverse, 2 Pendulum
    int32_t ensembleMode = 2; // 0 Unison accents, 1 Shared breath, 2 Accents + Breath
    int32_t leader = 1;       // band 0..3
    double turnBars = 1.0;    // 0.5, 1 or 2
};

// Whose turn it is and where the shared phrase stands, at one position.
struct ConversationTime
{
    int32_t speaker = -1;
    int32_t previousSpeaker = -1;
    int32_t phraseBar = 0;
    float phrasePosition = 0.0f;
    float barPosition = 0.0f;
    float turnPosition = 0.0f;
    std::array<float, 4> handoffWeight{};
};

// One band's inputs to the engine, rebuilt every sample and channel.
struct ConversationVoice
{
    float level = 0.0f;
    float envelope = 0.0f;
    float velocity = 0.0f;
    float borrowedVelocity = 0.0f;
    float priority = 0.5f;
    float accentEnvelope = 0.0f;
    float delayedEnvelope = 0.0f;
    bool joined = false;
    bool keepRhythm = false;
    bool stepProtected = false;

    bool takesPart() const noexcept { return joined && !keepRhythm && !stepProtected; }
};

// position and beatsPerBar in quarter-note beats.
ConversationTime conversationTime (const ConversationOptions& options, double position, double beatsPerBar,
                                   const std::array<bool, 4>& eligible) noexcept;

// New gate values of the four bands; a band that does not take part keeps its level.
std::array<float, 4> converse (const ConversationOptions& options, const ConversationTime& time,
                               const std::array<ConversationVoice, 4>& voices) noexcept;

// Source step of band b's current step i in the previous speaker's pattern (the motif mapping).
int borrowedStep (float previousPhase, int previousSteps, int step, int steps) noexcept;

// True when any of the five amounts is above 0.
bool anyConversationAmount (const ConversationOptions& options) noexcept;
} // namespace corvanile
