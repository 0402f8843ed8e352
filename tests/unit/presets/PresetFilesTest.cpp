/*
 * Tests writing a session to a preset file and loading one back, through writePresetFile,
 * readPresetFile, presetText and loadPresetText. Good texts come from exportedText, which exports
 * a factory preset from a throwaway processor; editedPreset changes one such text so that a case
 * differs from a loadable file in a known detail. A refusal is checked twice: the error must equal
 * an expected message, and a snapshot taken before the load must equal one taken after it. The
 * tests that write to disk work inside a ScratchFolder, while the last one reads stored fixtures.
 */
#include "state/PresetFiles.h"
#include "../state/StateTestSupport.h"

#include <functional>

namespace
{
using namespace soravik::test;

// Expected error texts, compared in full, so rewording a message in the loader or writer means
// changing it here as well. Which one appears depends on how far a file gets: size, structure,
// root and version, then the presence of the state element.
constexpr const char* missingOrTooLarge = "File is missing or too large. Choose another preset.";
constexpr const char* badStructure = "Preset structure is invalid or too large.";
constexpr const char* notAPreset = "Choose a valid .corvanile preset file.";
constexpr const char* noSettings = "Preset settings are missing. The current sound was not changed.";
constexpr const char* cannotSave = "Cannot save the preset. Choose a writable location.";

// Folder on disk that lives as long as the object. The member initialiser of folder runs before
// the constructor body, so createDirectory already has its path. The destructor deletes everything
// inside, so pass the object by reference: a copy going out of scope would remove the folder under
// the original.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    // Only builds a path and creates nothing, which is why an unwritten name can serve as the
    // missing file in the size test.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Unique per process: CTest runs these tests in parallel processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("soravik-presets-" + juce::Uuid().toString());
};

// Uses a fresh processor on each call, so the text depends on the preset index alone and no test's
// edits leak into another's input.
juce::String exportedText (int presetIndex)
{
    CorvanileProcessor source;
    source.session().loadFactoryPreset (presetIndex);
    return corvanile::presetText (source.session());
}

// Rewrites the exported file's state element through `edit` and returns the new text.
juce::String editedPreset (const std::function<void (juce::XmlElement& root, juce::XmlElement& state)>& edit)
{
    // The root owns the whole tree and state points into it, so edits made through either
    // reference end up in the text returned below. Preset 13 is fixed because the import cases
    // expect its title, "Pocket Skip", and its swing of 0.16.
    auto root = juce::parseXML (exportedText (13));
    auto* state = root->getChildByName ("CorvanileState");
    edit (*root, *state);
    return root->toString();
}

// Finds a direct child by its id attribute. The result stays owned by state and is null when no id
// matches; the callers use it unchecked, so they must pass ids that an export contains.
juce::XmlElement* paramElement (juce::XmlElement& state, const juce::String& id)
{
    return state.getChildByAttribute ("id", id);
}

