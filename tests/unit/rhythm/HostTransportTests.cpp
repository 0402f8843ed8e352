/*
 * Checks how a host's transport is followed when its reports are sparse or incomplete. The first
 * tests feed reports straight into a HostTransport, which remembers the last known state and moves
 * it on by the length of each block. The later ones put a simulated play head in front of a whole
 * processor and compare audio, status flags or the sample at which a step changes. The simulated
 * host depends on call order: locate before a block, processBlock, then advance by the samples
 * processed.
 */
#include <gtest/gtest.h>

#include "rhythm/HostTransport.h"
#include "support/ProcessorAccess.h"
#include "support/ProcessorHarness.h"

#include <cmath>
#include <vector>

namespace
{
using namespace corvanile;

constexpr double rate = 48000.0;

// A complete report in 4/4 with a beat position. Frame and bar stay unset, so the beat is the only
// source for the position.
PlayHeadReport playingAt (double ppq, double bpm = 120.0)
{
    PlayHeadReport report;
    report.position.ppq = ppq;
    report.position.bpm = bpm;
    report.position.numerator = 4;
    report.position.denominator = 4;
    report.position.playing = true;
    return report;
}

TEST (HostTransport, CarriesTheTransportAcrossSilentBlocksAndHoldsItWhileStopped)
{
    HostTransport transport;
    EXPECT_FALSE (transport.follow (std::nullopt, 480, rate, 120.0).has_value())
        << "nothing to follow before the host has reported";

    // 480 samples at 120 bpm are 0.02 beats.
    const auto first = transport.follow (playingAt (8.0), 480, rate, 90.0);
    // The assertion stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE (first.has_value());
    // The returned position is that of the block's start. The block's 0.02 beats count only
    // towards the next call.
    EXPECT_EQ (*first->ppq, 8.0);

    for (const double expected : { 8.02, 8.04, 8.06 })
    {
        // The fallback tempo of 90 would advance by 0.015 beats per block, so the expected
        // positions also show that the host's 120 is in use.
        const auto kept = transport.follow (std::nullopt, 480, rate, 90.0);
        ASSERT_TRUE (kept.has_value());
        EXPECT_TRUE (kept->playing);
        EXPECT_NEAR (*kept->ppq, expected, 1e-12);
        EXPECT_EQ (*kept->bpm, 120.0) << "the host's tempo, not the fallback";
    }

    auto stopped = playingAt (9.0);
    stopped.position.playing = false;
    // A stopped report is remembered like any other. The silent blocks after it must neither
    // advance the beat nor start the transport again.
    transport.follow (stopped, 480, rate, 120.0);

    for (int block = 0; block < 3; ++block)
    {
        const auto kept = transport.follow (std::nullopt, 480, rate, 120.0);
        ASSERT_TRUE (kept.has_value());
        EXPECT_FALSE (kept->playing);
        EXPECT_EQ (*kept->ppq, 9.0) << "stopped stays stopped";
    }

    // A host that reports every block is followed report by report.
    for (const double ppq : { 100.0, 100.02, 64.0, 64.02 })
        EXPECT_EQ (*transport.follow (playingAt (ppq), 480, rate, 120.0)->ppq, ppq);
}

TEST (HostTransport, PlacesReportsWithoutABeatFromFrameTempoAndBar)
{
    struct Case
    {
        const char* name;
        // The bar count starts at zero: bar 3 in 3/4 begins at beat 9.
        std::optional<std::int64_t> frame, bar;
        double bpm;
        int numerator, denominator;
        std::optional<double> expected;
    };

    // At 120 bpm a beat is 24000 samples. In the tempo change row, frame 247200 alone would be
    // beat 10.3. Its 2.3 beats within the bar are kept and the host's bar 5 supplies the rest, 20
    // + 2.3 = 22.3. In the row with an early bar line, simply adding would give almost 12, so the
    // result has to be the position closest to the reported bar, just under 8.
    const Case cases[]{
        { "export from 1.234 s", 59232, 0, 120.0, 4, 4, 2.468 },
        { "frame alone", 480000, std::nullopt, 90.0, 4, 4, 15.0 },
        { "bar alone", std::nullopt, 3, 120.0, 3, 4, 9.0 },
        { "after a tempo change the bar comes from the host", 247200, 5, 120.0, 4, 4, 22.3 },
        { "a sample before the bar line stays in its bar", 191999, 1, 120.0, 4, 4, 8.0 - 1.0 / 24000.0 },
        { "the host's bar line a hair early", 191999, 2, 120.0, 4, 4, 8.0 - 1.0 / 24000.0 },
        { "six-eight bars are three beats", 240000, 3, 120.0, 6, 8, 10.0 },
        { "neither frame nor bar", std::nullopt, std::nullopt, 120.0, 4, 4, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayHeadReport report;
        report.frame = c.frame;
        report.bar = c.bar;
        report.position.bpm = c.bpm;
        report.position.numerator = c.numerator;
        report.position.denominator = c.denominator;
        report.position.playing = true;

        // A new transport for each row, because a remembered position from the row before could
        // fill in for missing data.
        HostTransport transport;
        const auto position = transport.follow (report, 512, rate, 120.0);
        ASSERT_TRUE (position.has_value());
        // A report with neither frame nor bar still yields a position with tempo and meter, but
        // without a beat. Presence is compared first so that the value is read only where one
        // exists.
        ASSERT_EQ (position->ppq.has_value(), c.expected.has_value());

        if (c.expected.has_value())
            EXPECT_NEAR (*position->ppq, *c.expected, 1e-9);
    }
}

TEST (HostTransport, AReportKeepsWhatItLeavesOut)
{
    HostTransport transport;
    auto threeFour = playingAt (0.0, 100.0);
    threeFour.position.numerator = 3;
    transport.follow (threeFour, 512, rate, 120.0);

    // Only the transport state changed: tempo, meter and position carry on.
    PlayHeadReport stop;
    // Nothing else is set in this report, so tempo and meter can come only from the one before.
    stop.position.playing = false;
    const auto stopped = transport.follow (stop, 512, rate, 120.0);
    ASSERT_TRUE (stopped.has_value());
    EXPECT_EQ (*stopped->bpm, 100.0);
    EXPECT_EQ (*stopped->numerator, 3);
    // The transport was playing during the first block, so its 512 samples still count: 512 * 100
    // / 2880000 is about 0.0178 beats. The stop applies from this block on.
    EXPECT_NEAR (*stopped->ppq, 512 * 100.0 / (60.0 * rate), 1e-12);
}

// A host transport seen through a play head. everyBlock reports the full position every block, as
// VST3 hosts do; otherwise the position comes without a beat, only in the block after the transport
// changed, and nothing in the others, as JUCE's LV2 wrapper passes on Ardour's transport.
struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result stands for a host that has nothing new to say, which differs from
        // reporting a stopped transport.
        if (!everyBlock && !changed)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{ 4, 4 });
        info.setIsPlaying (playing);
        info.setTimeInSamples (frame);
        // The bar is the whole number of four-beat bars before the current frame, so it agrees
        // with the 4/4 signature set above only as long as that stays 4/4.
        info.setBarCount ((juce::int64) std::floor (frame * bpm / (60.0 * rate) / 4.0));

