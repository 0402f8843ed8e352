#include "Spectrum.h"

#include "Drawing.h"

CorvanileEditor::Spectrum::Spectrum (CorvanileEditor& editorToUse)
    : editor (editorToUse)
{
}

void CorvanileEditor::Spectrum::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}

void CorvanileEditor::Spectrum::tick() {}