TEST (PresetFiles, ExportThenImportReproducesTheSound)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Night Walk.corvanile");

    CorvanileProcessor source;
    // Begins at a factory preset and then moves values away from it, so the target can match only
    // if the file carries the changed values and not just a preset number.
    source.session().loadFactoryPreset (10);
    source.session().set ("b2_release", 123.4f);
    source.session().set ("swing", 0.31f);
    source.session().set ("convHandoffOn", 1.0f);
    // Revision 1 is chosen because an export of an untouched factory preset carries 2; the check
    // on the target could otherwise pass without the file being read for it.
    source.session().setProcessingRevision (1);
    // The two instances get different scales, 1.75 here and 1.25 in the target, to show that the
    // scale stays with the instance and does not travel with the sound.
    source.session().setInterfaceScale (1.75f);
    const auto sourceName = source.session().presetTitle();

    // Starts non-empty so that success has to clear the text, not merely leave it alone.
    juce::String error = "stale";
    ASSERT_TRUE (corvanile::writePresetFile (source.session(), file, error));
    EXPECT_TRUE (error.isEmpty());

    // Export leaves the exporting instance as it was.
    EXPECT_EQ (source.session().presetTitle(), sourceName);
    // Writing a file is not a save in the sense of the edited mark: the source stays preset 10,
    // still marked as modified.
    EXPECT_EQ (source.session().presetIdentity().index, 10);
    EXPECT_TRUE (source.session().presetIdentity().modified);

    CorvanileProcessor target;
    target.session().setInterfaceScale (1.25f);
    // Primed with refused so that the later recalled status can only come from the import.
    target.session().setRecallStatus (corvanile::RecallStatus::refused);
    ASSERT_TRUE (corvanile::readPresetFile (target.session(), file, error)) << error;
    EXPECT_TRUE (error.isEmpty());

    EXPECT_TRUE (parameterValues (target) == parameterValues (source));
    // The title comes from the file name without its extension, here "Night Walk", and replaces
    // the title the source had.
    EXPECT_EQ (target.session().presetTitle(), "Night Walk");
    // An index of -1 means the sound is not tied to a factory preset, even though this one began
    // as number 10.
    EXPECT_EQ (target.session().presetIdentity().index, -1);
    EXPECT_FALSE (target.session().presetIdentity().modified);
    EXPECT_EQ (target.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_EQ (target.session().processingRevision(), 1);
    EXPECT_FLOAT_EQ (target.session().interfaceScale(), 1.25f);
}

TEST (PresetFiles, ExportedFileIsPlainCrLfXmlWithTheSoundOnly)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("plain.corvanile");
    // Puts a file in the way first: the export must replace it whole, with no old text left over.
    ASSERT_TRUE (file.replaceWithText ("an older file"));

    CorvanileProcessor processor;
    processor.session().loadFactoryPreset (20);
    juce::String error;
    ASSERT_TRUE (corvanile::writePresetFile (processor.session(), file, error));

    // Reads raw bytes because JUCE's own text loading would drop a byte-order mark and so hide
    // one.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto raw =
        juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    EXPECT_TRUE (raw.startsWith ("<?xml")) << "no byte-order mark before the declaration";
    // Three checks cover the line ends. The first needs at least one CR LF, the second catches a
    // pair converted twice into CR CR LF, and the third removes every good pair and looks for what
    // remains: "a\r\nb\nc" would become "ab\nc" and give index 2 instead of -1.
    EXPECT_TRUE (raw.contains ("\r\n"));
    EXPECT_FALSE (raw.contains ("\r\r"));
    EXPECT_EQ (raw.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no temporary file is left behind";

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("CORVANILE_PRESET"));
    EXPECT_EQ (root->getStringAttribute ("formatVersion"), "2");
    EXPECT_EQ (root->getStringAttribute ("title"), "Wandering Embers");
    ASSERT_EQ (root->getNumChildElements(), 1);

    const auto* state = root->getChildByName ("CorvanileState");
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("edition"), "free");
    EXPECT_EQ (state->getStringAttribute ("stateVersion"), "2");
    EXPECT_EQ (state->getStringAttribute ("factoryBank"), "5");
    EXPECT_EQ (state->getStringAttribute ("processingRevision"), "2");
    EXPECT_EQ (state->getStringAttribute ("legacyHeight"), "0");
    // The exact count turns the five checks above into a closed list, so a stray attribute such as
    // a zoom or a preset index makes the test fail.
    EXPECT_EQ (state->getNumAttributes(), 5);
    EXPECT_EQ (state->getNumChildElements(), (int) processor.getParameters().size());

    // Also after a session recall, whose metadata lives on the same tree.
    const auto blob = sessionBlob (processor);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto recalled = juce::parseXML (corvanile::presetText (processor.session()));
    EXPECT_EQ (recalled->getChildByName ("CorvanileState")->getNumAttributes(), 5);
}

