#pragma once

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

// Reaches the editor's private state for tests, and finds components by their names.
struct CorvanileEditorTestAccess
{
    static std::array<float, 4>& bandLevels (CorvanileEditor& e) { return e.bandLevels; }
    static juce::uint32& clipUntilMs (CorvanileEditor& e) { return e.clipUntilMs; }
    static int timerInterval (CorvanileEditor& e) { return e.getTimerInterval(); }
    static juce::Component& canvas (CorvanileEditor& e) { return e.canvas; }
    static juce::Component& aboutPanel (CorvanileEditor& e) { return *reinterpret_cast<juce::Component*> (e.aboutPanel.get()); }
    static bool aboutVisible (CorvanileEditor& e) { return e.aboutDimmer.isVisible(); }
    static void showAbout (CorvanileEditor& e) { e.aboutButton.onClick(); }
    static CorvanileEditor::ConversationPanel* conversationPanel (CorvanileEditor& e) { return e.conversationPanel.get(); }
};

namespace testing_support
{
inline juce::Component* findByName (juce::Component& root, const juce::String& name)
{
    if (root.getName() == name)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findByName (*child, name))
            return found;
    return nullptr;
}

template <typename ComponentType>
ComponentType& named (juce::Component& root, const juce::String& name)
{
    auto* found = dynamic_cast<ComponentType*> (findByName (root, name));
    if (found == nullptr)
        throw std::runtime_error (("no component named " + name).toStdString());
    return *found;
}

// A press on `target` at a point in its own coordinates, delivered as a real click would reach the
// editor: to the component and to its mouse listeners.
inline void pressAt (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &target, &target, now, local, now, 1, false);
    target.mouseDown (event);
    for (auto* parent = &target; parent != nullptr; parent = parent->getParentComponent())
        if (auto* editor = dynamic_cast<CorvanileEditor*> (parent))
            editor->mouseDown (event);
}
} // namespace testing_support
