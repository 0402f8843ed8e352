/*
 * Mirrors the session's current preset in the header's selector and carries out the actions of the
 * Manage menu. Factory loads, imports, undo and redo change the session first; the editor then
 * reads the result back through refreshPresets and updateMotionControls instead of assuming what
 * the action did. Loads and imports run between beginAction and endAction of the session's
 * history, under a name that describes them. The menu and the file dialogs are asynchronous, so
 * their callbacks hold a SafePointer and do nothing once the editor is gone.
 */
#include "PluginEditor.h"

#include "EditKeys.h"
#include "ParameterValues.h"
#include "PresetBrowser.h"
#include "PresetMenu.h"
#include "state/PresetFiles.h"

// Compares the session's identity with the one last shown and returns early when index, edited
// mark and title all match, so repeated calls are cheap. A negative index means that the sound is
// not one of the factory presets: an edited sound titled "Foo" then appears as "Foo *" under item
// 1001.
void CorvanileEditor::refreshPresets()
{
    const auto identity = processor.session().presetIdentity();
    const int index = identity.index;
    const bool modified = identity.modified;
    const auto& title = identity.title;
    if (index == shownPresetIndex && modified == shownPresetModified && title == shownPresetTitle)
        return;

    // Stored before the widgets are updated, so a nested call that finds the same identity returns
    // at once.
    shownPresetIndex = index;
    shownPresetModified = modified;
    shownPresetTitle = title;

    if (presetBrowser != nullptr && presetBrowser->isVisible())
        presetBrowser->chooseCategory (presetBrowser->currentCategory());

    const juce::String editedMark = " *";
    // Item identifiers are the preset index plus one, because ComboBox keeps 0 for "nothing
    // selected": preset 0 is item 1 and preset 23 is item 24. Every name is rewritten so that the
    // asterisk also disappears from the preset that carried it before. A negative index matches no
    // j, so no factory name is marked.
    for (int j = 0; j < 24; ++j)
        header.presetSelector().changeItemText (j + 1, corvanile::presetName (j) +
                                                           (j == index && modified ? editedMark : ""));
    header.presetSelector().setItemEnabled (1001, index < 0);

    juce::String description;
    if (index < 0)
    {
        header.presetSelector().changeItemText (1001, title + (modified ? editedMark : ""));
        // The text is changed first because setSelectedId copies the item's text into the box. No
        // notification is sent, since this mirrors what the session already holds and must not
        // look like a choice by the user.
        header.presetSelector().setSelectedId (1001, juce::dontSendNotification);
    }
    else
    {
        header.presetSelector().setSelectedId (index + 1, juce::dontSendNotification);
        description = corvanile::presetDescription (index) + "\n\n";
    }

    header.presetSelector().setTooltip (
        description +
        "Current preset. An asterisk means edited. Use the arrows to browse or Manage to "
        "import/export.\n" +
        juce::String::fromUTF8 ("目前音色：") + title +
        (modified ? juce::String::fromUTF8 ("（已修改，*）") : juce::String()) +
        juce::String::fromUTF8 ("。左右箭頭切換內建音色；管理可匯入／匯出。"));
}

// Steps through the 24 factory presets and wraps at both ends; adding 24 keeps the remainder from
// going negative. From preset 0, direction -1 gives (0 - 1 + 24) % 24 = 23, and from 23, direction
// 1 gives 48 % 24 = 0. Without a factory preset there is no place to step from, so forward starts
// at 0 and backward at 23.
void CorvanileEditor::navigatePreset (int direction)
{
    const int index = processor.session().presetIdentity().index;
    const int target = index < 0 ? (direction < 1 ? 23 : 0) : (index + direction + 24) % 24;
    loadPresetAsAction (target);
}

// The ticks and enabled states are those of the moment of the call, so the menu has to be built
// anew each time it is opened.
juce::PopupMenu CorvanileEditor::presetMenu()
{
    using namespace corvanile::presetMenuId;
    const int revision = processor.session().processingRevision();

    juce::PopupMenu menu;
    // A popup does not take the look of its target component, so it is set here.
    menu.setLookAndFeel (&look);
    addHistoryItems (menu); // its items run their own actions; presetMenuChosen ignores their ids
    menu.addSectionHeader ("PRESET MANAGEMENT");
    menu.addItem (importFile, "Import .corvanile preset...");
    menu.addItem (exportFile, "Export current sound...");
    menu.addSeparator();
    menu.addSectionHeader ("CROSSOVER QUALITY / CHANGES LATENCY");
    // The two conditions split the integers between them, so exactly one entry is ticked: revision
    // 1 ticks the legacy entry, revision 2 the precision one.
    menu.addItem (precisionCrossover, "Precision FIR / consistent frequency response", true, revision > 1);
    menu.addItem (legacyCrossover, "Legacy FIR / low latency", true, revision < 2);
    menu.addSeparator();
    menu.addItem (resetFactory, "Reset current factory preset",
                  processor.session().presetIdentity().index >= 0);
    menu.addItem (openGuide, "Open composer guide");
    return menu;
}

void CorvanileEditor::showPresetMenu()
{
    presetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&header.manageButton()),
                                [safe = juce::Component::SafePointer<CorvanileEditor> (this)] (int result)
                                {
                                    if (safe != nullptr)
                                        safe->presetMenuChosen (result);
                                });
}

