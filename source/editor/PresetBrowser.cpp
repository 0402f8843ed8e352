#include "PresetBrowser.h"

#include "Drawing.h"

CorvanileEditor::PresetBrowser::PresetBrowser (CorvanileEditor& editorToUse)
    : editor (editorToUse)
{
}

void CorvanileEditor::PresetBrowser::paint (juce::Graphics& g)
{
    corvanile::screen (g, getLocalBounds().toFloat());
}

void CorvanileEditor::PresetBrowser::open()
{
    setVisible (true);
    toFront (true);
}
