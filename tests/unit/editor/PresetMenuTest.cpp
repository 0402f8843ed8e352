/*
 * Follows the preset menu from its entries to the files behind them. presetMenu() gives the
 * entries for the current state, presetMenuChosen() takes the chosen id, and presetFileChosen()
 * gets the direction and the file once a dialog has ended. The fixture collects alerts in a list
 * and keeps its files in a scratch folder. Many tests take a snapshot with soundOf() and compare
 * it afterwards, to prove that a sound was reproduced or left alone. The last test goes the whole
 * way through JUCE's own file dialog.
 */
#include "support/PresetEditorFixture.h"

#include "editor/Palette.h"
#include "editor/ParameterValues.h"
#include "editor/PresetMenu.h"
#include "state/PresetFiles.h"

#include <optional>

namespace
{
using namespace soravik::test;

// A plain copy of a menu item that can be compared and printed, so that a whole menu is checked
// with one EXPECT_EQ.
struct Entry
{
    int id; // 0 for headings and separators
    juce::String text;
    bool enabled;
    bool ticked;

    bool operator== (const Entry& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked;
    }
};

// GoogleTest uses this to print entries when a comparison fails. It has to be in the same
// namespace as Entry to be found.
std::ostream& operator<< (std::ostream& out, const Entry& e)
{
    return out << e.id << " '" << e.text << "' enabled " << e.enabled << " ticked " << e.ticked;
}

std::vector<Entry> allEntriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    // The iterator stays on the top level unless asked to search submenus, and next() must succeed
    // before getItem() may be called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators carry no text of their own, so they get "---" to stand out in comparisons and
        // failure messages.
        entries.push_back (
            { item.itemID, item.isSeparator ? "---" : item.text, item.isEnabled, item.isTicked });
    }
    return entries;
}

// The menu's preset entries, after the undo and redo items and their separator that lead it.
std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    auto entries = allEntriesOf (menu);
    EXPECT_GE (entries.size(), 3u);
    // EXPECT_GE does not stop the function, so the size is tested again before indexing. Only the
    // start of the undo and redo texts is compared. When the lead is different, a failure is
    // recorded and the list goes back uncut.
    if (entries.size() >= 3 && entries[0].text.startsWith ("Undo") && entries[1].text.startsWith ("Redo") &&
        entries[2].text == "---")
        entries.erase (entries.begin(), entries.begin() + 3);
    else
        ADD_FAILURE() << "the menu does not start with its undo and redo items";
    return entries;
}

// A folder that exists as long as this object does. The random name keeps test runs in parallel
// out of each other's files.
struct ScratchFolder
{
    // The path is already set here, because member initialisers run before the constructor's body
    // wherever the member is declared.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("soravik-preset-menu-" + juce::Uuid().toString());
};

// The editor with its alerts captured instead of shown.
struct PresetMenuTest : PresetEditorFixture
{
    PresetMenuTest()
    {
        // The editor comes from the base fixture and so exists already. Replacing its hook keeps
        // message boxes off the screen, and the stored options can be inspected later.
        editor->showPresetAlert = [this] (const juce::MessageBoxOptions& options)
        { alerts.push_back (options); };
    }

    // A file holding `preset`'s export with `edit` applied to its XML text.
    juce::File presetFile (const juce::String& name, int preset,
                           const std::function<juce::String (juce::String)>& edit = {})
    {
        // The export comes from a processor of its own, so preparing a file never disturbs the
        // sound under test.
        CorvanileProcessor source;
        source.session().loadFactoryPreset (preset);
        auto text = corvanile::presetText (source.session());
        if (edit)
            text = edit (text);
        const auto file = scratch.file (name);
        // Written as UTF-8 without a byte order mark and with CRLF line ends.
        file.replaceWithText (text, false, false, "\r\n");
        return file;
    }

    ScratchFolder scratch;
    std::vector<juce::MessageBoxOptions> alerts;
};

