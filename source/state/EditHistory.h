#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

namespace corvanile
{
// The editor's undo history, kept by the processor so that it outlives any one editor window.
// An action is the parameter state before and after one user action: a gesture (begin to end on
// any parameters), or a named action the editor brackets with beginAction/endAction (pattern tools,
// preset loads). Gestures that follow each other within one turn of the message loop (a reset of
// three crossovers, a tool that writes 32 steps) join into one action.
//
// Message thread only, except requestClear, which any thread may call (a host restores a session
// wherever it likes); the history is dropped the next time the message thread uses it.
class EditHistory : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    static constexpr size_t capacity = 128; // actions kept; the oldest go first

    EditHistory() = default;
    ~EditHistory() override;

    // Starts listening to the processor's parameters; called once they exist.
    void attach (juce::AudioProcessor&);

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
    };

    std::vector<float> snapshot() const;
    // Sets the parameters that `from` and `to` disagree on to their values in `to`; the others,
    // which the action did not change, keep whatever they hold now.
    void apply (const std::vector<float>& from, const std::vector<float>& to);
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
    std::vector<int> touched;
    juce::String actionName;
    int actionDepth = 0;
    int openGestures = 0;
    bool applying = false;
    std::atomic<bool> clearRequested{ false };
};
} // namespace corvanile
