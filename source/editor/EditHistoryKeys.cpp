#include "PluginEditor.h"

#include "EditKeys.h"

bool CorvanileEditor::keyPressed (const juce::KeyPress& key)
{
    // Escape closes the shown overlay wherever the focus is inside the editor (a panel that has
    // the focus takes it first). Otherwise only the two shortcuts; every other key goes on to the
    // host as before.
    if (key == juce::KeyPress::escapeKey)
        return overlays.closeShown();
    const bool isZ = key.getKeyCode() == 'z' || key.getKeyCode() == 'Z';
    const auto mods = key.getModifiers().withoutMouseButtons();
    if (isZ && mods == corvanile::editKeys::undo.getModifiers())
    {
        undoEdit();
        return true;
    }
    if (isZ && mods == corvanile::editKeys::redo.getModifiers())
    {
        redoEdit();
        return true;
    }
    return false;
}