TEST_F (PresetMenuTest, EntriesAndTheirStatesFollowTheSound)
{
    // Headings and separators count as enabled in JUCE; their id of 0 is what sets them apart from
    // real choices.
    const auto heading = [] (const char* text) { return Entry{ 0, text, true, false }; };
    const Entry separator{ 0, "---", true, false };

    struct Case
    {
        const char* name;
        int start;
        int revision;
        bool precisionTicked, legacyTicked, resetEnabled;
    };
    // The two cases differ in every flag: revision 2 ticks Precision and revision 1 ticks Legacy,
    // while reset needs a factory preset and is off for the custom sound.
    for (const auto& c : { Case{ "factory, precision", 5, 2, true, false, true },
                           Case{ "custom, legacy", -1, 1, false, true, false } })
    {
        SCOPED_TRACE (c.name);
        startFrom (c.start);
        processor.session().setProcessingRevision (c.revision);
        // Other tests rely on these positions once the undo block is removed: index 6 is the
        // Legacy entry and index 8 the reset entry.
        const std::vector<Entry> expected{
            heading ("PRESET MANAGEMENT"),
            { 1, "Import .corvanile preset...", true, false },
            { 2, "Export current sound...", true, false },
            separator,
            heading ("CROSSOVER QUALITY / CHANGES LATENCY"),
            { 10, "Precision FIR / consistent frequency response", true, c.precisionTicked },
            { 11, "Legacy FIR / low latency", true, c.legacyTicked },
            separator,
            { 3, "Reset current factory preset", c.resetEnabled, false },
            { 4, "Open composer guide", true, false },
        };
        // The menu is requested after the sound and revision are set, so its ticks must come from
        // the present state.
        EXPECT_EQ (entriesOf (editor->presetMenu()), expected);
    }

    EXPECT_EQ (button ("preset_manage").getTooltip(),
               juce::String::fromUTF8 (
                   "Import/export presets, reset a sound, or choose Precision/Legacy FIR. Precision improves "
                   "low-frequency separation with about 23 ms latency; Legacy keeps the earlier low-latency "
                   "crossover.\n匯入／匯出音色、還原預設，或選分頻品質。Precision 分頻更準確，延遲約 23 "
                   "毫秒；Legacy 保留舊版低延遲分頻。品質切換會改變延遲，建議停播時調整。"));
}

// Records what the host is told about latency.
struct LatencyWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        // Other kinds of change arrive through the same callback and are left out. The latency is
        // read from the processor during the call, which is the value a host would see then.
        if (details.latencyChanged)
            reported.push_back (p->getLatencySamples());
    }
    std::vector<int> reported;
};

TEST_F (PresetMenuTest, QualityEntriesSwitchTheCrossoverAndTellTheHostTheLatency)
{
    startFrom (3);
    LatencyWatcher watcher;
    processor.addListener (&watcher);
    // The Precision latency is asked of the processor, while the Legacy one is checked below as a
    // fixed 256 samples.
    const int precisionLatency = processor.precisionLatencySamples();
    const auto name = corvanile::presetName (3);

    // The ticked entry changes nothing.
    editor->presetMenuChosen (corvanile::presetMenuId::precisionCrossover);
    EXPECT_EQ (processor.session().processingRevision(), 2);
    // Choosing the quality already in use must not count as an edit, or the star would appear for
    // nothing.
    EXPECT_FALSE (processor.session().presetIdentity().modified);
    EXPECT_EQ (selector().getText(), name);

    editor->presetMenuChosen (corvanile::presetMenuId::legacyCrossover);
    EXPECT_EQ (processor.session().processingRevision(), 1);
    EXPECT_EQ (processor.getLatencySamples(), 256);
    // A real switch does count as an edit, although no parameter was set.
    EXPECT_TRUE (processor.session().presetIdentity().modified);
    EXPECT_EQ (selector().getText(), name + " *");
    EXPECT_TRUE (entriesOf (editor->presetMenu())[6].ticked);

    editor->presetMenuChosen (corvanile::presetMenuId::precisionCrossover);
    EXPECT_EQ (processor.session().processingRevision(), 2);
    EXPECT_EQ (processor.getLatencySamples(), precisionLatency);

    ASSERT_FALSE (watcher.reported.empty());
    // The number of notices is left open: 256 must be somewhere among them and the Precision value
    // must come last. The assertion before this protects back(), which is undefined on an empty
    // vector.
    EXPECT_TRUE (std::find (watcher.reported.begin(), watcher.reported.end(), 256) != watcher.reported.end());
    EXPECT_EQ (watcher.reported.back(), precisionLatency);
    processor.removeListener (&watcher);
}

