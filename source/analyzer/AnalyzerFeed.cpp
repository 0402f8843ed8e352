#include "AnalyzerFeed.h"

namespace corvanile
{
AnalyzerFeed::AnalyzerFeed() = default;

void AnalyzerFeed::beginBlock (int numSamples) noexcept
{
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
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

void AnalyzerFeed::endBlock() noexcept
{
    fifo.finishedWrite (size1 + size2);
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

    auto drain = [&] (int start, int size) {
        for (int i = start; i < start + size; ++i)
        {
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