        if (everyBlock)
            info.setPpqPosition (frame * bpm / (60.0 * rate));

        return info;
    }

    // Marks the state as changed, so the next block gets a report even if the new frame equals the
    // old one.
    void locate (juce::int64 newFrame, bool play)
    {
        frame = newFrame;
        playing = play;
        changed = true;
    }

    // Belongs after processBlock. Clearing the flag any earlier would hide the change from a host
    // that reports only once. The frame stands still while stopped.
    void advance (int samples)
    {
        if (playing)
            frame += samples;

        changed = false;
    }

    bool everyBlock = true;
    double bpm = 120.0;
    juce::int64 frame = 0;
    bool playing = false;
    bool changed = false;
};

// Renders a test signal through a new processor, so no state carries over from one call to the
// next and the play head is the only difference between runs.
juce::AudioBuffer<float> play (HostPlayHead& playHead, juce::int64 from, int numSamples)
{
    soravik::test::ProcessorHarness harness (rate, 512, 2);
    harness.processor.setPlayHead (&playHead);
    harness.processor.session().loadFactoryPreset (4);

    auto audio = soravik::test::testSignal (numSamples, rate);
    // Needed before the first block: a play head that reports only changes would otherwise stay
    // silent, and the processor would not learn the start position.
    playHead.locate (from, true);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += harness.blockSize)
    {
        // The last block may be shorter. 144000 samples are 281 blocks of 512 and one of 128, and
        // the play head must advance by that real length.
        const int length = std::min (harness.blockSize, numSamples - start);
        // This buffer refers to the memory of audio instead of copying it, so the processor's
        // output lands directly in the returned buffer.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        harness.processor.processBlock (block, midi);
        playHead.advance (length);
    }

    harness.processor.setPlayHead (nullptr);
    return audio;
}

