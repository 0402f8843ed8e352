#pragma once

#include "ConversationPanel.h"

// One band's advanced relationship (mode, source band, reply delay, amount), edited in place of the
// conversation panel's diagram. Opening or closing it changes no parameter; its values follow the
// parameters through the attachments. Message thread only.
class CorvanileEditor::ConversationPanel::RelationshipEditor : public juce::Component
{
public:
    RelationshipEditor (ConversationPanel& panel, int band);
    ~RelationshipEditor() override;

    // Enables the boxes and the amount as the motion switch and the mode allow, and repaints the help
    // line when its inputs changed.
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // The help line for the current parameters, and a key of everything `paint` draws from them.
    juce::String helpLine() const;
    int paintedInputs() const;

    ConversationPanel& panel;
    int band;
    juce::ComboBox modeBox;
    juce::ComboBox sourceBox;
    juce::ComboBox replyBox;
    std::unique_ptr<Control> amount;
    juce::TextButton doneButton{ "DONE" };
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, 3> attachments;
    int paintedState = -1;
};
