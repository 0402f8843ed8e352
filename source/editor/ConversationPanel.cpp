#include "ConversationPanel.h"

#include "Drawing.h"

CorvanileEditor::ConversationPanel::ConversationPanel (CorvanileEditor& editorToUse)
    : editor (editorToUse)
{
}

void CorvanileEditor::ConversationPanel::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}

void CorvanileEditor::ConversationPanel::open()
{
    setVisible (true);
    toFront (true);
}

void CorvanileEditor::ConversationPanel::refresh() {}

void CorvanileEditor::ConversationPanel::showRelationship (int) {}