TEST (PresetFiles, ExportIntoAnUnwritableLocationFails)
{
    ScratchFolder scratch;
    // A regular file takes the place of the parent folder, so nothing can be created below it.
    const auto notAFolder = scratch.file ("file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    // Both are unwritable even for a superuser.
    for (const auto& target :
         { juce::File ("/proc/soravik.corvanile"), notAFolder.getChildFile ("a.corvanile") })
    {
        CorvanileProcessor processor;
        juce::String error;
        EXPECT_FALSE (corvanile::writePresetFile (processor.session(), target, error))
            << target.getFullPathName();
        EXPECT_EQ (error, cannotSave);
        EXPECT_FALSE (target.exists());
    }

    // The failed attempt must not replace the file standing where a folder was needed.
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");
}

TEST (PresetFiles, ReadingEnforcesTheSizeLimit)
{
    ScratchFolder scratch;
    const auto text = exportedText (14);

    // Pads the export with trailing spaces, which XML allows after the root element, so the
    // content stays loadable at whatever size is asked for. The padding is counted in UTF-8 bytes,
    // not characters, and the size check confirms that writing kept the length.
    const auto fileOfSize = [&] (const juce::String& name, int bytes)
    {
        const auto file = scratch.file (name);
        const auto padding = bytes - (int) text.getNumBytesAsUTF8();
        file.replaceWithText (text + juce::String::repeatedString (" ", padding));
        EXPECT_EQ (file.getSize(), bytes);
        return file;
    };

    CorvanileProcessor processor;
    juce::String error;

    // The limit is inclusive: 2 * 1024 * 1024 = 2097152 bytes load, and one byte more is refused
    // below.
    EXPECT_TRUE (
        corvanile::readPresetFile (processor.session(), fileOfSize ("largest.corvanile", 2097152), error))
        << error;
    EXPECT_EQ (processor.session().presetTitle(), "largest");

    // Taken after the accepted load and compared once after three refusals, so a change made by
    // any of them shows up.
    const auto before = primedSnapshot (processor);
    EXPECT_FALSE (
        corvanile::readPresetFile (processor.session(), fileOfSize ("too large.corvanile", 2097153), error));
    EXPECT_EQ (error, missingOrTooLarge);
    EXPECT_FALSE (corvanile::readPresetFile (processor.session(), scratch.file ("absent.corvanile"), error));
    EXPECT_EQ (error, missingOrTooLarge);
    // A folder exists but is no readable file, so it gets the same message as a missing one.
    EXPECT_FALSE (corvanile::readPresetFile (processor.session(), scratch.folder, error));
    EXPECT_EQ (error, missingOrTooLarge);
    EXPECT_TRUE (snapshot (processor) == before);
}

// One row of the import table. The message selects the branch in the loop: a row with a text there
// must be refused and never reaches check, while a row with an empty one must load and may add its
// own checks.
struct ImportCase
{
    const char* name;
    juce::String text;
    const char* message; // empty when the file is accepted
    std::function<void (CorvanileProcessor&)> check = nullptr;
};

TEST (PresetFiles, ImportIsStrictAndAllOrNothing)
{
    using Edit = std::function<void (juce::XmlElement&, juce::XmlElement&)>;
    // Wrapping the edit in Edit fixes both argument types, which lets the rows use short generic
    // lambdas. The edits run while the table is being built, before the first row is tested.
    const auto edited = [] (Edit edit) { return editedPreset (edit); };

    // Format versions 1 and 2 load; 3, 2.5 and a missing one do not. The "too deep" row nests five
    // elements, where an export needs three: preset, state and parameter. The quoted row holds
    // 500000 times three bytes, 1500000 in all, which is under the accepted file size, so size is
    // not what it tests.
    const ImportCase cases[]{
        { "exported file", exportedText (13), "",
          [] (CorvanileProcessor& p)
          {
              EXPECT_EQ (p.session().presetTitle(), "Pocket Skip");
              EXPECT_FLOAT_EQ (valueOf (p, "swing"), 0.16f);
          } },
        { "formatVersion 1", edited ([] (auto& root, auto&) { root.setAttribute ("formatVersion", 1); }),
          "" },
        { "formatVersion 3", edited ([] (auto& root, auto&) { root.setAttribute ("formatVersion", 3); }),
          notAPreset },
        { "formatVersion 2.5",
          edited ([] (auto& root, auto&) { root.setAttribute ("formatVersion", "2.5"); }), notAPreset },
        { "no formatVersion", edited ([] (auto& root, auto&) { root.removeAttribute ("formatVersion"); }),
          notAPreset },
        { "a bare state document",
          juce::parseXML (exportedText (13))->getChildByName ("CorvanileState")->toString(), notAPreset },
        { "another root", exportedText (13).replace ("CORVANILE_PRESET", "OTHER_PRESET"), notAPreset },
        { "not xml", "<></>", notAPreset },
        { "plain text", "a preset, honestly", badStructure },
        { "document type", "<!DOCTYPE x>" + exportedText (13), badStructure },
        { "too deep", "<CORVANILE_PRESET formatVersion=\"2\"><a><b><c><d/></c></b></a></CORVANILE_PRESET>",
          badStructure },
        { "quotes hiding deep nesting",
          "<CORVANILE_PRESET formatVersion=\"2\"><a\"" + juce::String::repeatedString ("<b>", 500000) +
              "\"/></CORVANILE_PRESET>",
          badStructure },
        { "processing instruction inside the preset",
          "<CORVANILE_PRESET formatVersion=\"2\"><?pi?>text<CorvanileState/></CORVANILE_PRESET>",
          badStructure },
        { "no state", "<CORVANILE_PRESET formatVersion=\"2\" title=\"x\"><Other/></CORVANILE_PRESET>",
          noSettings },
        { "value 0.01 above the maximum",
          edited ([] (auto&, auto& state) { paramElement (state, "mix")->setAttribute ("value", "1.01"); }),
          "Invalid parameter value." },
        { "stateVersion 3", edited ([] (auto&, auto& state) { state.setAttribute ("stateVersion", 3); }),
          "Unsupported state version." },
        { "factoryBank 7", edited ([] (auto&, auto& state) { state.setAttribute ("factoryBank", 7); }),
          "Unsupported factory bank." },
        { "factoryBank 6 is recovered",
          edited ([] (auto&, auto& state) { state.setAttribute ("factoryBank", 6); }), "",
          [] (CorvanileProcessor& p)
          { EXPECT_EQ (p.session().recallStatus(), corvanile::RecallStatus::repaired); } },
        { "a stored preset index is ignored",
          edited ([] (auto&, auto& state) { state.setAttribute ("presetIndex", 3); }), "",
          [] (CorvanileProcessor& p) { EXPECT_EQ (p.session().presetIdentity().index, -1); } },
        { "a stored zoom is ignored",
          edited ([] (auto&, auto& state) { state.setAttribute ("uiScale", 2.0); }), "",
          [] (CorvanileProcessor& p) { EXPECT_FLOAT_EQ (p.session().interfaceScale(), 1.5f); } },
        { "a stored title and edited mark are ignored",
          edited (
              [] (auto&, auto& state)
              {
                  // These sit on the state element, not on the root. The title must still come
                  // from the root, so "Inner" has to lose to "Pocket Skip".
                  state.setAttribute ("presetTitle", "Inner");
                  state.setAttribute ("presetModified", 1);
              }),
          "",
          [] (CorvanileProcessor& p)
          {
              EXPECT_EQ (p.session().presetTitle(), "Pocket Skip");
              EXPECT_FALSE (p.session().presetIdentity().modified);
          } },
        { "unknown ids are ignored and missing parameters take defaults",
          edited (
              [] (auto&, auto& state)
              {
                  // Passing true also deletes the element. With b3_depth gone the loader has to
                  // fall back to the default of 1.0 instead of keeping the value from the preset
                  // loaded before.
                  state.removeChildElement (paramElement (state, "b3_depth"), true);
                  // The new child belongs to state, so nothing here frees it.
                  auto* unknown = state.createNewChildElement ("PARAM");
                  unknown->setAttribute ("id", "b0_orbitSpin");
                  unknown->setAttribute ("value", "3");
              }),
          "", [] (CorvanileProcessor& p) { EXPECT_FLOAT_EQ (valueOf (p, "b3_depth"), 1.0f); } },
        { "a title attribute names the sound",
          edited ([] (auto& root, auto&) { root.setAttribute ("title", "From Title"); }), "",
          [] (CorvanileProcessor& p) { EXPECT_EQ (p.session().presetTitle(), "From Title"); } },
        { "no title at all", edited ([] (auto& root, auto&) { root.removeAttribute ("title"); }), "",
          [] (CorvanileProcessor& p) { EXPECT_EQ (p.session().presetTitle(), "Imported"); } },
    };

    for (const auto& c : cases)
    {
        // Adds the row's name to each failure message, since all rows share the same checks.
        SCOPED_TRACE (c.name);
        CorvanileProcessor processor;
        // Gives every row a state that an import visibly changes or keeps: index 2 must become -1
        // when a file is accepted, and the scale of 1.5 must survive, also in the row that stores
        // a zoom of 2.0.
        processor.session().loadFactoryPreset (2);
        processor.session().setInterfaceScale (1.5f);
        const auto before = primedSnapshot (processor);

        juce::String error = "stale";
        // The empty last argument supplies no name, so the title comes from the root attribute, or
        // is "Imported" when there is none.
        const bool accepted = corvanile::loadPresetText (processor.session(), c.text, error, {});

        if (juce::String (c.message).isNotEmpty())
        {
            EXPECT_FALSE (accepted);
            EXPECT_EQ (error, juce::String (c.message));
            EXPECT_TRUE (snapshot (processor) == before) << "a refused file changed the processor";
            continue;
        }

        // A failed ASSERT leaves the whole test, so rows after a wrongly refused one do not run.
        ASSERT_TRUE (accepted) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (processor.session().presetIdentity().index, -1);
        EXPECT_FALSE (processor.session().presetIdentity().modified);
        EXPECT_FLOAT_EQ (processor.session().interfaceScale(), 1.5f);

        // Calling an empty std::function would throw, and several accepted rows have no check of
        // their own.
        if (c.check != nullptr)
            c.check (processor);
    }

    CorvanileProcessor processor;
    juce::String error;
    // A name handed in by the caller wins over the title stored in the text, which is "Pocket
    // Skip" here.
    ASSERT_TRUE (corvanile::loadPresetText (processor.session(), exportedText (13), error, "Given Name"));
    EXPECT_EQ (processor.session().presetTitle(), "Given Name");
}
} // namespace

