/*
 * Checks the processor from the host's side: bus layouts, names, latency and tail, sample rates,
 * change notifications, and blocks with no samples or with extra channels. Tests that need a
 * prepared processor go through ProcessorHarness, which takes a rate, a block size and a revision;
 * the others build a bare CorvanileProcessor. The processing revision links several of them,
 * because it decides the reported latency and, when it changes, marks the sound as edited.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"

namespace
{
using soravik::test::ProcessorHarness;
using Layout = juce::AudioProcessor::BusesLayout;

// Each channel set becomes one bus, in list order. An empty list leaves that side without buses,
// which the test below uses for a layout with no input.
Layout makeLayout (std::initializer_list<juce::AudioChannelSet> inputs,
                   std::initializer_list<juce::AudioChannelSet> outputs)
{
    Layout layout;

    for (const auto& set : inputs)
        layout.inputBuses.add (set);

    for (const auto& set : outputs)
        layout.outputBuses.add (set);

    return layout;
}

TEST (ProcessorFrame, AcceptsOnlyOneStereoInAndOneStereoOut)
{
    CorvanileProcessor processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    EXPECT_TRUE (processor.isBusesLayoutSupported (makeLayout ({ stereo }, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout ({ mono }, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout ({ stereo }, { mono })));
    // Two stereo inputs are two buses, not one bus of four channels; a second input is refused
    // even when both are stereo.
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout ({ stereo, stereo }, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (makeLayout ({}, { stereo })));
    EXPECT_FALSE (processor.isBusesLayoutSupported (
        makeLayout ({ juce::AudioChannelSet::create5point1() }, { stereo })));
}

TEST (ProcessorFrame, IdentityAndPrograms)
{
    CorvanileProcessor processor;
    EXPECT_EQ (processor.getName(), "SORAVIK");
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default") << "hosts show an empty name as a blank entry";
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    ASSERT_NE (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.getParameters().contains (processor.getBypassParameter()))
        << "the bypass switch is not part of the sound";
}

TEST (ProcessorFrame, LatencyAndTailPerRevision)
{
    struct Case
    {
        double rate;
        int revision;
        int latency;
        int tailSamples;
    };

    // Revision 1 reports 256 and 513 samples at both rates, while revision 2 grows with the rate,
    // from 1088 at 48 kHz to 2176 at 96 kHz. Its tail is written as latency plus the rest: 1088 +
    // 2049 = 3137 samples, or about 0.0654 s at 48 kHz.
    const Case cases[]{
        { 48000.0, 1, 256, 513 },          { 96000.0, 1, 256, 513 },      { 48000.0, 2, 1088, 1088 + 2049 },
        { 44100.0, 2, 1005, 1005 + 1883 }, { 8000.0, 2, 235, 235 + 343 }, { 96000.0, 2, 2176, 2176 + 4097 },
    };

    for (const auto& row : cases)
    {
        ProcessorHarness harness (row.rate, 512, row.revision);
        EXPECT_EQ (harness.processor.getLatencySamples(), row.latency) << row.rate << " rev " << row.revision;
        EXPECT_NEAR (harness.processor.getTailLengthSeconds(), row.tailSamples / row.rate, 1.0e-9)
            << row.rate << " rev " << row.revision;
    }
}

TEST (ProcessorFrame, RevisionSwitchReportsLatencyAtOnceAndMarksTheSoundEdited)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    // Clears the mark first, so that the edited state seen below can only come from the revision
    // switch.
    processor.session().clearModified();

    processor.session().setProcessingRevision (1);
    // No block has been processed since the switch: the new latency must be reported straight
    // away, not when audio next runs.
    EXPECT_EQ (processor.getLatencySamples(), 256);
    EXPECT_TRUE (processor.session().presetIdentity().modified);

    processor.session().clearModified();
    processor.session().setProcessingRevision (1);
    EXPECT_FALSE (processor.session().presetIdentity().modified)
        << "selecting the same revision changes nothing";

    // Revisions outside 1 to 2 are clamped, not refused: 7 becomes 2, with the latency to match,
    // and -4 becomes 1.
    processor.session().setProcessingRevision (7);
    EXPECT_EQ (processor.session().processingRevision(), 2);
    EXPECT_EQ (processor.getLatencySamples(), 1088);
    processor.session().setProcessingRevision (-4);
    EXPECT_EQ (processor.session().processingRevision(), 1);
}

TEST (ProcessorFrame, SampleRatesAreSettledAndClamped)
{
    struct Case
    {
        double requested, prepared;
    };

    // Zero, negative and NaN rates fall back to 48000. Other rates are clamped to 8000 to 384000,
    // so 4000 becomes 8000 and 500000 becomes 384000, while 88200 passes through unchanged.
    for (const auto& row : { Case{ 0.0, 48000.0 }, Case{ -44100.0, 48000.0 },
                             Case{ std::numeric_limits<double>::quiet_NaN(), 48000.0 },
                             Case{ 500000.0, 384000.0 }, Case{ 4000.0, 8000.0 }, Case{ 88200.0, 88200.0 } })
    {
        CorvanileProcessor processor;
        processor.prepareToPlay (row.requested, 512);
        EXPECT_FLOAT_EQ (processor.session().status().sampleRate, (float) row.prepared) << row.requested;
    }
}

TEST (ProcessorFrame, SetIgnoresNonFiniteValuesAndUnknownIdentifiers)
{
    // Counts value changes and gesture starts separately, so a set that opens a gesture without
    // changing a value would still be noticed.
    struct CountingListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        int changes = 0, gestures = 0;
    };

    CorvanileProcessor processor;
    CountingListener listener;
    processor.addListener (&listener);

    const float before = processor.session().tree().getRawParameterValue ("bpm")->load();
    processor.session().set ("bpm", std::numeric_limits<float>::quiet_NaN());
    processor.session().set ("bpm", std::numeric_limits<float>::infinity());
    processor.session().set ("noSuchParameter", 1.0f);
    EXPECT_EQ (processor.session().tree().getRawParameterValue ("bpm")->load(), before);
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (listener.gestures, 0);

    processor.session().set ("bpm", 90.0f);
    // Compared with a tolerance because the value passes through the normalised range: 90 in 30 to
    // 300 is 60 / 270, which a float cannot hold exactly.
    EXPECT_NEAR (processor.session().tree().getRawParameterValue ("bpm")->load(), 90.0f, 1.0e-3f);
    EXPECT_EQ (listener.changes, 1);
    // One set gives one change inside one gesture, so the host sees it as a single user action.
    EXPECT_EQ (listener.gestures, 1);
    // The listener is declared after the processor and is destroyed first, so it has to be
    // detached before the scope ends.
    processor.removeListener (&listener);
}

TEST (ProcessorFrame, ZeroSampleBlockTouchesNothing)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    // Leaves a request waiting that a block with samples would take, which makes an early use of
    // it visible.
    processor.session().requestRestart();

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    EXPECT_TRUE (processor.session().restartRequestPending())
        << "an empty block must not take the restart request";
    EXPECT_EQ (processor.session().status().lastBlockMs, 0u);
}

TEST (ProcessorFrame, ExtraChannelsAreCleared)
{
    ProcessorHarness harness;
    juce::AudioBuffer<float> buffer (4, 256);

    // Fills all four channels with a non-zero value, so silence in the last two proves that the
    // processor cleared them.
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 256);

    juce::MidiBuffer midi;
    harness.processor.processBlock (buffer, midi);

    // Channels 0 and 1 carry the processed stereo signal and are left out on purpose.
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (buffer.getMagnitude (c, 0, 256), 0.0f) << c;
}
} // namespace
