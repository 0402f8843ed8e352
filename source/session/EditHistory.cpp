/*
 * Records parameter edits as whole-state snapshots and steps back and forth through them. The
 * first gesture or named action starts gathering, which stores the values before the edit; commit
 * takes the values after it once no gesture or action is open, and pushes both as one entry. A
 * clear request is only a flag until the next call that checks it. Undo and redo replay an entry
 * in opposite directions and move it between the two stacks.
 */
#include "EditHistory.h"

#include <algorithm>

namespace corvanile
{
EditHistory::~EditHistory()
{
    // A queued update must not reach a destroyed object, nor may the parameters keep a pointer to
    // it, so the processor has to outlive this history.
    cancelPendingUpdate();
    if (processor != nullptr)
        for (auto* parameter : processor->getParameters())
            parameter->removeListener (this);
}

void EditHistory::attach (juce::AudioProcessor& processorToWatch, std::function<Identity()> reader,
                          std::function<void (const Identity&)> writer)
{
    // Attaching twice would leave listeners registered on the first processor, as the destructor
    // removes them from the latest one.
    jassert (processor == nullptr);
    processor = &processorToWatch;
    readIdentity = std::move (reader);
    writeIdentity = std::move (writer);
    for (auto* parameter : processor->getParameters())
        parameter->addListener (this);
}

std::vector<float> EditHistory::snapshot() const
{
    std::vector<float> values;
    if (processor != nullptr)
        for (auto* parameter : processor->getParameters())
            values.push_back (parameter->getValue());
    return values;
}

EditHistory::Identity EditHistory::identity() const
{
    return readIdentity ? readIdentity() : Identity{};
}

void EditHistory::startGathering()
{
    gathering = true;
    pendingBefore = snapshot();
    pendingIdentity = identity();
    touched.clear();
}

void EditHistory::dropIfRequested()
{
    // The exchange reads and resets the flag in one step, so a request made during the clearing is
    // kept for the next check. Action and gesture depths stay untouched, because their closing
    // calls are still to come.
    if (clearRequested.exchange (false))
    {
        undoStack.clear();
        redoStack.clear();
        cancelPendingUpdate();
        gathering = false;
        touched.clear();
    }
}

void EditHistory::beginAction (const juce::String& name)
{
    dropIfRequested();
    // Nested actions merge into the outermost one, which gives the name.
    if (actionDepth++ > 0)
        return;
    // A gesture still waiting for its commit is joined, so its earlier snapshot remains the state
    // before.
    if (!gathering)
        startGathering();
    actionName = name;
}

void EditHistory::endAction()
{
    if (actionDepth == 0 || --actionDepth > 0)
        return;
    commit();
}

void EditHistory::parameterGestureChanged (int index, bool starting)
{
    // Only the editor's own gestures on the message thread are actions; a host that brackets its
    // automation arrives elsewhere or not at all.
    if (applying || !juce::MessageManager::existsAndIsCurrentThread())
        return;

    dropIfRequested();
    if (starting)
    {
        ++openGestures;
        if (!gathering)
        {
            // The gesture begins before its first value change: the state now is the state before.
            startGathering();
            actionName.clear();
        }
        // Listing a parameter once keeps the count in nameForTouched right when a knob is moved
        // repeatedly.
        if (std::find (touched.begin(), touched.end(), index) == touched.end())
            touched.push_back (index);
        // A gesture starting before the queued commit extends the same entry, so quick successive
        // moves undo together.
        cancelPendingUpdate();
    }
    else if (openGestures > 0 && --openGestures == 0 && actionDepth == 0)
    {
        triggerAsyncUpdate();
    }
}

juce::String EditHistory::nameForTouched() const
{
    if (!actionName.isEmpty())
        return actionName;
    if (touched.empty() || processor == nullptr)
        return "Edit";
    const auto& parameters = processor->getParameters();
    const auto first = parameters[touched.front()]->getName (64);
    if (touched.size() == 1)
        return first;
    // Three touched parameters read as the first one's name followed by "and 2 more".
    return first + " and " + juce::String ((int) touched.size() - 1) + " more";
}

void EditHistory::commit()
{
    cancelPendingUpdate();
    if (!gathering || openGestures > 0 || actionDepth > 0)
        return;
    gathering = false;

    auto after = snapshot();
    auto identityAfter = identity();
    // An edit that ends where it began adds no entry and leaves the redo stack usable.
    if (after == pendingBefore && identityAfter == pendingIdentity)
        return;

    undoStack.push_back (
        { nameForTouched(), std::move (pendingBefore), std::move (after), pendingIdentity, identityAfter });
    // Drops the oldest entry once the capacity is exceeded.
    if (undoStack.size() > capacity)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
    touched.clear();
    actionName.clear();
}

void EditHistory::apply (const std::vector<float>& from, const std::vector<float>& to, const Identity& target)
{
    // Makes parameterGestureChanged ignore the gestures sent below, which would otherwise be
    // recorded as a new edit.
    const juce::ScopedValueSetter<bool> ignoring (applying, true);
    const auto& parameters = processor->getParameters();
    const auto count = std::min ({ (size_t) parameters.size(), from.size(), to.size() });
    for (size_t i = 0; i < count; ++i)
    {
        auto* parameter = parameters[(int) i];
        // Skips parameters this entry did not change, so they keep their present value even if it
        // differs from the snapshot.
        if (from[i] == to[i] || parameter->getValue() == to[i])
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (to[i]);
        parameter->endChangeGesture();
    }

    // Last, so that the writes above, which mark the sound as edited, do not outlast it.
    if (writeIdentity)
        writeIdentity (target);
}

bool EditHistory::canUndo()
{
    dropIfRequested();
    // Commits a finished gesture right away, so an undo just after releasing a knob includes that
    // move.
    if (isUpdatePending())
        commit();
    return !undoStack.empty();
}

bool EditHistory::canRedo()
{
    dropIfRequested();
    if (isUpdatePending())
        commit();
    return !redoStack.empty();
}

juce::String EditHistory::undoName()
{
    return canUndo() ? undoStack.back().name : juce::String();
}
juce::String EditHistory::redoName()
{
    return canRedo() ? redoStack.back().name : juce::String();
}

bool EditHistory::undo()
{
    // After canUndo, gathering is still true only if a gesture or action is open; replaying then
    // would mix with the unfinished edit.
    if (!canUndo() || gathering)
        return false;
    auto action = std::move (undoStack.back());
    undoStack.pop_back();
    apply (action.after, action.before, action.identityBefore);
    redoStack.push_back (std::move (action));
    return true;
}

bool EditHistory::redo()
{
    if (!canRedo() || gathering)
        return false;
    auto action = std::move (redoStack.back());
    redoStack.pop_back();
    apply (action.before, action.after, action.identityAfter);
    undoStack.push_back (std::move (action));
    return true;
}

void EditHistory::clear()
{
    requestClear();
    dropIfRequested();
}
} // namespace corvanile
