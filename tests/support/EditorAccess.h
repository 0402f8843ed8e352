#pragma once

#include "editor/BandPlate.h"
#include "editor/ConversationPanel.h"
#include "editor/PluginEditor.h"
#include "editor/Spectrum.h"
#include "editor/TransportRow.h"

#include <gtest/gtest.h>

// Reaches the editor's private state for tests, and finds components by their names.
struct CorvanileEditorTestAccess
{
    static std::array<float, 4>& bandLevels (CorvanileEditor& e) { return e.bandLevels; }
    static juce::uint32& clipUntilMs (CorvanileEditor& e) { return e.clipUntilMs; }
    static int timerInterval (CorvanileEditor& e) { return e.getTimerInterval(); }
    static juce::Component& canvas (CorvanileEditor& e) { return e.canvas; }
    static juce::Component& aboutPanel (CorvanileEditor& e)
    {
        return *reinterpret_cast<juce::Component*> (e.aboutPanel.get());
    }
    static bool aboutVisible (CorvanileEditor& e) { return e.aboutDimmer.isVisible(); }
    static void showAbout (CorvanileEditor& e) { e.aboutButton.onClick(); }
    static void paintStaticFace (CorvanileEditor& e, juce::Graphics& g) { e.paintStaticFace (g); }
    // The layers the spectrum and the conversation panel cache as images, drawn into `g` instead.
    static void paintSpectrumPlate (CorvanileEditor& e, juce::Graphics& g) { e.spectrum->paintPlate (g); }
    static void paintConversationPlate (CorvanileEditor& e, juce::Graphics& g)
    {
        e.conversationPanel->paintStaticLayer (g);
    }
    static corvanile::ConversationPanel* conversationPanel (CorvanileEditor& e)
    {
        return e.conversationPanel.get();
    }
    // The shell children without a component name, by the keys of the design layout table.
    static juce::Component* unnamedChild (CorvanileEditor& e, const juce::String& key)
    {
        const auto band = (size_t) juce::jlimit (0, 3, key.getTrailingIntValue());
        if (key.startsWith ("solo_"))
            return &e.bandPlates[band]->soloButton();
        if (key.startsWith ("mute_"))
            return &e.bandPlates[band]->muteButton();
        if (key == "restart_button")
            return &e.transportRow->restartButton();
        if (key == "host_tempo")
            return &e.transportRow->hostTempoLabel();
        return nullptr;
    }
};

namespace soravik::test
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
inline void pressAt (juce::Component& target, juce::Point<float> local,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &target, &target, now, local, now, 1, false);
    target.mouseDown (event);
    for (auto* parent = &target; parent != nullptr; parent = parent->getParentComponent())
        if (auto* editor = dynamic_cast<CorvanileEditor*> (parent))
            editor->mouseDown (event);
}
} // namespace soravik::test

namespace soravik::test
{
// Installed as a component's cached image, it records every area that is invalidated on that component
// (its own repaints and those its children pass up), in the component's coordinates.
struct RepaintRecorder : juce::CachedComponentImage
{
    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}
};
} // namespace soravik::test
