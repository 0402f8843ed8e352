/*
 * Checks the queue that carries samples from the audio side to the analyzer, first alone and then
 * inside the processor. Each block is opened with its length, filled by index and closed, and a
 * later read takes out what was queued. Sample values encode their position, so a read shows which
 * entries survived a reset, a full queue or a wrap. The last test drives the same path through
 * processBlock and readAnalyzer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "analyzer/AnalyzerFeed.h"
#include "support/ProcessorHarness.h"

namespace
{
using corvanile::AnalyzerFeed;

// Writes a ramp with the right channel as the negated left, so swapped channels or shifted samples
// show up in a single comparison. The length given to beginBlock matches the number of pushes.
void writeBlock (AnalyzerFeed& feed, int length, float start)
{
    feed.beginBlock (length);

    for (int n = 0; n < length; ++n)
        feed.push (n, start + (float) n, -(start + (float) n));

    feed.endBlock();
}

TEST (AnalyzerFeed, DropsEntriesWrittenBeforeAReset)
{
    AnalyzerFeed feed;
    writeBlock (feed, 100, 0.0f);
    // The 100 entries already queued now belong to an older generation. The read below must skip
    // them and return just the 50 new ones, ending at -(1000 + 49) on the right.
    feed.nextGeneration();
    writeBlock (feed, 50, 1000.0f);

    std::vector<float> left (AnalyzerFeed::capacity), right (AnalyzerFeed::capacity);
    ASSERT_EQ (feed.read (left.data(), AnalyzerFeed::capacity, right.data()), 50);
    EXPECT_EQ (left[0], 1000.0f);
    EXPECT_EQ (right[49], -1049.0f);
    EXPECT_EQ (feed.read (left.data(), AnalyzerFeed::capacity, right.data()), 0)
        << "the stale entries were consumed";
}

TEST (AnalyzerFeed, QueuesOnlyWhatFitsAndNeverOverwrites)
{
    // juce::AbstractFifo keeps one of its slots free, so the queue holds capacity - 1 entries.
    const int usable = AnalyzerFeed::capacity - 1;
    AnalyzerFeed feed;
    writeBlock (feed, usable - 500, 0.0f);
    // Room is left for 500 entries, so the block of 1024 is cut: 100000 to 100499 go in and the
    // other 524 are dropped. Values this size are still exact as floats.
    writeBlock (feed, 1024, 100000.0f);

    std::vector<float> left (AnalyzerFeed::capacity), right (AnalyzerFeed::capacity);
    ASSERT_EQ (feed.read (left.data(), AnalyzerFeed::capacity, right.data()), usable);
    EXPECT_EQ (left[0], 0.0f) << "old samples are kept";
    EXPECT_EQ (left[(size_t) usable - 500], 100000.0f);
    EXPECT_EQ (left[(size_t) usable - 1], 100499.0f) << "only the first 500 of the block fit";
}

TEST (AnalyzerFeed, RunsQueueWhatSinglePushesQueueAcrossTheWrapAndTheEndOfTheRoom)
{
    // A first block leaves the write position near the end of the queue, so the next block's room
    // wraps; that block is longer than the room left, so its end is dropped. Runs of 64 (and a
    // ragged last run) must give exactly what one push per sample gives.
    const int usable = AnalyzerFeed::capacity - 1;
    // With 300 entries free after the first block and 400 read back out, the second block finds
    // room for 700 of its 1000 samples.
    const int firstLength = usable - 300;
    const int secondLength = 1000;
    std::vector<float> blockLeft ((size_t) secondLength), blockRight ((size_t) secondLength);

    for (int n = 0; n < secondLength; ++n)
    {
        blockLeft[(size_t) n] = 0.5f + (float) n;
        blockRight[(size_t) n] = -0.5f - (float) n;
    }

    std::array<std::vector<float>, 2> lefts, rights;
    std::array<int, 2> counts{};

    for (size_t form = 0; form < 2; ++form)
    {
        AnalyzerFeed feed;
        writeBlock (feed, firstLength, 0.0f);
        std::vector<float> drain (AnalyzerFeed::capacity);
        // Reading part of the first block frees slots at the front, which is what makes the next
        // block's room continue past the end of the storage.
        ASSERT_EQ (feed.read (drain.data(), 400, nullptr), 400);

        // Both forms open one block for all 1000 samples. The runs start at multiples of 64, so
        // the one from 640 is cut after 60 samples, and the last, from 960, holds 40.
        feed.beginBlock (secondLength);

        if (form == 0)
            for (int n = 0; n < secondLength; ++n)
                feed.push (n, blockLeft[(size_t) n], blockRight[(size_t) n]);
        else
            for (int start = 0; start < secondLength; start += 64)
                feed.push (start, blockLeft.data() + start, blockRight.data() + start,
                           std::min (64, secondLength - start));

        feed.endBlock();
        lefts[form].resize (AnalyzerFeed::capacity);
        rights[form].resize (AnalyzerFeed::capacity);
        counts[form] = feed.read (lefts[form].data(), AnalyzerFeed::capacity, rights[form].data());
    }

    // The rest of the first block, then the 700 samples of the second that the room allowed.
    const int kept = firstLength - 400;
    ASSERT_EQ (counts[0], usable);
    ASSERT_EQ (counts[1], counts[0]);
    EXPECT_EQ (lefts[0][(size_t) kept], 0.5f);
    // The last kept sample is number 699 of the second block, with the value 699.5.
    EXPECT_EQ (lefts[0][(size_t) usable - 1], 0.5f + (float) (usable - 1 - kept));

    for (size_t i = 0; i < (size_t) counts[0]; ++i)
    {
        ASSERT_EQ (lefts[1][i], lefts[0][i]) << i;
        ASSERT_EQ (rights[1][i], rights[0][i]) << i;
    }
}

TEST (AnalyzerFeed, MonoReadsAverageTheChannels)
{
    AnalyzerFeed feed;
    feed.beginBlock (2);
    feed.push (0, 1.0f, 0.5f);
    feed.push (1, 0.25f, 0.25f);
    feed.endBlock();

    // A null right pointer asks for the mono mix: (1.0 + 0.5) / 2 = 0.75.
    float mono[4]{};
    ASSERT_EQ (feed.read (mono, 4, nullptr), 2);
    EXPECT_EQ (mono[0], 0.75f);
    EXPECT_EQ (mono[1], 0.25f);
}

TEST (AnalyzerFeed, ProcessorQueuesConditionedInputAndDropsItAfterARevisionChange)
{
    soravik::test::ProcessorHarness harness (48000.0, 256, 2);
    auto& processor = harness.processor;
    std::vector<float> left (8192), right (8192);
    processor.readAnalyzer (left.data(), 8192, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int n = 0; n < 256; ++n)
    {
        buffer.setSample (0, n, 0.25f);
        // One NaN, on the right channel alone, shows that its neighbours and the left channel keep
        // their values.
        buffer.setSample (1, n, n == 10 ? std::numeric_limits<float>::quiet_NaN() : -0.25f);
    }

    processor.processBlock (buffer, midi);
    ASSERT_EQ (processor.readAnalyzer (left.data(), 8192, right.data()), 256);
    EXPECT_EQ (left[5], 0.25f);
    EXPECT_EQ (right[5], -0.25f);
    EXPECT_EQ (right[10], 0.0f) << "a non-finite sample is queued as 0";

    buffer.clear();
    processor.processBlock (buffer, midi);
    // The silent block is still queued when the revision changes. Had it survived, the read would
    // return 512 samples instead of 256.
    processor.session().setProcessingRevision (1);
    processor.processBlock (buffer, midi); // resets the engine first, then queues fresh input
    EXPECT_EQ (processor.readAnalyzer (left.data(), 8192, right.data()), 256) << "only the post-change block";
}
} // namespace
