#pragma once

#include "parameters/ParameterLayout.h"
#include "stage/StagePosition.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvanile
{
// What the audio thread reports about the last block, for the editor to show.
struct StatusRecord
{
    float tempo = 120.0f; // beats per minute in use
    bool hostSynced = false;
    bool hostStopped = false;
    float sampleRate = 48000.0f;
    std::array<int, numBands> currentStep{};
    std::array<std::array<float, maxSteps>, numBands> evolvedVelocity{};
    int phraseBar = 0;
    int phraseLength = 8;
    std::array<float, numBands> bandLevel{};
    float makeupDb = 0.0f;
    uint32_t clipCount = 0; // blocks that clipped since the session was built; compare, never reset
    bool inputActive = false;
    uint32_t lastBlockMs = 0; // the message counter when the block ended; 0 before the first block
    int conversationSpeaker = -1;
    int conversationPrevious = -1;
    int conversationBar = -1;
    std::array<float, numBands> conversationLevel{};
    std::array<StagePosition, numBands> stagePosition{}; // each band's current gate on the Stage
};

// One status record passed from the audio thread to the message thread without locks: a triple
// buffer. The writer fills a buffer of its own and swaps it in; the reader swaps in the newest
// complete one. Neither waits, and the reader never sees half a record.
// publish: the audio thread alone. snapshot: one reader thread (the message thread).
class StatusBoard
{
public:
    StatusBoard()
    {
        for (auto& buffer : buffers)
            buffer = {};
    }

    void publish (const StatusRecord& record) noexcept
    {
        buffers[(size_t) writing] = record;
        writing = ready.exchange (writing | freshBit, std::memory_order_acq_rel) & indexMask;
    }

    // A copy of the newest complete record (the previous one again when nothing new was published).
    // A copy, not a reference: once the reader swaps again its old buffer goes back to the writer,
    // so a reference kept across a second call would be overwritten while it is read.
    StatusRecord snapshot() noexcept
    {
        if ((ready.load (std::memory_order_relaxed) & freshBit) != 0)
            reading = ready.exchange (reading, std::memory_order_acq_rel) & indexMask;

        return buffers[(size_t) reading];
    }

private:
    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    std::array<StatusRecord, 3> buffers;
    int writing = 0;
    std::atomic<int> ready{ 1 };
    int reading = 2;
};
} // namespace corvanile