TEST_F (PresetMenuTest, ResetReloadsTheCurrentFactoryPresetOnly)
{
    startFrom (12);
    // Taken before the edits, so it holds preset 12 exactly as loaded.
    const auto factory = soundOf (processor);
    processor.session().set ("b0_attack", 40.0f);
    processor.session().set ("swing", 0.3f);
    editor->refreshPresets();
    ASSERT_EQ (selector().getText(), corvanile::presetName (12) + " *");

    editor->presetMenuChosen (corvanile::presetMenuId::resetFactory);
    EXPECT_TRUE (soundOf (processor) == factory);
    EXPECT_FALSE (processor.session().presetIdentity().modified);
    EXPECT_EQ (selector().getText(), corvanile::presetName (12));

    // With a custom sound the entry (disabled in the menu) does nothing even if it arrives.
    startFrom (-1);
    processor.session().set ("swing", 0.3f);
    const auto custom = soundOf (processor);
    // The id is passed in directly and the menu's disabled state plays no part, so
    // presetMenuChosen() has to notice by itself that no factory preset is current.
    editor->presetMenuChosen (corvanile::presetMenuId::resetFactory);
    EXPECT_TRUE (soundOf (processor) == custom);
    EXPECT_EQ (processor.session().presetIdentity().index, -1);
}

TEST_F (PresetMenuTest, GuideEntryRunsTheGuideButtonsActionAndDismissalDoesNothing)
{
    int guideClicks = 0;
    // Takes the place of the editor's own handler, so the guide does not open here. The count
    // rises only if the menu entry goes through this button's onClick.
    button ("composer_help_button").onClick = [&guideClicks] { ++guideClicks; };
    editor->presetMenuChosen (corvanile::presetMenuId::openGuide);
    EXPECT_EQ (guideClicks, 1);

    startFrom (8);
    const auto before = soundOf (processor);
    // JUCE reports 0 when a popup menu is dismissed without a choice, which is why no real entry
    // uses that id.
    editor->presetMenuChosen (0);
    EXPECT_EQ (guideClicks, 1);
    EXPECT_TRUE (soundOf (processor) == before);
    EXPECT_EQ (processor.session().presetIdentity().index, 8);
    EXPECT_TRUE (alerts.empty());
}

TEST_F (PresetMenuTest, ExportThenImportReproducesTheSoundUnderTheFilesName)
{
    startFrom (17);
    // Two changed values and the Legacy revision make sure that the file has to carry more than
    // the number of a factory preset.
    processor.session().set ("b2_width", 0.37f);
    processor.session().set ("seed", 77.0f);
    processor.session().setProcessingRevision (1);
    const auto exported = soundOf (processor);
    const auto file = scratch.file ("My Groove.corvanile");

    // The first argument is the direction: true writes the current sound to the file, false reads
    // the file into it.
    editor->presetFileChosen (true, file);
    ASSERT_TRUE (alerts.empty());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.session().presetIdentity().index, 17); // export changes nothing
    EXPECT_TRUE (processor.session().presetIdentity().modified);

    // Moves to another sound, so the comparison after the import cannot pass merely because
    // nothing changed.
    startFrom (0);
    browser().open();
    editor->presetFileChosen (false, file);
    ASSERT_TRUE (alerts.empty());

    EXPECT_TRUE (soundOf (processor) == exported);
    EXPECT_EQ (processor.session().processingRevision(), 1);
    // An imported sound is a custom one whatever it was exported from, so the 17 is not restored.
    // Its title is the file name without the extension.
    EXPECT_EQ (processor.session().presetIdentity().index, -1);
    EXPECT_EQ (processor.session().presetTitle(), "My Groove");
    EXPECT_EQ (selector().getSelectedId(), 1001);
    EXPECT_EQ (selector().getText(), "My Groove");
    EXPECT_TRUE (selector().isItemEnabled (1001));
    // Index 8 is the reset entry, which has no factory preset to return to after an import.
    EXPECT_FALSE (entriesOf (editor->presetMenu())[8].enabled);

    // The open browser still shows the category it had; the "User" category holds the import.
    EXPECT_EQ (browser().currentCategory(), 0);
    browser().chooseCategory (6);
    int visible = 0;
    for (int j = 0; j <= 24; ++j)
        visible += button ("preset_sound_" + juce::String (j)).isVisible() ? 1 : 0;
    // Only the import itself may be listed; the factory buttons of category 0 have to be gone.
    EXPECT_EQ (visible, 1);
    EXPECT_TRUE (button ("preset_sound_24").isVisible());
    EXPECT_EQ (button ("preset_sound_24").getButtonText(), "My Groove");
}

