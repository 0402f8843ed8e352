#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The board the editor reads follows the processor's preparation and resets at once, not only
// after the next block: a stopped host sends no blocks for the editor to learn from.
TEST (StatusPublishing, PreparationAndResetReachTheBoardBeforeAnyBlock)
{
    CorvanileProcessor processor;
    auto& session = processor.session();
    EXPECT_EQ (session.status().evolvedVelocity[1][1], session.band (1).velocity[1].value())
        << "before the first block the steps read as saved";

    processor.setPlayConfigDetails (2, 2, 44100.0, 256);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (session.status().sampleRate, 44100.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int blocks = 0;

    for (; blocks < 400 && session.status().currentStep[0] == 0; ++blocks)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) i));

        processor.processBlock (buffer, midi);
    }

    ASSERT_NE (session.status().currentStep[0], 0) << "the steps move while blocks play";
    EXPECT_NE (session.status().lastBlockMs, 0u);

    processor.reset();
    const auto& reset = session.status();
    EXPECT_EQ (reset.currentStep, (std::array<int, corvanile::numBands>{}));
    EXPECT_EQ (reset.lastBlockMs, 0u);
    EXPECT_EQ (reset.conversationSpeaker, -1);
    EXPECT_EQ (reset.sampleRate, 44100.0f);
}
} // namespace
