#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Engine.h"
#include "parameters/ParameterLayout.h"
#include "rhythm/HostTransport.h"
#include "state/EditHistory.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The plug-in object: one instance per host slot. Audio thread: prepareToPlay, reset, processBlock,
// processBlockBypassed. Message thread (or a host thread for the state calls): everything else.
class CorvanileProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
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

    // Marks the sound as edited for every change the processor does not make itself. Any thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();
    static juce::String bandId (int band, const juce::String& name);

    // Processes one block in place (audio thread).
    void render (juce::AudioBuffer<float>& buffer, bool bypassed);

    void updateLatency();
    void setProcessingRevision (int revision);
    int getProcessingRevision() const noexcept { return processingRevision.load(); }
    int precisionLatencySamples() const noexcept { return precisionLatency.load(); }
    int activeLatencySamples() const noexcept;

    // One complete parameter gesture in the parameter's own units (message thread).
    void set (const juce::String& id, float value);

    juce::AudioProcessorValueTreeState& parameters() noexcept { return tree; }
    const juce::AudioProcessorValueTreeState& parameters() const noexcept { return tree; }

    //==============================================================================
    // Session state, preset metadata and recall.
    bool validateAndRestore (const juce::ValueTree& state, juce::String& error, bool fromSession);
    void setPresetMetadata (int index, const juce::String& title, bool modified);
    juce::String presetName() const;

    // Factory presets.
    void preset (int index);
    static juce::String factoryName (int index);
    static juce::String factoryCategory (int index);
    static juce::String factoryDescription (int index);

    // Preset files (message thread).
    juce::String presetXml();
    bool writePreset (const juce::File& file, juce::String& error);
    bool readPreset (const juce::File& file, juce::String& error);
    bool loadPresetXml (const juce::String& text, juce::String& error, const juce::String& fallbackTitle);

    //==============================================================================
    // Conversation (message thread; raw parameter reads only).
    bool conversationEnabled() const;
    bool conversationBandEligible (int band) const;
    void conversationRecipe (int index);

    // Drains the analyzer queue (message thread). Returns the number of samples appended.
    int readAnalyzer (float* left, int maxSamples, float* right);

    //==============================================================================
    // Status published by the audio thread for the editor.
    std::atomic<float> currentTempo{ 120.0f };
    std::atomic<bool> hostSynced{ false };
    std::atomic<bool> hostStopped{ false };
    std::atomic<bool> restartRequest{ false };
    std::atomic<float> currentSampleRate{ 48000.0f };
    std::array<std::atomic<int>, corvanile::numBands> currentStep{};
    std::array<std::array<std::atomic<float>, corvanile::maxSteps>, corvanile::numBands> evolvedVelocity{};
    std::atomic<int> phraseBar{ 0 };
    std::atomic<int> phraseLength{ 8 };
    std::array<std::atomic<float>, corvanile::numBands> bandLevel{};
    std::atomic<float> makeupDb{ 0.0f };
    std::atomic<bool> clipEvent{ false };
    std::atomic<bool> inputActive{ false };
    std::atomic<juce::uint32> lastBlockMs{ 0 };
    std::atomic<int> conversationSpeaker{ -1 };
    std::atomic<int> conversationPrevious{ -1 };
    std::atomic<int> conversationBar{ -1 };
    std::array<std::atomic<float>, corvanile::numBands> conversationLevel{};

    // Preset metadata and recall status.
    std::atomic<int> presetIndex{ -1 };
    std::atomic<bool> presetModified{ false };
    std::atomic<int> recallStatus{ 0 };
    std::atomic<bool> restoring{ false };
    std::atomic<float> uiScale{ 1.0f };
    std::atomic<bool> uiScaleRestored{ false };
    std::atomic<bool> legacyHeight{ false };

    // The editor's undo history; it outlives editor windows and is dropped by a session restore.
    corvanile::EditHistory editHistory;