TEST_F (PresetMenuTest, RefusedFilesShowTheirMessageAndChangeNothing)
{
    // Makes an edit for presetFile(). The lambda keeps the bare pointers, which is fine for the
    // string literals passed here since they live as long as the program.
    const auto replace = [] (const char* from, const char* to)
    { return [from, to] (juce::String text) { return text.replace (from, to); }; };

    struct Case
    {
        const char* name;
        // A function and not a finished file, so each file is written into the fixture's scratch
        // folder when its case runs.
        std::function<juce::File (PresetMenuTest&)> file;
        const char* message;
    };
    const std::vector<Case> cases{
        { "missing", [] (PresetMenuTest& t) { return t.scratch.file ("absent.corvanile"); },
          "File is missing or too large. Choose another preset." },
        { "too large",
          [] (PresetMenuTest& t)
          {
              const auto f = t.scratch.file ("huge.corvanile");
              // One byte more than 2 MiB: 2 * 1024 * 1024 + 1 = 2097153.
              f.replaceWithText (juce::String::repeatedString ("x", 2097153));
              return f;
          },
          "File is missing or too large. Choose another preset." },
        { "plain words",
          [] (PresetMenuTest& t)
          {
              const auto f = t.scratch.file ("text.corvanile");
              f.replaceWithText ("just some words");
              return f;
          },
          "Preset structure is invalid or too large." },
        { "bare state document",
          [] (PresetMenuTest& t)
          {
              // Keeps the inner state element and drops the element around it. The result is
              // well-formed XML with a known name inside, but its root is not that of a preset
              // file.
              return t.presetFile (
                  "bare.corvanile", 4,
                  [] (juce::String text)
                  { return juce::parseXML (text)->getChildByName ("CorvanileState")->toString(); });
          },
          "Choose a valid .corvanile preset file." },
        { "format 3",
          [replace] (PresetMenuTest& t) {
              // Exports carry format version 2, and only that number is altered. If the text were
              // not found, the file would stay valid, import without an alert and fail the test.
              return t.presetFile ("v3.corvanile", 4, replace ("formatVersion=\"2\"", "formatVersion=\"3\""));
          },
          "Choose a valid .corvanile preset file." },
        { "no settings",
          [replace] (PresetMenuTest& t)
          { return t.presetFile ("empty.corvanile", 4, replace ("<CorvanileState", "<OtherState")); },
          "Preset settings are missing. The current sound was not changed." },
        { "value out of range",
          [] (PresetMenuTest& t)
          {
              return t.presetFile ("range.corvanile", 4,
                                   [] (juce::String text)
                                   {
                                       auto root = juce::parseXML (text);
                                       auto* state = root->getChildByName ("CorvanileState");
                                       // Just past the top of the range for `mix`. The expected
                                       // message shows that such a value refuses the whole file
                                       // and is not clamped.
                                       state->getChildByAttribute ("id", "mix")->setAttribute ("value", 1.01);
                                       return root->toString();
                                   });
          },
          "Invalid parameter value." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startFrom (21);
        // Every case starts from an edited preset 21, so a refusal must keep the edit and its star
        // as well as the preset number.
        processor.session().set ("b1_phase", 0.25f);
        editor->refreshPresets();
        const auto before = soundOf (processor);
        // Emptied for each case, so that exactly one alert can be demanded below.
        alerts.clear();

        editor->presetFileChosen (false, c.file (*this));

        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].getTitle(), "Preset operation failed");
        EXPECT_EQ (alerts[0].getMessage(), c.message);
        EXPECT_EQ (alerts[0].getIconType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (alerts[0].getNumButtons(), 1);
        EXPECT_EQ (alerts[0].getButtonText (0), "OK");
        // Ties the alert to the editor, as JUCE uses this component to place the box.
        EXPECT_EQ (alerts[0].getAssociatedComponent(), editor.get());

        EXPECT_TRUE (soundOf (processor) == before);
        EXPECT_EQ (processor.session().presetIdentity().index, 21);
        EXPECT_EQ (selector().getText(), corvanile::presetName (21) + " *");
    }
}

