#include "Envelope.h"

#include "Drawing.h"

CorvanileEditor::Envelope::Envelope (CorvanileEditor& editorToUse, int bandToShow)
    : editor (editorToUse)
    , band (bandToShow)
{
}

void CorvanileEditor::Envelope::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}
