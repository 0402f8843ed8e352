#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace corvanile
{
// The editor's undo history, kept by the processor so that it outlives any one editor window.
// An action is the parameter state before and after one user action: a gesture (begin to end on
// any parameters), or a named action the editor brackets with beginAction/endAction (pattern tools,
// preset loads, imports). Each action also carries the preset identity before and after. Gestures that follow
// each other within one turn of the message loop (a reset of three crossovers, a tool that writes 32 steps)
// join into one action.
//
// Message thread only, except requestClear, which any thread may call (a host restores a session
// wherever it likes); the history is dropped the next time the message thread uses it.
class EditHistory : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    static constexpr size_t capacity = 128; // actions kept; the oldest go first

    EditHistory() = default;
    ~EditHistory() override;

    // Which preset the sound came from: an action takes it back and forth with the parameters, so
    // that undoing a preset load gives back the previous preset's name and index too. `modified` is
    // carried along but not compared: it comes back only with an action that changed the preset
    // (undoing a load of an unedited preset shows it unedited again); any other undo or redo edits
    // the sound as any change does.
    struct Identity
    {
        int index = -1;
        juce::String title;
        bool modified = false;

        bool operator== (const Identity& other) const { return index == other.index && title == other.title; }
    };

    // Starts listening to the processor's parameters; called once they exist. `readIdentity` and
    // `writeIdentity` reach the owner's preset identity (message thread).
    void attach (juce::AudioProcessor&, std::function<Identity()> readIdentity,
                 std::function<void (const Identity&)> writeIdentity);

    void beginAction (const juce::String& name);
    void endAction();

    bool canUndo();
    bool canRedo();
    juce::String undoName(); // the action undo would take back, empty when none
    juce::String redoName();

    // Puts every parameter back as it was before (after) the action, each changed parameter in one
    // begin/end gesture, as a host expects. False when there is nothing to undo (redo).
    bool undo();
    bool redo();

    void clear();
    void requestClear() noexcept { clearRequested = true; }

private:
    struct Action
    {
        juce::String name;
        std::vector<float> before, after; // normalised values in parameter order
        Identity identityBefore, identityAfter;
    };

    std::vector<float> snapshot() const;
    // Sets the parameters that `from` and `to` disagree on to their values in `to`; the others,
    // which the action did not change, keep whatever they hold now.
    void apply (const std::vector<float>& from, const std::vector<float>& to, const Identity& identity);
    void startGathering();
    Identity identity() const;
    void commit();
    void dropIfRequested();
    juce::String nameForTouched() const;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;
    void handleAsyncUpdate() override { commit(); }

    juce::AudioProcessor* processor = nullptr;
    std::vector<Action> undoStack, redoStack;

    // The action being gathered: its state before, and what it touched.
    bool gathering = false;
    std::vector<float> pendingBefore;
    Identity pendingIdentity;
    std::function<Identity()> readIdentity;
    std::function<void (const Identity&)> writeIdentity;
    std::vector<int> touched;
    juce::String actionName;
    int actionDepth = 0;
    int openGestures = 0;
    bool applying = false;
    std::atomic<bool> clearRequested{ false };
};
} // namespace corvanile