TEST_F (PresetMenuTest, FailedExportAlertsAndCancelledDialogsDoNothing)
{
    startFrom (2);
    // An ordinary file where the export path needs a folder, so the target cannot be created.
    const auto blocker = scratch.file ("not-a-folder");
    blocker.replaceWithText ("occupied");

    editor->presetFileChosen (true, blocker.getChildFile ("x.corvanile"));
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].getMessage(), "Cannot save the preset. Choose a writable location.");
    // The failed export must not have removed or replaced the file that stood in its way.
    EXPECT_EQ (blocker.loadFileAsString(), "occupied");

    const auto before = soundOf (processor);
    // An empty File is what a JUCE chooser returns when it is cancelled. The single alert counted
    // afterwards is still the one from the failed export.
    for (bool exporting : { false, true })
        editor->presetFileChosen (exporting, juce::File());
    EXPECT_EQ (alerts.size(), 1u);
    EXPECT_TRUE (soundOf (processor) == before);
    EXPECT_EQ (processor.session().presetIdentity().index, 2);
}

TEST (PresetFileDialog, TitlesWildcardsModesAndSuggestedNames)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    using Flags = juce::FileBrowserComponent;
    struct Case
    {
        bool exporting;
        const char* title;
        const char* expectedTitle;
        const char* expectedFile;
        const char* wildcards;
        int flags;
    };
    // The suggested name comes from the sound's title. Outer spaces are trimmed, and characters
    // that file names cannot hold are dropped: "Init / Custom" loses its slash but keeps both
    // spaces. If nothing remains, as with "?*" in quotes, the name is "Untitled".
    for (const auto& c :
         { Case{ false, "Night Walk", "Import SORAVIK preset", "Night Walk.corvanile", "*.corvanile;*.xml",
                 Flags::openMode | Flags::canSelectFiles },
           Case{ true, "  Night Walk ", "Export SORAVIK preset", "Night Walk.corvanile", "*.corvanile",
                 Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting },
           Case{ true, "Init / Custom", "Export SORAVIK preset", "Init  Custom.corvanile", "*.corvanile",
                 Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting },
           Case{ true, "\"?*\"", "Export SORAVIK preset", "Untitled.corvanile", "*.corvanile",
                 Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting } })
    {
        SCOPED_TRACE (c.title);
        const auto dialog = corvanile::presetFileDialog (c.exporting, "SORAVIK", c.title, folder);
        EXPECT_EQ (dialog.title, c.expectedTitle);
        EXPECT_EQ (dialog.suggestedFile, folder.getChildFile (c.expectedFile));
        EXPECT_EQ (dialog.wildcards, c.wildcards);
        // Only exporting warns about overwriting, because importing leaves the chosen file alone.
        EXPECT_EQ (dialog.flags, c.flags);
    }
}

