#pragma once

#include "PresetSelector.h"
#include "session/Session.h"

#include <functional>
#include <memory>

namespace corvanile
{
// The header strip: the motion switch, the factory preset selector with its previous, next and
// Manage buttons, and the interface scale. Its plate, title and screens are drawn by the shell's
// face; clicks between its controls pass through to the canvas. The shell decides what each
// control does through the callbacks. Message thread only.
class EditorHeader : public juce::Component
{
public:
    explicit EditorHeader (Session& session);
    ~EditorHeader() override;

    std::function<void (int factoryIndex)> onPresetChosen; // an item of the selector's list
    std::function<void()> onBrowse;                        // the selector's popup: the preset browser
    std::function<void (int direction)> onStep;            // "‹" (-1) and "›" (+1)
    std::function<void()> onManage;                        // the Manage menu
    std::function<void (float scale)> onScaleChosen;       // one of the interface scales
    std::function<void()> onMotionSwitched;

    PresetSelector& presetSelector() noexcept { return presets; }
    juce::ComboBox& scaleSelector() noexcept { return scale; }
    juce::Button& manageButton() noexcept { return manage; }

    // "MOTION ON" or "MOTION OFF", as the switch stands.
    void showMotion (bool motion);

    void resized() override;

private:
    PresetSelector presets;
    juce::TextButton previous{ juce::CharPointer_UTF8 ("\xe2\x80\xb9") };
    juce::TextButton next{ juce::CharPointer_UTF8 ("\xe2\x80\xba") };
    juce::TextButton manage{ "Manage" };
    juce::ComboBox scale;
    juce::ToggleButton motionSwitch{ "MOTION ON" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> motionAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorHeader)
};
} // namespace corvanile
