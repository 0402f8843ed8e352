#pragma once

#include "crossover/LegacySplitter.h"
#include "engine/BandStage.h"
#include "engine/BlockSettings.h"

#include <array>

namespace corvanile
{
// What one block leaves for the editor. Entries a block does not reach (the step of a band whose
// gates were not evaluated) keep the previous block's values.
struct EngineStatus
{
    std::array<float, numBands> bandLevel{}; // block peak of each band at the output
    float makeupDb = 0.0f;                   // 0 while level compensation is off
    bool clipped = false;                    // some output sample reached the threshold
    bool inputActive = false;                // input above -120 dBFS within the hold
    std::array<int, numBands> currentStep{};
    std::array<std::array<float, maxSteps>, numBands> evolvedVelocity{};
    int phraseBar = 0;            // bar within the return phrase
    int phraseLength = 8;         // bars
    int conversationSpeaker = -1; // -1 while the conversation idles
    int conversationPrevious = -1;
    int conversationBar = -1;
    std::array<float, numBands> conversationLevel{};
    std::array<StagePosition, numBands> stagePosition{}; // where each band's current gate stands
};

// The per-sample working set of one chunk: the gates' targets, the conditioned input, its bands and
// the aligned dry signal, per channel. A chunk is short enough for every pass over it to stay in the
// first-level cache.
struct Chunk
{
    static constexpr int length = 64;

    std::array<std::array<BandFloats, length>, 2> gainTarget, shapeTarget;
    std::array<std::array<float, length>, 2> input{}, dry{};
    std::array<std::array<BandSamples, length>, 2> bands;
};
} // namespace corvanile
