/*
 * Checks the board that hands status records from a writer to a reader. Records are stamped with
 * one number throughout, so a mixture of two publications can be recognised from its values alone.
 * The first test fixes what the reader sees in a single thread, and the second repeats the
 * exchange with a writer running at full speed.
 */
#include "session/StatusBoard.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using corvanile::StatusRecord;

// Every field of record n holds n, so a record made of two publications shows at once.
StatusRecord recordNumber (int n)
{
    // The numbers reach 200000, well below 2 to the power 24, so each one is held exactly as a
    // float and can be compared with ==.
    StatusRecord record;
    record.tempo = (float) n;
    record.phraseBar = n;
    record.makeupDb = (float) n;
    record.clipCount = (uint32_t) n;
    record.conversationBar = n;
    record.currentStep.fill (n);
    record.bandLevel.fill ((float) n);
    record.conversationLevel.fill ((float) n);

    for (auto& band : record.evolvedVelocity)
        band.fill ((float) n);

    return record;
}

bool isWhole (const StatusRecord& record)
{
    // phraseBar serves as the reference: if any of the other stamped fields differs from it, the
    // record mixes two publications.
    const int n = record.phraseBar;
    const auto same = [n] (float value) { return value == (float) n; };
    bool whole = same (record.tempo) && same (record.makeupDb) && record.clipCount == (uint32_t) n &&
                 record.conversationBar == n;

    for (size_t b = 0; b < record.currentStep.size(); ++b)
    {
        whole = whole && record.currentStep[b] == n && same (record.bandLevel[b]) &&
                same (record.conversationLevel[b]);

        for (const auto velocity : record.evolvedVelocity[b])
            whole = whole && same (velocity);
    }

    return whole;
}

TEST (StatusBoard, TheReaderGetsTheNewestRecordAndKeepsItUntilTheNext)
{
    corvanile::StatusBoard board;
    EXPECT_EQ (board.snapshot().tempo, 120.0f) << "before any block: the record's defaults";
    EXPECT_EQ (board.snapshot().conversationSpeaker, -1);

    for (const int n : { 1, 2, 3 })
        board.publish (recordNumber (n));

    EXPECT_EQ (board.snapshot().phraseBar, 3) << "older records are skipped";
    EXPECT_EQ (board.snapshot().phraseBar, 3) << "nothing new: the same record again";

    board.publish (recordNumber (4));
    EXPECT_EQ (board.snapshot().phraseBar, 4);
}

// The audio thread publishes while the message thread reads: no snapshot is ever torn, and the
// records a reader sees never go back in time.
TEST (StatusBoard, ConcurrentReadsNeverSeeATornOrOlderRecord)
{
    corvanile::StatusBoard board;
    constexpr int publications = 200000;
    // Without this the reader could first meet the default record, whose tempo of 120 doesn't
    // match its other fields, and count it as torn.
    board.publish (recordNumber (0));

    std::thread writer (
        [&board]
        {
            for (int n = 1; n <= publications; ++n)
                board.publish (recordNumber (n));
        });

    int torn = 0, backwards = 0, last = 0;

    // The loop ends only when the last publication is seen, so it also needs the newest record to
    // stay readable after the writer has stopped.
    while (last < publications)
    {
        const auto& record = board.snapshot();

        if (!isWhole (record))
            ++torn;

        // Reading the same number again is fine, since the reader may be faster than the writer.
        if (record.phraseBar < last)
            ++backwards;

        // Keeping the maximum measures each record against the newest one seen: after 7, a 5
        // counts as backwards and last stays 7.
        last = std::max (last, record.phraseBar);
    }

    // The thread must be joined before it and the board it refers to go out of scope; destroying a
    // joinable std::thread ends the program.
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
}
} // namespace
