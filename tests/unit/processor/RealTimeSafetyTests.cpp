/*
 * Counts heap allocations made while the processor handles a block and expects none, since an
 * allocation can stall the audio thread. Most tests set up a session and then call
 * allocationsWhileRendering, which feeds blocks of a sine and counts around processBlock alone.
 * Parameter changes, preset loads and revision switches happen between blocks, outside the counted
 * span, but the work they cause inside the next block is counted.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

namespace
{
using soravik::test::ProcessorHarness;
using soravik::test::ScopedAllocationCount;

// Renders about `seconds` of signal in blocks of `block` samples and returns the number of heap
// allocations made inside processBlock.
size_t allocationsWhileRendering (CorvanileProcessor& processor, double rate, int block, double seconds,
                                  bool moveCrossovers = false)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Renders at least four blocks even when the time asks for fewer: 0.1 s at 44100 Hz in blocks
    // of 4096 would be only one.
    const int blocks = std::max (4, (int) (seconds * rate / block));
    auto* cut2 = processor.session().tree().getParameter ("cut2");
    size_t allocations = 0;

    for (int i = 0; i < blocks; ++i)
    {
        // The sample position runs on from block to block, so the sine has no jumps at block
        // borders, and the offset by c makes the two channels differ.
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < block; ++n)
                buffer.setSample (c, n, 0.3f * (float) std::sin (0.01 * (i * block + n) + c));

        // Sweeps cut2 from 0 to 0.98 of its range over 50 blocks and then jumps back. Block 25
        // gives 0.5, which is 900 + 0.5 * 4100 = 2950. It stays above the counter because
        // notifying the host is not part of rendering.
        if (moveCrossovers)
            cut2->setValueNotifyingHost ((float) ((i % 50) / 50.0));

        // Must come after the buffer is filled and the crossover moved, so that only processBlock
        // is counted.
        ScopedAllocationCount count;
        processor.processBlock (buffer, midi);
        allocations += count.allocations();
    }

    return allocations;
}

TEST (RealTimeSafety, ProcessBlockNeverAllocatesAtAnyRateOrBlockSize)
{
    for (int revision : { 1, 2 })
        for (double rate : { 44100.0, 48000.0, 96000.0, 384000.0 })
        {
            ProcessorHarness harness (rate, 4096, revision);

            // All sizes run on one harness prepared for 4096, the largest of them. Single-sample
            // blocks get 0.02 s instead of 0.1 s to limit the calls: 7680 instead of 38400 at 384
            // kHz.
            for (int block : { 1, 7, 64, 512, 4096 })
                EXPECT_EQ (
                    allocationsWhileRendering (harness.processor, rate, block, block == 1 ? 0.02 : 0.1), 0u)
                    << "revision " << revision << ", " << rate << " Hz, block " << block;
        }
}

TEST (RealTimeSafety, BypassRevisionChangesAndCrossoverGlidesDoNotAllocate)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    EXPECT_EQ (allocationsWhileRendering (processor, 48000.0, 256, 0.1, true), 0u);

    for (int i = 0; i < 20; ++i)
    {
        // Alternating on every pass means each counted block is the first one after a real
        // revision change.
        processor.session().setProcessingRevision (
            i % 2 == 0 ? 1 : 2); // message thread; the block resets the engine
        buffer.clear();
        ScopedAllocationCount count;

        // Bypass comes every third block and the revision changes every block, so bypass meets
        // both: block 0 with revision 1, block 3 with revision 2.
        if (i % 3 == 0)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        EXPECT_EQ (count.allocations(), 0u) << "block " << i;
    }
}

TEST (RealTimeSafety, MotionRelationsAndEveryConversationSectionDoNotAllocate)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    processor.session().set ("motion", 1.0f);
    processor.session().set ("evolve", 1.0f);

    const int relations[]{ 0, 1, 2, 3 };

    for (int b = 0; b < 4; ++b)
    {
        // Spreads the four relation values over the bands, giving 1, 2, 3 and 0 for bands 0 to 3,
        // so all of them run in the same render.
        processor.session().set (corvanile::bandIdentifier (b, "relation"), (float) relations[(b + 1) % 4]);
        processor.session().set (corvanile::bandIdentifier (b, "interaction"), 1.0f);
    }

    for (const char* section : { "Relay", "Pocket", "Phrase", "Handoff", "Ensemble" })
    {
        processor.session().set (juce::String ("conv") + section + "On", 1.0f);
        processor.session().set (juce::String ("conv") + section + "Amount", 1.0f);
    }

    // Moves four choices together through 0, 1 and 2. Each setting renders 46 blocks of 512
    // samples and then 342 blocks of 7, which puts block borders at very different places.
    for (int style = 0; style < 3; ++style)
    {
        processor.session().set ("convStyle", (float) style);
        processor.session().set ("convForm", (float) style);
        processor.session().set ("convPath", (float) style);
        processor.session().set ("convTogether", (float) style);
        EXPECT_EQ (allocationsWhileRendering (processor, 48000.0, 512, 0.5), 0u) << "style " << style;
        EXPECT_EQ (allocationsWhileRendering (processor, 48000.0, 7, 0.05), 0u) << "style " << style;
    }
}

TEST (RealTimeSafety, EveryStageRendererRuleAndSwitchDoesNotAllocate)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    processor.session().set ("stageMaster", 1.0f);

    for (int b = 0; b < 4; ++b)
    {
        processor.session().set (corvanile::bandIdentifier (b, "heightEnable"), 1.0f);
        processor.session().set (corvanile::bandIdentifier (b, "depth"),
                                 b % 2 == 0 ? 1.0f : 0.4f); // closed and open moves
        // Neighbouring steps lie far apart, at -0.8 and 0.9, so the position has to travel on each
        // step instead of resting.
        for (int j = 0; j < 32; ++j)
            processor.session().set (corvanile::bandIdentifier (b, "x" + juce::String (j)),
                                     j % 2 == 0 ? -0.8f : 0.9f);
    }

    // Five rounds are enough for every band to meet all four renderers and all five space rules.
    // Round 4 returns to the renderers of round 0, this time with panOnly on.
    for (int round = 0; round < 5; ++round)
    {
        processor.session().set ("spaceMode", (float) (round % 2));
        processor.session().set ("panOnly", round == 4 ? 1.0f : 0.0f);

        for (int b = 0; b < 4; ++b)
        {
            processor.session().set (corvanile::bandIdentifier (b, "renderer"), (float) ((b + round) % 4));
            processor.session().set (corvanile::bandIdentifier (b, "spaceRule"), (float) ((b + round) % 5));
            processor.session().set (corvanile::bandIdentifier (b, "spaceRandom"),
                                     round % 2 == 1 ? 1.0f : 0.0f);
            processor.session().set (corvanile::bandIdentifier (b, "space"), 2.0f + 7.0f * (float) round);
        }

        EXPECT_EQ (allocationsWhileRendering (processor, 48000.0, 512, 0.5), 0u) << "round " << round;
        EXPECT_EQ (allocationsWhileRendering (processor, 48000.0, 7, 0.05), 0u) << "round " << round;
    }
}

TEST (RealTimeSafety, EveryFactoryPresetRendersWithoutAllocating)
{
    ProcessorHarness harness;

    // Uses one harness throughout, so each preset is loaded over the engine state the previous one
    // left behind.
    for (int index = 0; index < 24; ++index)
    {
        harness.processor.session().loadFactoryPreset (index);
        EXPECT_EQ (allocationsWhileRendering (harness.processor, 48000.0, 512, 0.25), 0u)
            << "preset " << index;
    }
}
} // namespace

// A host that reports its transport only now and then, without a beat position, as LV2 hosts may:
// carrying and placing the transport happens on the audio thread too.
TEST (RealTimeSafety, FollowingAHostTransportDoesNotAllocate)
{
    struct OccasionalPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            // Answers on calls 1, 8, 15 and so on, and gives an empty result in between, so the
            // processor has to carry the transport on by itself.
            if (++calls % 7 != 1)
                return {};

            PositionInfo info;
            info.setBpm (128.0);
            info.setTimeSignature (TimeSignature{ 7, 8 });
            // Position, bar and play state follow from the call number. Call 8 reports sample 4096
            // in bar 0 and playing; call 15 reports sample 7680 in bar 1 and stopped.
            info.setTimeInSamples (calls * 512);
            info.setBarCount (calls / 10);
            info.setIsPlaying (calls % 3 != 0);
            return info;
        }

        // Mutable because getPosition is const, yet has to count its calls.
        mutable juce::int64 calls = 0;
    };

    ProcessorHarness harness;
    OccasionalPlayHead playHead;
    harness.processor.setPlayHead (&playHead);
    EXPECT_EQ (allocationsWhileRendering (harness.processor, 48000.0, 512, 0.5), 0u);
    // Half a second in blocks of 512 is 46 blocks, so more than 40 calls shows that the transport
    // was really read while allocations were counted.
    EXPECT_GT (playHead.calls, 40) << "the play head was asked every block";
    // The play head is declared after the harness and is destroyed first, so the processor must
    // let go of the pointer before that.
    harness.processor.setPlayHead (nullptr);
}