TEST (HostTransport, ProcessorLocksToAHostThatReportsOnlyTransportChanges)
{
    const int length = (int) (3.0 * rate);
    // This is beat 2.468, in the middle of a bar and between step boundaries, so a processor that
    // began at beat 0 would gate the audio differently.
    const juce::int64 from = 59232; // 1.234 s

    HostPlayHead everyBlock, onChange;
    onChange.everyBlock = false;
    const auto reference = play (everyBlock, from, length);
    const auto first = play (onChange, from, length);
    const auto second = play (onChange, from, length);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < length; ++n)
        {
            // The positions are reached in different ways, by adding up blocks or by computing
            // from the frame, so a small rounding difference is allowed.
            ASSERT_NEAR (first.getSample (c, n), reference.getSample (c, n), 1e-5)
                << "channel " << c << " sample " << n;
            // Two runs with the same reports must match exactly, which shows that the render is
            // repeatable.
            ASSERT_EQ (second.getSample (c, n), first.getSample (c, n)) << "channel " << c << " sample " << n;
        }
}

TEST (HostTransport, ProcessorHoldsAStoppedTransport)
{
    soravik::test::ProcessorHarness harness (rate, 512, 2);
    HostPlayHead playHead;
    playHead.everyBlock = false;
    harness.processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Keeps the order the play head needs: the processor reads the report first, then advance
    // withdraws it.
    const auto block = [&]
    {
        buffer.clear();
        harness.processor.processBlock (buffer, midi);
        playHead.advance (512);
    };

    playHead.locate (96000, true);
    // Only the first of these two blocks carries a report. The second must stay synced from what
    // was remembered.
    block();
    block();
    EXPECT_TRUE (harness.processor.session().status().hostSynced);
    EXPECT_FALSE (harness.processor.session().status().hostStopped);

    playHead.locate (96000, false);

    // The stop is reported in the first block only, so the other three show that silence does not
    // bring the transport back to playing.
    for (int i = 0; i < 4; ++i)
    {
        block();
        EXPECT_TRUE (harness.processor.session().status().hostStopped) << "block " << i;
    }

    harness.processor.setPlayHead (nullptr);
}

// With the legacy crossover at 120 bpm, 16 steps of 4/4 last 6000 samples each. Hosts that hand over
// the input's position see the first boundary 256 samples late, behind the crossover; hosts that
// compensate latency themselves hand over the output's position and see it on time.
TEST (HostTransport, LatencyIsSubtractedOnlyForHostsThatDoNotCompensate)
{
    struct Case
    {
        const char* name;
        bool compensates, sync;
        // Index of the first sample whose status shows step 1, counted from the start of playback.
        int firstBoundary;
    };

    // The boundary is at 6000 samples without the delay and at 6000 + 256 with it. In the last row
    // the internal clock is in use, so the host's compensation must make no difference.
    const Case cases[]{
        { "host hands over the input's position", false, true, 6256 },
        { "host compensates", true, true, 6000 },
        { "compensating host, internal clock", true, false, 6256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        soravik::test::ProcessorHarness harness (rate, 1, 1);
        auto& processor = harness.processor;
        CorvanileProcessorTestAccess::setHostCompensatesLatency (processor, c.compensates);
        HostPlayHead playHead;
        processor.setPlayHead (&playHead);
        processor.session().set ("sync", c.sync ? 1.0f : 0.0f);
        processor.session().set ("b2_steps", 16.0f);
        processor.session().set ("b2_num", 4.0f);
        processor.session().set ("b2_den", 0.0f);
        processor.session().requestRestart();
        playHead.locate (0, true);

        juce::AudioBuffer<float> sample (2, 1);
        juce::MidiBuffer midi;
        // -1 means not found yet. It also keeps the loop going, and if no boundary turns up it
        // fails the comparison below.
        int boundary = -1;

        for (int n = 0; n < 6300 && boundary < 0; ++n)
        {
            sample.clear();
            processor.processBlock (sample, midi);
            playHead.advance (1);

            // Readings from the first 1000 samples are passed over, which is far below both
            // expected boundaries, so only the change from step 0 to step 1 can count.
            if (n > 1000 && processor.session().status().currentStep[2] == 1)
                boundary = n;
        }

        EXPECT_EQ (boundary, c.firstBoundary);
        // The play head is destroyed before the harness at the end of each pass, so it is detached
        // while both still exist.
        processor.setPlayHead (nullptr);
    }
}
} // namespace
