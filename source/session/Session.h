#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "session/EditHistory.h"
#include "session/ParameterHandles.h"
#include "session/StatusBoard.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace corvanile
{
// How the last recall of a session document went. The numbers are stable: tests and hosts' logs
// have seen them.
enum class RecallStatus : int
{
    recalled = 0, // applied as stored
    repaired = 1, // applied, with values or versions brought into range
    refused = 2   // a host handed over something unreadable; nothing changed
};

// Which preset the sound came from, and how the editor window was last sized.
struct PresetIdentity
{
    int index = -1; // factory preset 0..23, or -1 for any other sound
    juce::String title;
    bool modified = false;
    RecallStatus recall = RecallStatus::recalled;
    float interfaceScale = 1.0f;

    bool operator== (const PresetIdentity& other) const
    {
        return index == other.index && title == other.title && modified == other.modified &&
               recall == other.recall && interfaceScale == other.interfaceScale;
    }
};

// The model that the processor plays and the editor shows: the parameter tree with its typed
// handles, the status board, the preset identity, the edit history and the conversation controls.
// It outlives every editor window. Message thread unless a member says otherwise.
class Session : private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr const char* treeType = "CorvanileState";
    static constexpr int maxPresetTitleLength = 128; // characters kept of a preset title

    // `processor` owns the session and hosts its parameters; its callback lock is held while a whole
    // sound is written, so that no block plays half of it.
    explicit Session (juce::AudioProcessor& processor);
    ~Session() override;

    //==============================================================================
    // Parameters.
    juce::AudioProcessorValueTreeState& tree() noexcept { return parameterTree; }
    const juce::AudioProcessorValueTreeState& tree() const noexcept { return parameterTree; }

    // A copy of the tree's state: what a document is written from (any thread).
    juce::ValueTree copyTree() const;

    const GlobalParameters& global() const noexcept { return globals; }
    const BandParameters& band (int index) const noexcept;

    // One complete gesture in the parameter's own units; unknown identifiers and non-finite values
    // are ignored.
    void set (const juce::String& id, float value);

    // Every ranged parameter in host order.
    std::vector<juce::RangedAudioParameter*> rangedParameters() const;

    //==============================================================================
    // Status, published by the audio thread once per block.
    void publishStatus (const StatusRecord& record) noexcept { board.publish (record); } // audio thread
    StatusRecord status() noexcept { return board.snapshot(); }                          // message thread

    // The editor's restart button: the audio thread takes it at its next block (any thread).
    void requestRestart() noexcept { restartRequested.store (true); }
    bool takeRestartRequest() noexcept { return restartRequested.exchange (false); } // audio thread
    bool restartRequestPending() const noexcept { return restartRequested.load(); }

    //==============================================================================
    // Preset identity (any thread reads; the message thread or a host's state call writes).
    PresetIdentity presetIdentity() const;
    juce::String presetTitle() const;
    void setPresetIdentity (int index, const juce::String& title, bool modified);
    void markModified() noexcept { modifiedFlag.store (true); }
    void clearModified() noexcept { modifiedFlag.store (false); }
    RecallStatus recallStatus() const noexcept { return (RecallStatus) recallFlag.load(); }
    void setRecallStatus (RecallStatus status) noexcept { recallFlag.store ((int) status); }

    float interfaceScale() const noexcept { return scale.load(); }
    void setInterfaceScale (float newScale) noexcept { scale.store (newScale); }
    // True once after a recall that carried a scale: the editor takes it and resizes.
    bool takeRestoredInterfaceScale() noexcept { return scaleRestored.exchange (false); }
    void noteRestoredInterfaceScale() noexcept { scaleRestored.store (true); }
    bool restoredInterfaceScalePending() const noexcept { return scaleRestored.load(); }
    // An editor window's first look: marks the scale as settled and returns whether it already was
    // (a recall carried one, or an earlier window chose one for this display).
    bool settleInterfaceScale() noexcept { return scaleRestored.exchange (true); }

    // Crossover quality: 1 the legacy splitter, 2 the precision splitter (other values fold onto
    // these). A change marks the sound as modified; the owner hears of every call through
    // onProcessingRevisionChanged (it reports the latency).
    int processingRevision() const noexcept { return revision.load(); }
    void setProcessingRevision (int newRevision);
    std::function<void()> onProcessingRevisionChanged;

    // The Stage's height flag of sessions saved before it was mirrored; carried, never played.
    bool legacyHeight() const noexcept { return legacyHeightFlag.load(); }
    void setLegacyHeight (bool legacy) noexcept { legacyHeightFlag.store (legacy); }

    //==============================================================================
    // Writing a whole sound: `normalisedValues` holds one value per parameter in host order, -1 to
    // leave a parameter as it is. The values are written while the owner's callback lock is held and
    // the edit-marking listener is quiet; then the identity is set and the engine restarts.
    void applySound (const std::vector<float>& normalisedValues, int index, const juce::String& title);

    // Normalised values in host order for `targets` over the parameters' defaults (sync and tempo
    // left as they are): a whole sound for applySound.
    std::vector<float> soundFromTargets (const std::vector<ParameterTarget>& targets) const;

    // Loads factory preset `index` (clamped to the bank).
    void loadFactoryPreset (int index);

    // Runs `write` with the edit-marking listener quiet (a restore writes the tree this way).
    void withoutMarking (const std::function<void()>& write);

    //==============================================================================
    // The edit history, kept with the session so that it outlives any editor window.
    EditHistory& history() noexcept { return editHistory; }

    //==============================================================================
    // Conversation controls (raw parameter reads only).
    bool conversationEnabled() const noexcept;
    bool conversationBandEligible (int band) const noexcept;
    // Whether band `band`'s relation acts now: motion on, a relation, another band as its source,
    // that source audible with solo and mute, and an amount above 0.
    bool relationActive (int band) const noexcept;
    // Writes recipe `index` and returns every band to its own rhythm (source, reply and amount are
    // kept for later).
    void applyConversationRecipe (int index);

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void bindHandles();

    juce::AudioProcessor& owner;
    juce::AudioProcessorValueTreeState parameterTree;
    GlobalParameters globals;
    std::array<BandParameters, numBands> bands;

    StatusBoard board;
    std::atomic<bool> restartRequested{ false };

    juce::CriticalSection titleLock;
    juce::String title{ "Init / Custom" };
    std::atomic<int> indexFlag{ -1 };
    std::atomic<bool> modifiedFlag{ false };
    std::atomic<int> recallFlag{ 0 };
    std::atomic<bool> restoring{ false };
    std::atomic<float> scale{ 1.0f };
    std::atomic<bool> scaleRestored{ false };
    std::atomic<bool> legacyHeightFlag{ false };
    std::atomic<int> revision{ 2 };

    EditHistory editHistory;

    JUCE_DECLARE_NON_COPYABLE (Session)
};
} // namespace corvanile
