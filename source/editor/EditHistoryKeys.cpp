#include "PluginEditor.h"

#include "Palette.h"
#include "ScaleFit.h"

namespace
{
// Ctrl on Linux and Windows, Cmd on macOS.
const juce::KeyPress undoKey{ 'z', juce::ModifierKeys::commandModifier, 0 };
const juce::KeyPress redoKey{ 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                              0 };
} // namespace

bool CorvanileEditor::keyPressed (const juce::KeyPress& key)
{
    // Only the two shortcuts; every other key goes on to the host as before.
    const bool isZ = key.getKeyCode() == 'z' || key.getKeyCode() == 'Z';
    const auto mods = key.getModifiers().withoutMouseButtons();
    if (isZ && mods == undoKey.getModifiers())
    {
        undoEdit();
        return true;
    }
    if (isZ && mods == redoKey.getModifiers())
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
                    scaleBox.setSelectedId ((int) i + 1, juce::sendNotificationSync);
        return true;
    }
    return false;
}

bool CorvanileEditor::undoEdit()
{
    if (!processor.editHistory.undo())
        return false;
    refreshPresets();
    updateMotionControls();
    return true;
}

bool CorvanileEditor::redoEdit()
{
    if (!processor.editHistory.redo())
        return false;
    refreshPresets();
    updateMotionControls();
    return true;
}

void CorvanileEditor::addHistoryItems (juce::PopupMenu& menu)
{
    auto& history = processor.editHistory;
    const auto undoName = history.undoName();
    const auto redoName = history.redoName();
    const juce::Component::SafePointer<CorvanileEditor> safe (this);

    juce::PopupMenu::Item undoItem (undoName.isEmpty() ? juce::String ("Undo") : "Undo " + undoName);
    undoItem.setID (undoItemId)
        .setEnabled (undoName.isNotEmpty())
        .setAction (
            [safe]
            {
                if (safe != nullptr)
                    safe->undoEdit();
            });
    undoItem.shortcutKeyDescription = undoKey.getTextDescriptionWithIcons();
    menu.addItem (std::move (undoItem));

    juce::PopupMenu::Item redoItem (redoName.isEmpty() ? juce::String ("Redo") : "Redo " + redoName);
    redoItem.setID (redoItemId)
        .setEnabled (redoName.isNotEmpty())
        .setAction (
            [safe]
            {
                if (safe != nullptr)
                    safe->redoEdit();
            });
    redoItem.shortcutKeyDescription = redoKey.getTextDescriptionWithIcons();
    menu.addItem (std::move (redoItem));

    menu.addSeparator();
}

void CorvanileEditor::loadPresetAsAction (int index)
{
    auto& history = processor.editHistory;
    history.beginAction ("Load " + CorvanileProcessor::factoryName (index));
    processor.preset (index);
    history.endAction();
    refreshPresets();
    updateMotionControls();
}
