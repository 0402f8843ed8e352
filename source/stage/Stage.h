#pragma once

#include "stage/StageVoice.h"

#include <array>
#include <memory>

namespace corvanile
{
// One band's input for a run of samples: its gated stereo signal and, per sample, the step its
// gates play, the gate amount (0 closed) and the bar of the clock.
class Stage;

struct StageBandRun
{
    const float* left = nullptr; // left[n * stride], as are right and gate
    const float* right = nullptr;
    const int* step = nullptr;
    const float* gate = nullptr;
    const int* bar = nullptr;
    int stride = 1;
};

// What the engine hands the Stage for one chunk of at most `capacity` samples: each band's step
// (on the left channel's clock) and the bar of the clock, per sample.
struct StageChunk
{
    static constexpr int capacity = 64;

    Stage* stage = nullptr;
    const StageBlock* block = nullptr;
    std::array<std::array<int, capacity>, numBands> step{};
    std::array<int, capacity> bar{};
};

// The Stage of all four bands: finds where each band's gates open, places them by the band's rule
// and renders each band through its voice. Audio thread, except prepare.
class Stage
{
public:
    // Gates below this amount count as closed: a move then happens at once.
    static constexpr float closedGate = 1.0e-3f;

    // Fetches the shared response bank for the rate (built on first use), then resets.
    void prepare (double sampleRate);
    void reset() noexcept;

    // The next gate of every band is a new hit (after a restart of the clock).
    void restart() noexcept;

    // Applies per-block settings: room sizes, and a glide to the new renderer where it changed.
    void beginBlock (const StageBlock& block) noexcept;

    // Renders length samples of band b and adds them to sumLeft, sumRight.
    void process (const StageBlock& block, int band, const StageBandRun& run, float* sumLeft, float* sumRight,
                  int length) noexcept;

    // Where band b's current gate stands.
    const StagePosition& position (int band) const noexcept { return voices[(size_t) band].position(); }

    bool hasResponses() const noexcept { return bank != nullptr; }

    // The longest time the Stage keeps sounding after its input stops, seconds (rooms only).
    static double tailSeconds (const StageBlock& block) noexcept;

private:
    std::shared_ptr<const ResponseBank> bank;
    std::array<StageVoice, numBands> voices;
    std::array<int, numBands> lastStep{};
    std::array<float, numBands> lastGate{};
};
} // namespace corvanile