private:
    // Cached raw value pointers of one band, read by the audio thread once per block.
    struct BandPointers
    {
        std::atomic<float>* num = nullptr;
        std::atomic<float>* den = nullptr;
        std::atomic<float>* steps = nullptr;
        std::atomic<float>* phase = nullptr;
        std::atomic<float>* width = nullptr;
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* release = nullptr;
        std::atomic<float>* depth = nullptr;
        std::atomic<float>* gain = nullptr;
        std::atomic<float>* solo = nullptr;
        std::atomic<float>* mute = nullptr;
        std::atomic<float>* relation = nullptr;
        std::atomic<float>* source = nullptr;
        std::atomic<float>* interaction = nullptr;
        std::atomic<float>* reply = nullptr;
        std::atomic<float>* stepMode = nullptr;
        std::atomic<float>* rate = nullptr;
        std::atomic<float>* convJoin = nullptr;
        std::atomic<float>* convProtect = nullptr;
        std::atomic<float>* convPriority = nullptr;
        std::array<std::atomic<float>*, corvanile::stageBandNameCount> stage{};
        std::array<std::atomic<float>*, corvanile::maxSteps> velocity{};
        std::array<std::atomic<float>*, corvanile::maxSteps> lock{};
        std::array<std::array<std::atomic<float>*, corvanile::maxSteps>, corvanile::stageStepNameCount>
            stageSteps{};
    };

    struct GlobalPointers
    {
        std::atomic<float>* sync = nullptr;
        std::atomic<float>* bpm = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* stereo = nullptr;
        std::atomic<float>* swing = nullptr;
        std::array<std::atomic<float>*, 3> cut{};
        std::atomic<float>* evolve = nullptr;
        std::atomic<float>* seed = nullptr;
        std::atomic<float>* returnBars = nullptr;
        std::atomic<float>* motion = nullptr;
        std::atomic<float>* autoLevel = nullptr;
        std::atomic<float>* makeupMax = nullptr;
        std::array<std::atomic<float>*, 5> convOn{};
        std::array<std::atomic<float>*, 5> convAmount{};
        std::atomic<float>* convStyle = nullptr;
        std::atomic<float>* convCapacity = nullptr;
        std::atomic<float>* convBars = nullptr;
        std::atomic<float>* convForm = nullptr;
        std::atomic<float>* convPath = nullptr;
        std::atomic<float>* convTogether = nullptr;
        std::atomic<float>* convLeader = nullptr;
        std::atomic<float>* convTurn = nullptr;
        std::array<std::atomic<float>*, corvanile::stageGlobalNameCount> stage{};
    };

    std::atomic<float>* pointerFor (const juce::String& id);
    void cacheParameterPointers();
    void forEachRangedParameter (const std::function<void (juce::RangedAudioParameter&)>& visit);
    corvanile::BlockSettings readBlockSettings (const corvanile::BlockClock& clock) const noexcept;
    // The host's transport for a block of numSamples, read from the play head and carried across
    // the blocks in which it reports nothing (audio thread).
    std::optional<corvanile::HostPosition> followHostTransport (int numSamples);
    corvanile::ConversationOptions readConversationOptions() const noexcept;
    std::array<float, 5> conversationTargets (bool motion) const noexcept;
    void publishStatus (const corvanile::EngineStatus& status) noexcept;

    friend struct CorvanileProcessorTestAccess;

    juce::AudioProcessorValueTreeState tree;
    std::unique_ptr<juce::AudioParameterBool> hostBypass;
    std::atomic<float> zeroValue{ 0.0f };
    GlobalPointers globals;
    std::array<BandPointers, corvanile::numBands> bands;

    // All signal state; the processor only adapts parameters, play head and status to it.
    corvanile::Engine engine;
    double sampleRate = 48000.0;
    corvanile::HostTransport hostTransport;

    // Hosts that compensate plug-in latency themselves (Ardour) hand over the position of the output
    // samples, so the gates take it as it is; other hosts, and the renderer, hand over the position
    // of the input samples, which the gates trail by the crossover latency. Set at construction.
    bool hostCompensatesLatency = false;

    juce::CriticalSection latencyLock;
    juce::CriticalSection titleLock;
    juce::String presetTitle{ "Init / Custom" };

    std::atomic<int> processingRevision{ 2 };
    std::atomic<int> precisionLatency{ 1088 };
    int previousBlockRevision = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvanileProcessor)
};
