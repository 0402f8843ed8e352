#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace corvanile
{
// Lock-free single-producer (audio thread), single-consumer (message thread) queue of conditioned
// input samples for the spectrum view. Every entry carries the generation current when it was written,
// so entries queued before a reset are consumed without being delivered.
class AnalyzerFeed
{
public:
    static constexpr int capacity = 8192;

    AnalyzerFeed();

    // Audio thread: reserves room for a whole block; only what fits is queued.
    void beginBlock (int numSamples) noexcept;
    void push (int sampleIndex, float left, float right) noexcept;
    // The same as push for samples firstIndex .. firstIndex + count - 1 of the block, in whole runs.
    void push (int firstIndex, const float* left, const float* right, int count) noexcept;
    void endBlock() noexcept;

    // Audio thread (reset): entries written from now on carry a new tag.
    void nextGeneration() noexcept { generation.fetch_add (1); }
    int currentGeneration() const noexcept { return generation.load(); }

    // Message thread. With right == nullptr the mono sum (left + right) / 2 goes to left.
    int read (float* left, int maxSamples, float* right);

private:
    juce::AbstractFifo fifo{ capacity };
    std::array<float, capacity> leftSamples{};
    std::array<float, capacity> rightSamples{};
    std::array<int, capacity> tags{};
    std::atomic<int> generation{ 1 };

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    int blockGeneration = 1;
};
} // namespace corvanile
