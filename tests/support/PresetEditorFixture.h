#pragma once

#include "PluginProcessor.h"
#include "editor/PresetBrowser.h"
#include "support/EditorAccess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace soravik::test
{
// A processor on factory preset 0 and its editor, with the preset controls found by name.
struct PresetEditorFixture : ::testing::Test
{
    CorvanileProcessor processor;
    std::unique_ptr<CorvanileEditor> editor = std::make_unique<CorvanileEditor> (processor);

    juce::Component& canvas() { return CorvanileEditorTestAccess::canvas (*editor); }
    corvanile::PresetSelector& selector()
    {
        return soravik::test::named<corvanile::PresetSelector> (*editor, "presets");
    }
    corvanile::PresetBrowser& browser()
    {
        return soravik::test::named<corvanile::PresetBrowser> (*editor, "preset_browser");
    }
    juce::TextButton& button (const juce::String& name)
    {
        return soravik::test::named<juce::TextButton> (*editor, name);
    }

    // Loads `index` (a factory preset, or a custom sound for -1) the way the editor shows it.
    void startFrom (int index)
    {
        if (index >= 0)
            processor.session().loadFactoryPreset (index);
        else
            processor.session().setPresetIdentity (-1, "My Groove", false);
        editor->refreshPresets();
    }

    static void settle (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
};

// A full click (press and release) on `target` at its centre, reaching the editor as a real one.
inline void clickOn (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    soravik::test::pressAt (target, centre);
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), centre,
                              juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                              &target, now, centre, now, 1, false);
    target.mouseUp (release);
}

// Every parameter in its own units.
inline std::map<juce::String, float> soundOf (CorvanileProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* entry : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (entry))
            values[parameter->paramID] = parameter->convertFrom0to1 (parameter->getValue());
    return values;
}
} // namespace soravik::test
