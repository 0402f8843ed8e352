// Stresses the state calls against rendering and the editor's polling: one thread renders blocks
// the way the stand-alone player does (under the callback lock), a host thread saves and restores
// sessions, and the message thread loads factory presets, imports a preset file, makes parameter
// gestures and polls the status like the editor's timer, while one more thread keeps reading the
// preset title as the preset selector does. Built and run under ThreadSanitizer by
// scripts/tsan.sh; every loop is bounded, so the run ends by itself.
#include "PluginProcessor.h"
#include "state/PresetFiles.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
constexpr int stateRounds = 120;
constexpr int messageRounds = 120;
constexpr int blockSize = 256;

juce::MemoryBlock sessionOf (int presetIndex, bool edited)
{
    CorvanileProcessor source;
    source.session().loadFactoryPreset (presetIndex);

    if (edited)
    {
        source.session().set ("b2_width", 0.3f);
        source.session().setProcessingRevision (1);
        source.session().setInterfaceScale (1.5f);
    }

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    return blob;
}

juce::String presetFileOf (int presetIndex)
{
    CorvanileProcessor source;
    source.session().loadFactoryPreset (presetIndex);
    return corvanile::presetText (source.session());
}

// The editor's view of the processor, read the way its timer does.
struct EditorPoll final : juce::Timer
{
    explicit EditorPoll (CorvanileProcessor& p)
        : processor (p)
    {
        startTimer (1);
    }
    ~EditorPoll() override { stopTimer(); }

    void timerCallback() override
    {
        checksum += processor.session().presetTitle().length() + processor.session().presetIdentity().index +
                    (int) processor.session().recallStatus() +
                    (processor.session().presetIdentity().modified ? 1 : 0) +
                    processor.session().processingRevision() + (int) processor.session().interfaceScale() +
                    processor.session().status().currentStep[1] + processor.session().status().phraseBar;
        const auto status = processor.session().status(); // the board the editor reads
        checksum += status.phraseBar + status.currentStep[1] + (int) status.evolvedVelocity[2][3] +
                    (int) status.bandLevel[0] + (int) status.clipCount;
        processor.session().takeRestoredInterfaceScale();

        if (ticks % 10 == 0)
            processor.session().setInterfaceScale (ticks % 20 == 0 ? 1.25f : 1.0f); // the user zooms
        ++ticks;
    }

    CorvanileProcessor& processor;
    long checksum = 0;
    int ticks = 0;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const std::array<juce::MemoryBlock, 3> sessions{ sessionOf (3, false), sessionOf (16, true),
                                                     juce::MemoryBlock ("refused!!", 9) };
    const auto presetFile = presetFileOf (9);

    CorvanileProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stateDone{ false };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);

            while (!stateDone.load())
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });

    std::thread host (
        [&]
        {
            for (int round = 0; round < stateRounds; ++round)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);

                const auto& blob = sessions[(size_t) round % sessions.size()];
                processor.setStateInformation (blob.getData(), (int) blob.getSize());

                if (round % 5 == 0)
                    processor.setStateInformation (saved.getData(), (int) saved.getSize());
            }

            stateDone.store (true);
        });

    // The preset selector's view of the title, read with no other synchronisation, so an unguarded
    // title is reported however the other threads happen to order themselves.
    std::atomic<long> titleReads{ 0 };
    std::thread titles (
        [&]
        {
            long length = 0;

            while (!stateDone.load (std::memory_order_relaxed))
            {
                length += processor.session().presetTitle().length();
                titleReads.fetch_add (1, std::memory_order_relaxed);
            }

            titleReads.fetch_add (length % 2, std::memory_order_relaxed);
        });

    EditorPoll poll (processor);
    int round = 0;
    long checksum = 0;

    while (!stateDone.load() || round < messageRounds)
    {
        processor.session().loadFactoryPreset (round % 24);
        processor.session().set ("b1_width", 0.2f + 0.01f * (float) (round % 50));
        processor.session().set ("mix", (float) (round % 2));

        if (round % 4 == 0)
        {
            juce::String error;
            corvanile::loadPresetText (processor.session(), presetFile, error, "Imported Stress");
        }

        if (round % 6 == 0)
            checksum += corvanile::presetText (processor.session()).length();

        if (round % 7 == 0)
            processor.session().setProcessingRevision (1 + round % 2);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        ++round;
    }

    host.join();
    audio.join();
    titles.join();

    std::printf ("stress: %d state rounds, %d message rounds, %d blocks, %d editor polls (%ld)\n",
                 stateRounds, round, blocks.load(), poll.ticks, (poll.checksum + checksum) % 10);
    return blocks.load() > 0 && poll.ticks > 0 ? 0 : 1;
}