// Dismissing the menu gives result 0, which ends in the default branch and changes nothing.
void CorvanileEditor::presetMenuChosen (int result)
{
    using namespace corvanile::presetMenuId;
    switch (result)
    {
        case importFile:
            choosePresetFile (false);
            break;
        case exportFile:
            choosePresetFile (true);
            break;
        case precisionCrossover:
        case legacyCrossover:
            // The processor reports the new latency to the host at once.
            processor.session().setProcessingRevision (result == precisionCrossover ? 2 : 1);
            refreshPresets();
            break;
        case resetFactory:
            // The identity is read again because the menu was open in the meantime and the sound
            // may have changed since the entry was enabled.
            if (const int index = processor.session().presetIdentity().index; index >= 0)
                loadPresetAsAction (index);
            break;
        case openGuide:
            // Runs the guide button's own handler so that both ways of opening the guide stay the
            // same. Calling an empty std::function would throw, hence the test.
            if (guideButton.onClick)
                guideButton.onClick();
            break;
        default:
            break;
    }
}

// Returns as soon as the dialog is launched; presetFileChosen does the reading or writing later.
// The direction is captured by value because this call has ended by then.
void CorvanileEditor::choosePresetFile (bool exporting)
{
    const auto dialog =
        corvanile::presetFileDialog (exporting, processor.getName(), processor.session().presetTitle(),
                                     juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    // Kept in the editor so that the dialog outlives this call; a new one replaces (and closes)
    // any dialog still open.
    fileChooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.suggestedFile, dialog.wildcards,
                                                       nativeFileDialogs, false, this);
    fileChooser->launchAsync (dialog.flags,
                              [safe = juce::Component::SafePointer<CorvanileEditor> (this),
                               exporting] (const juce::FileChooser& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->presetFileChosen (exporting, chooser.getResult());
                              });
}

void CorvanileEditor::presetFileChosen (bool exporting, const juce::File& file)
{
    // A cancelled dialog yields a default File. Leaving here, before any history action is opened,
    // means that cancelling adds nothing to the history.
    if (file == juce::File())
        return;

    juce::String error;
    bool done = false;
    if (exporting)
    {
        done = corvanile::writePresetFile (processor.session(), file, error);
    }
    else
    {
        auto& history = processor.session().history();
        // The action is closed whether or not the read succeeded, so a failed import does not
        // leave it open for later edits.
        history.beginAction ("Import " + file.getFileNameWithoutExtension());
        done = corvanile::readPresetFile (processor.session(), file, error);
        history.endAction();
    }

    if (!done)
    {
        const auto alert = juce::MessageBoxOptions()
                               .withIconType (juce::MessageBoxIconType::WarningIcon)
                               .withTitle ("Preset operation failed")
                               .withMessage (error)
                               .withButton ("OK")
                               .withAssociatedComponent (this);
        // A handler set in showPresetAlert takes the place of the alert window. The window is
        // shown asynchronously, so the message thread is not held up while it is open.
        if (showPresetAlert)
            showPresetAlert (alert);
        else
            juce::AlertWindow::showAsync (alert, nullptr);
    }

    refreshPresets();
    if (done && !exporting)
        updateMotionControls();
}

corvanile::PresetFileDialog corvanile::presetFileDialog (bool exporting, const juce::String& applicationName,
                                                         const juce::String& presetTitle,
                                                         const juce::File& folder)
{
    auto stem = juce::File::createLegalFileName (presetTitle).trim();
    // A title made only of characters a file name cannot hold would leave a hidden ".corvanile".
    if (stem.isEmpty())
        stem = "Untitled";

    PresetFileDialog dialog;
    dialog.title = (exporting ? "Export " : "Import ") + applicationName + " preset";
    dialog.suggestedFile = folder.getChildFile (stem + ".corvanile");
    dialog.wildcards = exporting ? "*.corvanile" : "*.corvanile;*.xml";
    // FileChooser needs either open or save mode, not both, and the overwrite warning goes with
    // save mode alone.
    dialog.flags =
        juce::FileBrowserComponent::canSelectFiles |
        (exporting ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                   : juce::FileBrowserComponent::openMode);
    return dialog;
}

// The result tells the caller whether there was a step to undo; with nothing undone the display is
// left as it is.
bool CorvanileEditor::undoEdit()
{
    if (!processor.session().history().undo())
        return false;
    refreshPresets();
    updateMotionControls();
    return true;
}

bool CorvanileEditor::redoEdit()
{
    if (!processor.session().history().redo())
        return false;
    refreshPresets();
    updateMotionControls();
    return true;
}

// An action named "Load X" gives the label "Undo Load X"; an empty name means there is nothing to
// undo or redo, and the item shows the bare word, disabled.
void CorvanileEditor::addHistoryItems (juce::PopupMenu& menu)
{
    auto& history = processor.session().history();
    const auto undoName = history.undoName();
    const auto redoName = history.redoName();
    const juce::Component::SafePointer<CorvanileEditor> safe (this);

    juce::PopupMenu::Item undoItem (undoName.isEmpty() ? juce::String ("Undo") : "Undo " + undoName);
    // The identifier must not be 0, which PopupMenu reserves for a dismissed menu.
    undoItem.setID (undoItemId)
        .setEnabled (undoName.isNotEmpty())
        .setAction (
            [safe]
            {
                if (safe != nullptr)
                    safe->undoEdit();
            });
    // This text is for display; the menu item does not handle the key itself.
    undoItem.shortcutKeyDescription = corvanile::editKeys::undo.getTextDescriptionWithIcons();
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
    redoItem.shortcutKeyDescription = corvanile::editKeys::redo.getTextDescriptionWithIcons();
    menu.addItem (std::move (redoItem));

    menu.addSeparator();
}

// Makes a factory load one named history action. The index is not checked here: navigatePreset
// passes 0 to 23, and the reset entry tests for a negative index first.
void CorvanileEditor::loadPresetAsAction (int index)
{
    auto& history = processor.session().history();
    history.beginAction ("Load " + corvanile::presetName (index));
    processor.session().loadFactoryPreset (index);
    history.endAction();
    refreshPresets();
    updateMotionControls();
}
