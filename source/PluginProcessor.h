#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Engine.h"
#include "rhythm/HostTransport.h"
#include "session/Session.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The plug-in object: one instance per host slot. Audio thread: prepareToPlay, reset, processBlock,
// processBlockBypassed. Message thread (or a host thread for the state calls): everything else.
class CorvanileProcessor : public juce::AudioProcessor
{
public:
    CorvanileProcessor();
    ~CorvanileProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the one program by name; an empty name shows as a blank entry.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The processor's own bypass switch, kept out of the parameter list and preset files, so that
    // wrappers route host bypass through it (and our crossfade) instead of adding one of theirs. The
    // session document carries its value, so a host's bypass survives saving and reloading.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    // The model the editor, the presets and the state documents work on.
    corvanile::Session& session() noexcept { return model; }
    const corvanile::Session& session() const noexcept { return model; }

    // Processes one block in place (audio thread).
    void render (juce::AudioBuffer<float>& buffer, bool bypassed);

    // Reports the latency of the crossover in use to the host (any thread).
    void updateLatency();
    int precisionLatencySamples() const noexcept { return precisionLatency.load(); }
    int activeLatencySamples() const noexcept;

    // Drains the analyzer queue (message thread). Returns the number of samples appended.
    int readAnalyzer (float* left, int maxSamples, float* right);

private:
    // The host's transport for a block of numSamples, read from the play head and carried across
    // the blocks in which it reports nothing (audio thread).
    std::optional<corvanile::HostPosition> followHostTransport (int numSamples);
    void publishStatus (const corvanile::EngineStatus& status, const corvanile::BlockClock& clock) noexcept;

    friend struct CorvanileProcessorTestAccess;

    corvanile::Session model;

    std::unique_ptr<juce::AudioParameterBool> hostBypass;
    // The last record published (the audio thread's, or prepareToPlay's while no block runs).
    corvanile::StatusRecord published;

    // All signal state; the processor only adapts parameters, play head and status to it.
    corvanile::Engine engine;
    double sampleRate = 48000.0;
    corvanile::HostTransport hostTransport;

    // Hosts that compensate plug-in latency themselves (Ardour) hand over the position of the output
    // samples, so the gates take it as it is; other hosts, and the renderer, hand over the position
    // of the input samples, which the gates trail by the crossover latency. Set at construction.
    bool hostCompensatesLatency = false;

    juce::CriticalSection latencyLock;

    std::atomic<int> precisionLatency{ 1088 };
    int previousBlockRevision = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanileProcessor)
};