// JUCE's own dialog opens inside the editor, so the whole road from the menu to the file runs here.
TEST_F (PresetMenuTest, JuceDialogExportsAndImportsThroughTheMenu)
{
    // Without native dialogs the chooser is a child component of the editor, where the test can
    // find it and press its buttons.
    editor->nativeFileDialogs = false;
    const auto findDialog = [this]() -> juce::FileChooserDialogBox*
    {
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (child))
                return box;
        return nullptr;
    };
    const auto browserOf = [] (juce::Component& box)
    {
        // A lambda cannot call itself by name, so the recursion goes through a std::function that
        // captures itself by reference. It is used only before this scope ends.
        std::function<juce::FileBrowserComponent*(juce::Component&)> find =
            [&find] (juce::Component& c) -> juce::FileBrowserComponent*
        {
            if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (&c))
                return b;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        return find (box);
    };
    const auto press = [] (juce::Component& box, const juce::String& text)
    {
        std::function<juce::Button*(juce::Component&)> find = [&find,
                                                               &text] (juce::Component& c) -> juce::Button*
        {
            if (auto* b = dynamic_cast<juce::TextButton*> (&c); b != nullptr && b->getButtonText() == text)
                return b;
            for (auto* child : c.getChildren())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        auto* button = find (box);
        // ASSERT_NE leaves just this lambda, which must return void for it, and the calling test
        // runs on.
        ASSERT_NE (button, nullptr) << text;
        // triggerClick() posts the click instead of running it at once, so messages have to be
        // processed before the effect can be seen.
        button->triggerClick();
        settle (60);
    };

    startFrom (15);
    processor.session().set ("b3_gain", -3.5f);
    const auto exported = soundOf (processor);
    const auto file = scratch.file ("Through The Dialog.corvanile");

    editor->presetMenuChosen (corvanile::presetMenuId::exportFile);
    auto* dialog = findDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Export SORAVIK preset");
    auto* chooser = browserOf (*dialog);
    ASSERT_NE (chooser, nullptr);
    // Points the dialog at the scratch folder, away from its default place among the user's
    // documents.
    chooser->setRoot (scratch.folder);
    chooser->setFileName (file.getFileName());

    // A press inside the dialog, over a band row of the face below it, selects no band.
    editor->chooseBand (0);
    const auto centre = editor->getLocalArea (chooser, chooser->getLocalBounds()).getCentre();
    // The press has to land below the top of row 1. Higher up, a press leaking through could only
    // pick band 0 or none, and the check that band 0 is still selected would prove nothing.
    ASSERT_GT (centre.y, corvanile::bandRowTop (1));
    soravik::test::pressAt (*chooser, chooser->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (editor->selectedBand(), 0);

    press (*dialog, "Save");
    EXPECT_EQ (findDialog(), nullptr);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (alerts.empty());

    // Cancelling the import dialog changes nothing.
    startFrom (1);
    editor->presetMenuChosen (corvanile::presetMenuId::importFile);
    ASSERT_NE (findDialog(), nullptr);
    EXPECT_EQ (findDialog()->getName(), "Import SORAVIK preset");
    press (*findDialog(), "Cancel");
    EXPECT_EQ (processor.session().presetIdentity().index, 1);
    EXPECT_TRUE (alerts.empty());

    editor->presetMenuChosen (corvanile::presetMenuId::importFile);
    // The export dialog is gone and its browser with it, so the pointer is looked up afresh in the
    // new dialog.
    chooser = browserOf (*findDialog());
    chooser->setRoot (scratch.folder);
    chooser->setFileName (file.getFileName());
    press (*findDialog(), "Open");
    EXPECT_TRUE (alerts.empty());
    // The sound was preset 1 until now, so equality can only come from the file that the first
    // dialog saved.
    EXPECT_TRUE (soundOf (processor) == exported);
    EXPECT_EQ (processor.session().presetTitle(), "Through The Dialog");
    EXPECT_EQ (selector().getText(), "Through The Dialog");

    // A second dialog replaces the first, and the editor closes safely with one open.
    editor->presetMenuChosen (corvanile::presetMenuId::exportFile);
    editor->presetMenuChosen (corvanile::presetMenuId::importFile);
    // Neither dialog was answered, so two would be counted here if opening the second did not
    // remove the first.
    int dialogs = 0;
    for (auto* child : editor->getChildren())
        dialogs += dynamic_cast<juce::FileChooserDialogBox*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (dialogs, 1);
    EXPECT_EQ (findDialog()->getName(), "Import SORAVIK preset");
    editor.reset();
    // Lets messages still queued by the dialog run after the editor is destroyed, when none of
    // them may touch it any more.
    settle (60);
}
} // namespace