// Files written by earlier builds of this version, kept as fixtures: they must keep importing.
TEST (PresetFiles, StoredPresetFilesStillImport)
{
    const auto folder = juce::File (SORAVIK_FIXTURES_DIR).getChildFile ("corpus/preset");

    // Pairs a fixture's file name with the factory preset whose values it has to reproduce.
    for (const auto& [name, factoryIndex] : { std::pair<const char*, int>{ "prismatic-chase", 7 },
                                              std::pair<const char*, int>{ "frayed-edges", 17 } })
    {
        SCOPED_TRACE (name);
        CorvanileProcessor factory;
        factory.session().loadFactoryPreset (factoryIndex);

        CorvanileProcessor processor;
        juce::String error;
        ASSERT_TRUE (corvanile::readPresetFile (
            processor.session(), folder.getChildFile (juce::String (name) + ".corvanile"), error))
            << error;
        // Only the factory side passes through withoutStageDepth. The file's values are compared
        // as loaded, so the fixture is held to that adjusted form and not to the factory values as
        // they stand.
        EXPECT_TRUE (parameterValues (processor) == withoutStageDepth (parameterValues (factory)));
        EXPECT_EQ (processor.session().presetTitle(), name);
        EXPECT_EQ (processor.session().presetIdentity().index, -1);
    }
}
