#include "AboutPanel.h"

#include "Drawing.h"

CorvanileEditor::AboutPanel::AboutPanel (CorvanileEditor& editorToUse)
    : editor (editorToUse)
{
}

void CorvanileEditor::AboutPanel::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}
