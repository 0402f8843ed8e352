#include "Grid.h"

#include "Drawing.h"

CorvanileEditor::Grid::Grid (CorvanileEditor& editorToUse, int bandToShow)
    : editor (editorToUse)
    , band (bandToShow)
{
}

void CorvanileEditor::Grid::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}
