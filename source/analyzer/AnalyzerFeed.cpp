/*
 * Passes stereo samples from the audio thread to a reader on another thread. A block is written in
 * three stages: beginBlock reserves up to two runs of the circular storage, push fills them by
 * block sample index, and endBlock makes them visible to read. Every reserved slot should be
 * filled in between, because endBlock publishes the whole reservation.
 */
#include "AnalyzerFeed.h"

#include <algorithm>

namespace corvanile
{
AnalyzerFeed::AnalyzerFeed() = default;

void AnalyzerFeed::beginBlock (int numSamples) noexcept
{
    // When fewer slots are free than requested, the two sizes add up to less than numSamples, so
    // the end of the block is lost and unread samples are not overwritten.
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
    // Taken once, so the whole block carries one tag.
    blockGeneration = generation.load();
}

void AnalyzerFeed::push (int sampleIndex, float left, float right) noexcept
{
    int index;

    if (sampleIndex < size1)
        index = start1 + sampleIndex;
    else if (sampleIndex < size1 + size2)
        index = start2 + (sampleIndex - size1);
    else
        return;

    leftSamples[(size_t) index] = left;
    rightSamples[(size_t) index] = right;
    tags[(size_t) index] = blockGeneration;
}

void AnalyzerFeed::push (int firstIndex, const float* left, const float* right, int count) noexcept
{
    // The reserved room is two runs of the queue: [start1, start1 + size1) holds block samples
    // 0 .. size1 - 1, [start2, start2 + size2) the next size2; anything after them is dropped.
    const auto copyRun = [&] (int runFirst, int runSize, int runStart)
    {
        // With size1 = 100, firstIndex = 90 and count = 20, the first run takes samples 90 to 99
        // and the second takes 100 to 109, reading from offset 10 of the sources.
        const int from = std::max (firstIndex, runFirst);
        const int to = std::min (firstIndex + count, runFirst + runSize);

        if (from >= to)
            return;

        const auto at = (size_t) (runStart + from - runFirst);
        const auto offset = (size_t) (from - firstIndex);
        const auto length = (size_t) (to - from);
        std::copy_n (left + offset, length, leftSamples.begin() + (std::ptrdiff_t) at);
        std::copy_n (right + offset, length, rightSamples.begin() + (std::ptrdiff_t) at);
        std::fill_n (tags.begin() + (std::ptrdiff_t) at, length, blockGeneration);
    };

    copyRun (0, size1, start1);
    copyRun (size1, size2, start2);
}

void AnalyzerFeed::endBlock() noexcept
{
    fifo.finishedWrite (size1 + size2);
    // Zero sizes turn a push outside beginBlock and endBlock into a no-op.
    size1 = size2 = 0;
}

int AnalyzerFeed::read (float* left, int maxSamples, float* right)
{
    if (left == nullptr || maxSamples <= 0)
        return 0;

    int readStart1, readSize1, readStart2, readSize2;
    fifo.prepareToRead (maxSamples, readStart1, readSize1, readStart2, readSize2);
    const int current = generation.load();
    int appended = 0;

    auto drain = [&] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            // Stale entries are skipped here but still released by finishedRead below, so a result
            // of 0 does not prove that the queue was empty.
            if (tags[(size_t) i] != current)
                continue;

            if (right != nullptr)
            {
                left[appended] = leftSamples[(size_t) i];
                right[appended] = rightSamples[(size_t) i];
            }
            else
            {
                left[appended] = (leftSamples[(size_t) i] + rightSamples[(size_t) i]) * 0.5f;
            }

            ++appended;
        }
    };

    drain (readStart1, readSize1);
    drain (readStart2, readSize2);
    fifo.finishedRead (readSize1 + readSize2);
    return appended;
}
} // namespace corvanile
