#include "HelpPanel.h"

#include "Drawing.h"

CorvanileEditor::HelpPanel::HelpPanel (CorvanileEditor& editorToUse)
    : editor (editorToUse)
{
}

void CorvanileEditor::HelpPanel::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}
