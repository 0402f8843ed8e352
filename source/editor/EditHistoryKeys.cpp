#include "PluginEditor.h"

#include "EditKeys.h"
#include "Palette.h"
#include "ScaleFit.h"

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
    // Besides those, the scale keys (Ctrl and "+", "-", "0"): they choose the session's scale as the
    // scale box does; a step past the last level that fits does nothing.
    if (corvanile::isScaleKey (key))
    {
        if (const auto level = corvanile::levelForKey (key, zoom, corvanile::screenRoomFor (*this)))
            for (size_t i = 0; i < corvanile::zoomLevels.size(); ++i)
                if (corvanile::zoomLevels[i] == *level)
                    header.scaleSelector().setSelectedId ((int) i + 1, juce::sendNotificationSync);
        return true;
    }
    return false;
}
