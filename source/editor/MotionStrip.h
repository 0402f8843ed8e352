#pragma once

#include "EditorShell.h"
#include "session/Session.h"

#include <memory>

namespace corvanile
{
class Control;

// The motion strip under the band rows: evolution amount, return period and seed (enabled while
// motion is on), auto level with its makeup limit (enabled while auto level is on), and the button
// that opens the conversation panel. Its plate and status texts are drawn by the shell's face;
// clicks between its controls pass through to the canvas. Message thread only.
class MotionStrip : public juce::Component
{
public:
    MotionStrip (Session& session, EditorShell& shell);
    ~MotionStrip() override;

    // Enables and fades the controls as the motion and auto-level switches stand now.
    void updateControls();

    juce::Button& conversationButton() noexcept { return conversation; }

    void resized() override;

private:
    Session& session;
    std::unique_ptr<Control> evolve, seed, makeup;
    juce::ComboBox returnBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> returnAttachment;
    juce::ToggleButton autoLevel{ "AUTO LEVEL" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> autoLevelAttachment;
    juce::TextButton conversation{ "CONVERSATION" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionStrip)
};
} // namespace corvanile
