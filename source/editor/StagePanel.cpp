/*
 * Fills the panel's whole local bounds with the shared screen drawing each paint.
 */
#include "StagePanel.h"

#include "Drawing.h"

CorvanileEditor::StagePanel::StagePanel (CorvanileEditor& editorToUse)
    : editor (editorToUse)
{
}

void CorvanileEditor::StagePanel::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}
