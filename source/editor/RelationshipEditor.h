#pragma once

#include "session/Session.h"

#include <array>
#include <functional>
#include <memory>

namespace corvanile
{
class Control;

// One band's advanced relationship (mode, source band, reply delay, amount), edited in place of the
// conversation panel's diagram. Opening or closing it changes no parameter; its values follow the
// parameters through the attachments. Message thread only.
class RelationshipEditor : public juce::Component
{
public:
    RelationshipEditor (Session& session, int band);

    // DONE: the owner returns to its overview.
    std::function<void()> onDone;
    ~RelationshipEditor() override;

    // Enables the boxes and the amount as the motion switch and the mode allow, and repaints the help
    // line when its inputs changed.
    void refresh();

    // The help line `paint` draws for the current parameters.
    juce::String helpLine() const;

    // Where keyboard focus goes when the editor opens: the mode box, or DONE while the mode box is disabled.
    juce::Component& focusTarget();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // A key of everything `paint` draws from the parameters.
    int paintedInputs() const;
    void keepValueBoxOutOfTabOrder();

    bool motionOn() const { return session.global().motion.on(); }

    Session& session;
    int band;
    juce::ComboBox modeBox;
    juce::ComboBox sourceBox;
    juce::ComboBox replyBox;
    std::unique_ptr<Control> amount;
    juce::TextButton doneButton{ "DONE" };
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, 3> attachments;
    int paintedState = -1;
};
} // namespace corvanile
