#pragma once

#include "PluginEditor.h"

// Placeholder until the component is built: an empty screen of its rectangle.
class CorvanileEditor::ConversationPanel : public juce::Component
{
public:
    explicit ConversationPanel (CorvanileEditor& editor);
    void open();
    void refresh();
    void showRelationship (int band);

    void paint (juce::Graphics&) override;

private:
    CorvanileEditor& editor;
};
