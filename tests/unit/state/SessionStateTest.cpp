/*
 * Specifies how a sound is written to a session document and which documents are taken back. The
 * large table edits a valid document in one respect at a time and runs each edit twice, as a host
 * session and as a preset file, through checkDocument and then applyCheckedState. The other tests
 * go through whole blobs and setStateInformation, and cover the layout, round trips, stored
 * fixtures, refusals, the edited mark and the host's bypass. One rule runs through them: a
 * document is checked completely first, and a refused one leaves the processor as it was.
 */
#include "StateTestSupport.h"
#include "state/PresetFiles.h"
#include "state/SessionDocument.h"

#include <algorithm>
#include <functional>

namespace
{
using namespace soravik::test;

// runCase compares these texts with the reported error as whole strings, so a reworded message in
// the validator has to be changed here as well.
constexpr const char* structureMessage = "Invalid state structure.";
constexpr const char* versionMessage = "Unsupported state version.";
constexpr const char* bankMessage = "Unsupported factory bank.";
constexpr const char* spatialMessage = "Invalid spatial version.";
constexpr const char* duplicateMessage = "Duplicate or invalid parameter.";
constexpr const char* valueMessage = "Invalid parameter value.";
constexpr const char* noParametersMessage = "No parameters found.";
constexpr const char* scaleMessage = "Invalid UI scale.";

// Index 3 ("Soft Sixteenth Ripple") carries no headroom offset, so older banks may keep it.
constexpr int sourcePreset = 3;
// Differs from the scales the table expects from a stored or clamped uiScale (0.75, 1.25 and 2),
// so a kept zoom cannot be mistaken for a restored one.
constexpr float targetScale = 1.5f;

// What one document should lead to. message matters for a refusal; status, a RecallStatus as a
// number, and index matter for an applied document.
struct Outcome
{
    bool applied;
    const char* message;
    int status;
    int index;
};

// The two zeros are fillers: runCase returns before it reads status or index of a refused
// document.
constexpr Outcome refused (const char* message)
{
    return { false, message, 0, 0 };
}
// In the table, status 1 marks a document that was applied although it was newer or had a value
// pulled back into range, and it goes together with index -1, which is no factory preset.
constexpr Outcome applied (int status, int index)
{
    return { true, "", status, index };
}

using Edit = std::function<void (juce::ValueTree&)>;
using Check = std::function<void (CorvanileProcessor&)>;

// One change to the valid document and its outcome for each origin. The two are kept apart because
// a session is often accepted with status 1 where a preset file with the same content is refused.
// check is optional and runs after a document was applied.
struct ValidatorCase
{
    const char* name;
    Edit edit;
    Outcome session;
    Outcome file;
    Check check = nullptr;
};

// The returned function keeps the name as a bare pointer, so the name must outlive the table;
// string literals do.
Edit setAttribute (const char* name, const juce::var& value)
{
    return [name, value] (juce::ValueTree& state) { state.setProperty (name, value, nullptr); };
}

Edit removeAttributes (std::initializer_list<const char*> names)
{
    // The array behind an initializer list ends with the call, so the names are copied into a
    // vector that the returned function can own.
    const std::vector<const char*> list (names);
    return [list] (juce::ValueTree& state)
    {
        for (const auto* name : list)
            state.removeProperty (name, nullptr);
    };
}

Edit setValue (const char* id, const juce::var& value)
{
    return [id, value] (juce::ValueTree& state)
    {
        auto entry = paramEntry (state, id);
        // A misspelt id would otherwise leave the document unchanged and let the case test
        // nothing.
        ASSERT_TRUE (entry.isValid()) << id;
        entry.setProperty ("value", value, nullptr);
    };
}

Edit removeParameter (const char* id)
{
    return [id] (juce::ValueTree& state) { state.removeChild (paramEntry (state, id), nullptr); };
}

// Applies the edits in the order given, each to the result of the one before. The list is copied
// for the same lifetime reason as in removeAttributes.
Edit combine (std::initializer_list<Edit> edits)
{
    const std::vector<Edit> list (edits);
    return [list] (juce::ValueTree& state)
    {
        for (const auto& edit : list)
            edit (state);
    };
}

Edit appendChildren (int count, const juce::String& type, const juce::String& id)
{
    // The element type and the id are set separately, so a case can put a known id on a foreign
    // element. The value 0.5 is an ordinary number, which leaves the id or the type as the reason
    // for a refusal.
    return [count, type, id] (juce::ValueTree& state)
    {
        for (int i = 0; i < count; ++i)
        {
            juce::ValueTree child (type);
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", 0.5, nullptr);
            state.appendChild (child, nullptr);
        }
    };
}

// Pads the document with unrecognised children up to `total` children.
Edit childrenInAll (int total)
{
    // The number to add is worked out when the edit runs, because the document's own child count
    // is not known while the table is built. With n parameters present, a total of 4096 adds 4096
    // - n children.
    return [total] (juce::ValueTree& state)
    { appendChildren (total - state.getNumChildren(), "EXTRA", "unknownId") (state); };
}

Check expectValue (const char* id, float expected)
{
    return [id, expected] (CorvanileProcessor& processor)
    { EXPECT_FLOAT_EQ (valueOf (processor, id), expected) << id; };
}

// An unedited factory preset as a document, which is why cases without a reason to lose the preset
// expect index 3.
juce::ValueTree sourceDocument()
{
    CorvanileProcessor source;
    source.session().loadFactoryPreset (sourcePreset);
    return sessionState (source);
}

// Runs one case for one origin on a new processor: edits a copy, checks it, applies it if it
// passed, then compares with the expected outcome.
void runCase (const juce::ValueTree& document, const ValidatorCase& c, bool fromSession)
{
    const auto& expected = fromSession ? c.session : c.file;
    SCOPED_TRACE (juce::String (c.name) + (fromSession ? " (session)" : " (preset file)"));

    // ValueTree objects share their data when assigned, so a deep copy is needed to keep the edits
    // of one case out of the next.
    auto edited = document.createCopy();
    c.edit (edited);

    CorvanileProcessor target;
    target.session().setInterfaceScale (targetScale);
    // Starts from refused so that both outcomes can be seen: applying has to replace the status,
    // while a refusal must leave it as it is.
    target.session().setRecallStatus (corvanile::RecallStatus::refused);
    const auto before = primedSnapshot (target);

    const auto origin =
        fromSession ? corvanile::DocumentOrigin::hostSession : corvanile::DocumentOrigin::presetFile;
    // The check receives the document and the current scale but not the processor, so it has
    // nothing to change there. The scale is what a document without uiScale falls back to.
    const auto outcome = corvanile::checkDocument (edited, origin, target.session().interfaceScale());
    const auto& error = outcome.error;
    const bool result = outcome.state.has_value();

    // Applying is a separate step that needs a checked state, so there is no way to apply a
    // document halfway and then meet an error.
    if (result)
        corvanile::applyCheckedState (target.session(), *outcome.state, origin);
    // Stops here when the outcome is the wrong one, since the checks below hold for one outcome or
    // the other.
    ASSERT_EQ (result, expected.applied) << error;

    if (!expected.applied)
    {
        EXPECT_EQ (error, juce::String (expected.message));
        // The snapshot was taken after the scale and the status were set, so it describes the
        // processor just before the check.
        EXPECT_TRUE (snapshot (target) == before) << "a refused document changed the processor";
        EXPECT_EQ (target.session().recallStatus(), corvanile::RecallStatus::refused);
        return;
    }

    EXPECT_EQ ((int) target.session().recallStatus(), expected.status);
    EXPECT_EQ (target.session().presetIdentity().index, expected.index);
    // A document that is applied must also ask for a restart, whichever origin it came from.
    EXPECT_TRUE (target.session().restartRequestPending());

    if (c.check != nullptr)
        c.check (target);
}

TEST (SessionState, ValidatorChecksTheWholeDocumentBeforeApplying)
{
    const auto document = sourceDocument();
    ASSERT_TRUE (document.isValid());

    const auto titleOf300 = juce::String::repeatedString ("x", 300);

    // In each row the session outcome comes first and the preset file's second. bpm shows the
    // value rule: its range ends at 30 and 300 and the tolerance is 13.5, so 310 stays below 313.5
    // and a session takes it as 300, while a preset file refuses it, and 314 is refused by both. A
    // tiny excess such as 12.00005 counts as rounding noise and is pulled to 12 with status 0 for
    // both.
    const ValidatorCase cases[]{
        { "untouched document", [] (juce::ValueTree&) {}, applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p)
          {
              EXPECT_EQ (p.session().presetTitle(), "Soft Sixteenth Ripple");
              EXPECT_FALSE (p.session().presetIdentity().modified);
          } },
        { "wrong root type",
          [] (juce::ValueTree& state)
          {
              // The type of a ValueTree is fixed when it is made, so the contents move to a new
              // root. The assignment through the reference then replaces the tree that runCase
              // checks.
              juce::ValueTree other ("PresetState");
              other.copyPropertiesAndChildrenFrom (state, nullptr);
              state = other;
          },
          refused (structureMessage), refused (structureMessage) },
        { "4,096 children", childrenInAll (4096), applied (0, 3), applied (0, 3) },
        { "4,097 children", childrenInAll (4097), refused (structureMessage), refused (structureMessage) },

        { "no stateVersion reads as version 0", removeAttributes ({ "stateVersion", "legacyHeight" }),
          applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_TRUE (p.session().legacyHeight()); } },
        { "version 2 without legacyHeight", removeAttributes ({ "legacyHeight" }), applied (0, 3),
          applied (0, 3), [] (CorvanileProcessor& p) { EXPECT_FALSE (p.session().legacyHeight()); } },
        { "newer version and bank",
          combine ({ setAttribute ("stateVersion", "3"), setAttribute ("factoryBank", "9") }),
          applied (1, -1), refused (versionMessage) },
        { "presetIndex 5.0", setAttribute ("presetIndex", "5.0"), applied (0, 5), applied (0, 5) },
        { "presetIndex 5.5", setAttribute ("presetIndex", "5.5"), refused (versionMessage),
          refused (versionMessage) },
        { "presetIndex with trailing text", setAttribute ("presetIndex", "5 "), refused (versionMessage),
          refused (versionMessage) },
        { "presetIndex empty", setAttribute ("presetIndex", ""), refused (versionMessage),
          refused (versionMessage) },
        { "presetIndex -2", setAttribute ("presetIndex", "-2"), refused (versionMessage),
          refused (versionMessage) },
        { "presetIndex 24 is no factory preset", setAttribute ("presetIndex", "24"), applied (0, -1),
          applied (0, -1) },
        { "presetIndex 41", setAttribute ("presetIndex", "41"), applied (0, -1), applied (0, -1) },
        { "presetIndex 42", setAttribute ("presetIndex", "42"), applied (1, -1), refused (versionMessage) },
        { "processingRevision 0", setAttribute ("processingRevision", "0"), refused (versionMessage),
          refused (versionMessage) },
        { "processingRevision 4", setAttribute ("processingRevision", "4"), refused (versionMessage),
          refused (versionMessage) },
        { "processingRevision 1", setAttribute ("processingRevision", "1"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p)
          {
              // The latency is read from the processor itself, so the restored revision must have
              // taken effect and not just been stored.
              EXPECT_EQ (p.session().processingRevision(), 1);
              EXPECT_EQ (p.getLatencySamples(), 256);
          } },
        { "processingRevision 3 folds to 2", setAttribute ("processingRevision", "3"), applied (0, 3),
          applied (0, 3), [] (CorvanileProcessor& p) { EXPECT_EQ (p.session().processingRevision(), 2); } },

        { "factoryBank 0", setAttribute ("factoryBank", "0"), refused (bankMessage), refused (bankMessage) },
        { "factoryBank 5.5", setAttribute ("factoryBank", "5.5"), refused (bankMessage),
          refused (bankMessage) },
        { "factoryBank 6", setAttribute ("factoryBank", "6"), applied (1, -1), applied (1, -1) },
        { "factoryBank 7", setAttribute ("factoryBank", "7"), applied (1, -1), refused (bankMessage) },
        { "factoryBank 4 on a preset with headroom",
          combine ({ setAttribute ("factoryBank", "4"), setAttribute ("presetIndex", "2") }), applied (0, -1),
          applied (0, -1) },
        { "factoryBank 4 on a preset without headroom", setAttribute ("factoryBank", "4"), applied (0, 3),
          applied (0, 3) },
        { "factoryBank 3 on a preset without headroom", setAttribute ("factoryBank", "3"), applied (0, 3),
          applied (0, 3) },
        { "factoryBank 2", setAttribute ("factoryBank", "2"), applied (0, -1), applied (0, -1) },
        { "no factoryBank reads as bank 1", removeAttributes ({ "factoryBank" }), applied (0, -1),
          applied (0, -1) },
        { "no edition", removeAttributes ({ "edition" }), applied (0, -1), applied (0, -1),
          expectValue ("b0_width", 0.56f) },
        { "edition full", setAttribute ("edition", "full"), applied (0, -1), applied (0, -1) },
        { "edition Free", setAttribute ("edition", "Free"), applied (0, -1), applied (0, -1) },

        { "legacyHeight 1", setAttribute ("legacyHeight", "1"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_TRUE (p.session().legacyHeight()); } },
        { "legacyHeight 2", setAttribute ("legacyHeight", "2"), refused (spatialMessage),
          refused (spatialMessage) },
        { "legacyHeight text", setAttribute ("legacyHeight", "yes"), refused (spatialMessage),
          refused (spatialMessage) },

        { "duplicate parameter", appendChildren (1, "PARAM", "mix"), refused (duplicateMessage),
          refused (duplicateMessage) },
        { "known id on another element", appendChildren (1, "VALUE", "b3_gain"), refused (duplicateMessage),
          refused (duplicateMessage) },
        { "parameter with a child",
          [] (juce::ValueTree& state)
          { paramEntry (state, "swing").appendChild (juce::ValueTree ("X"), nullptr); },
          refused (duplicateMessage), refused (duplicateMessage) },
        { "unknown ids of any type are ignored",
          combine ({ appendChildren (1, "PARAM", "b9_gain"), appendChildren (2, "VALUE", "nothing") }),
          applied (0, 3), applied (0, 3) },

        { "value not a number", setValue ("mix", "abc"), refused (valueMessage), refused (valueMessage) },
        { "value empty", setValue ("mix", ""), refused (valueMessage), refused (valueMessage) },
        { "value with trailing text", setValue ("mix", "0.5dB"), refused (valueMessage),
          refused (valueMessage) },
        { "value infinite", setValue ("mix", "1e999"), refused (valueMessage), refused (valueMessage) },
        { "value nan", setValue ("mix", "nan"), refused (valueMessage), refused (valueMessage) },
        { "value absent",
          [] (juce::ValueTree& state) { paramEntry (state, "mix").removeProperty ("value", nullptr); },
          refused (valueMessage), refused (valueMessage) },
        { "bpm 310 within tolerance 13.5", setValue ("bpm", "310"), applied (1, -1), refused (valueMessage),
          expectValue ("bpm", 300.0f) },
        { "bpm 20 within tolerance 13.5", setValue ("bpm", "20"), applied (1, -1), refused (valueMessage),
          expectValue ("bpm", 30.0f) },
        { "bpm 314 beyond tolerance", setValue ("bpm", "314"), refused (valueMessage),
          refused (valueMessage) },
        { "seed 1040 within tolerance 49.9", setValue ("seed", "1040"), applied (1, -1),
          refused (valueMessage), expectValue ("seed", 999.0f) },
        { "seed 1050 beyond tolerance", setValue ("seed", "1050"), refused (valueMessage),
          refused (valueMessage) },
        { "mix 1.9 within tolerance 1", setValue ("mix", "1.9"), applied (1, -1), refused (valueMessage),
          expectValue ("mix", 1.0f) },
        { "mix 2.1 beyond tolerance", setValue ("mix", "2.1"), refused (valueMessage),
          refused (valueMessage) },
        { "output 12.00005 is rounding noise", setValue ("output", "12.00005"), applied (0, 3),
          applied (0, 3), expectValue ("output", 12.0f) },
        { "steps 0.99995 is rounding noise", setValue ("b1_steps", "0.99995"), applied (0, 3), applied (0, 3),
          expectValue ("b1_steps", 1.0f) },

        { "no recognised parameter",
          [] (juce::ValueTree& state)
          {
              // The known parameters go first, then three children share one unknown id. The
              // refusal must be for missing parameters, not for a duplicate, as unknown ids are
              // not tracked for repeats.
              state.removeAllChildren (nullptr);
              appendChildren (3, "PARAM", "retired") (state);
          },
          refused (noParametersMessage), refused (noParametersMessage) },
        { "no children", [] (juce::ValueTree& state) { state.removeAllChildren (nullptr); },
          refused (noParametersMessage), refused (noParametersMessage) },

        { "no motion, BODY yields", combine ({ removeParameter ("motion"), setValue ("b1_relation", "1") }),
          applied (0, 3), applied (0, 3), expectValue ("motion", 1.0f) },
        { "no motion, evolution on", combine ({ removeParameter ("motion"), setValue ("evolve", "0.2") }),
          applied (0, 3), applied (0, 3), expectValue ("motion", 1.0f) },
        { "no motion, all independent", removeParameter ("motion"), applied (0, 3), applied (0, 3),
          expectValue ("motion", 0.0f) },
        { "stored motion wins", combine ({ setValue ("motion", "0"), setValue ("b1_relation", "1") }),
          applied (0, 3), applied (0, 3), expectValue ("motion", 0.0f) },
        { "no autoLevel restores off", removeParameter ("autoLevel"), applied (0, 3), applied (0, 3),
          expectValue ("autoLevel", 0.0f) },
        { "other missing parameters take their defaults",
          combine ({ removeParameter ("b2_width"), removeParameter ("b1_source") }), applied (0, 3),
          applied (0, 3),
          [] (CorvanileProcessor& p)
          {
              // The two values come from the parameters' defaults and not from the processor's
              // state before the load.
              EXPECT_FLOAT_EQ (valueOf (p, "b2_width"), 0.65f);
              EXPECT_FLOAT_EQ (valueOf (p, "b1_source"), 0.0f);
          } },

        { "uiScale 5", setAttribute ("uiScale", "5"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p)
          {
              // The scale is kept within 0.75 and 2, so 5 becomes 2 here. In the rows below, 0.1
              // becomes 0.75, and text reads as 0 and ends at 0.75 too.
              EXPECT_FLOAT_EQ (p.session().interfaceScale(), 2.0f);
              EXPECT_TRUE (p.session().restoredInterfaceScalePending());
          } },
        { "uiScale 0.1", setAttribute ("uiScale", "0.1"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_FLOAT_EQ (p.session().interfaceScale(), 0.75f); } },
        { "uiScale 1.25", setAttribute ("uiScale", "1.25"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_FLOAT_EQ (p.session().interfaceScale(), 1.25f); } },
        { "uiScale text reads as 0", setAttribute ("uiScale", "large"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_FLOAT_EQ (p.session().interfaceScale(), 0.75f); } },
        { "uiScale absent keeps the zoom", removeAttributes ({ "uiScale" }), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p)
          {
              // With no stored scale the target keeps its own 1.5, and no restored scale is
              // announced. Compare uiScale 5, where the pending flag is set.
              EXPECT_FLOAT_EQ (p.session().interfaceScale(), targetScale);
              EXPECT_FALSE (p.session().restoredInterfaceScalePending());
          } },
        { "uiScale infinite", setAttribute ("uiScale", "inf"), refused (scaleMessage),
          refused (scaleMessage) },
        { "uiScale beyond float", setAttribute ("uiScale", "1e300"), refused (scaleMessage),
          refused (scaleMessage) },
        { "uiScale nan", setAttribute ("uiScale", "nan"), refused (scaleMessage), refused (scaleMessage) },

        { "empty title", setAttribute ("presetTitle", ""), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_EQ (p.session().presetTitle(), "Custom"); } },
        { "300-character title", setAttribute ("presetTitle", titleOf300), applied (0, 3), applied (0, 3),
          [titleOf300] (CorvanileProcessor& p)
          { EXPECT_EQ (p.session().presetTitle(), titleOf300.substring (0, 128)); } },
        { "no title", removeAttributes ({ "presetTitle" }), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_EQ (p.session().presetTitle(), "Custom / Legacy"); } },
        { "edited mark", setAttribute ("presetModified", "1"), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_TRUE (p.session().presetIdentity().modified); } },
        { "no edited mark", removeAttributes ({ "presetModified" }), applied (0, 3), applied (0, 3),
          [] (CorvanileProcessor& p) { EXPECT_FALSE (p.session().presetIdentity().modified); } },
    };

    // Both runs build their own processor and copy of the document, so the order of the rows has
    // no effect on the results.
    for (const auto& c : cases)
    {
        runCase (document, c, true);
        runCase (document, c, false);
    }
}

TEST (SessionState, WritesTheDocumentAndItsBlob)
{
    CorvanileProcessor processor;
    processor.session().loadFactoryPreset (9);
    processor.session().set ("b2_gain", -6.0f);
    processor.session().setInterfaceScale (1.25f);

    const auto blob = sessionBlob (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // Nine bytes surround the text: four for the magic number, four for the length and a closing
    // zero. A blob of 9 bytes or fewer would hold no text at all.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field counts the text without the closing zero, hence the blob size less 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto state = sessionState (processor);
    ASSERT_TRUE (state.hasType ("CorvanileState"));

    // Attributes are compared as text because the document stores them so; a scale written as
    // 1.250 would be another document.
    const std::map<juce::String, juce::String> attributes{
        { "stateVersion", "2" },   { "edition", "free" },
        { "factoryBank", "5" },    { "processingRevision", "2" },
        { "legacyHeight", "0" },   { "uiScale", "1.25" },
        { "presetIndex", "9" },    { "presetTitle", "Soft Replies" },
        { "presetModified", "1" },
    };

    // Equal counts rule out an attribute missing from the list above, so a new one has to be added
    // here on purpose.
    EXPECT_EQ (state.getNumProperties(), (int) attributes.size());

    for (const auto& [name, text] : attributes)
        EXPECT_EQ (state.getProperty (juce::Identifier (name)).toString(), text) << name;

    const auto values = parameterValues (processor);
    // The document must hold as many children as there are parameters, including those still at
    // their defaults.
    ASSERT_EQ (state.getNumChildren(), (int) values.size());

    for (const auto& child : state)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_EQ (child.getNumChildren(), 0);
        EXPECT_EQ (child.getNumProperties(), 2);
        const auto id = child.getProperty ("id").toString();
        ASSERT_EQ (values.count (id), 1u) << id;
        // The stored number is read as a double and narrowed to float, and must then equal the
        // parameter exactly, with no tolerance.
        EXPECT_EQ ((float) (double) child.getProperty ("value"), values.at (id)) << id;
    }
}

TEST (SessionState, SessionRoundTripReproducesTheSound)
{
    for (const bool edited : { false, true })
    {
        SCOPED_TRACE (edited ? "edited sound" : "factory sound");

        CorvanileProcessor source;
        // These edits come before the preset load, which must clear the edited mark they set: the
        // factory pass expects modified to be false.
        source.session().set ("bpm", 133.7f);
        source.session().set ("sync", 0.0f);
        source.session().loadFactoryPreset (16);

        if (edited)
        {
            // The edits reach the parameters and also the revision, the scale and the height
            // setting, which live outside them. Values such as 0.123456 show whether enough digits
            // are stored.
            source.session().set ("swing", 0.123456f);
            source.session().set ("b2_s5", 0.37f);
            source.session().set ("convRelayOn", 1.0f);
            source.session().set ("b3_relation", 2.0f);
            source.session().setProcessingRevision (1);
            source.session().setInterfaceScale (1.75f);
            source.session().setLegacyHeight (true);
        }

        const auto saved = sessionBlob (source);
        CorvanileProcessor target;
        target.setStateInformation (saved.getData(), (int) saved.getSize());

        EXPECT_EQ (target.session().recallStatus(), corvanile::RecallStatus::recalled);
        EXPECT_TRUE (parameterValues (target) == parameterValues (source));
        EXPECT_EQ (target.session().presetTitle(), "Stutter Sparks");
        EXPECT_EQ (target.session().presetIdentity().index, 16);
        EXPECT_EQ (target.session().presetIdentity().modified, edited);
        EXPECT_EQ (target.session().processingRevision(), source.session().processingRevision());
        EXPECT_EQ (target.session().interfaceScale(), source.session().interfaceScale());
        EXPECT_EQ (target.session().legacyHeight(), source.session().legacyHeight());
        // The scale counts as restored even in the factory pass, where the source never changed
        // it, because the document carries one.
        EXPECT_TRUE (target.session().restoredInterfaceScalePending());

        // Saving the recalled sound again gives the same document.
        EXPECT_TRUE (sessionState (target).isEquivalentTo (sessionState (source)));
    }
}

// Sessions saved by earlier builds of this version, kept as fixtures: they must keep recalling.
TEST (SessionState, StoredSessionsStillRecall)
{
    const auto folder = juce::File (SORAVIK_FIXTURES_DIR).getChildFile ("corpus/session");
    // A failed assertion inside the lambda leaves the lambda alone, so the name in its message
    // tells which fixture was missing.
    const auto recall = [&folder] (CorvanileProcessor& processor, const char* name)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (folder.getChildFile (name).loadFileAsData (blob)) << name;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    };

    CorvanileProcessor fresh, clean;
    // Loads another preset first, so that index 0 and its title can come from nothing but the
    // recalled session.
    clean.session().loadFactoryPreset (9);
    recall (clean, "factory-clean-sixteenths.bin");
    EXPECT_EQ (clean.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_EQ (clean.session().presetIdentity().index, 0);
    EXPECT_EQ (clean.session().presetTitle(), "Clean Sixteenths");
    // A new processor serves as the reference for this fixture, with the Stage depth taken out of
    // its values before the comparison.
    EXPECT_TRUE (parameterValues (clean) == withoutStageDepth (parameterValues (fresh)));

    CorvanileProcessor edited;
    recall (edited, "edited-stutter-sparks.bin");
    EXPECT_EQ (edited.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_EQ (edited.session().presetIdentity().index, 16);
    EXPECT_TRUE (edited.session().presetIdentity().modified);
    EXPECT_EQ (edited.session().processingRevision(), 1);
    EXPECT_FLOAT_EQ (edited.session().interfaceScale(), 1.75f);
    EXPECT_FLOAT_EQ (valueOf (edited, "b2_s5"), 0.37f);
    EXPECT_FLOAT_EQ (valueOf (edited, "convRelayOn"), 1.0f);

    CorvanileProcessor legacy;
    // The expectations agree with the table's rows for incomplete documents: without a version the
    // height setting reads as legacy, and a missing autoLevel restores off.
    recall (legacy, "legacy-without-versions.bin");
    EXPECT_EQ (legacy.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_EQ (legacy.session().presetIdentity().index, -1);
    EXPECT_TRUE (legacy.session().legacyHeight());
    EXPECT_FLOAT_EQ (valueOf (legacy, "motion"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (legacy, "autoLevel"), 0.0f);
}

TEST (SessionState, RefusedBlobsLeaveTheSoundAndReportFailure)
{
    CorvanileProcessor source;
    source.session().loadFactoryPreset (11);
    // The valid text is the base for nearly every damaged blob below, so each of those differs
    // from an accepted one in a single respect.
    const auto validText = sessionState (source).toXmlString();

    // Takes the blob by value, so the caller's copy stays valid while the returned one carries a
    // false length.
    const auto withLength = [] (juce::MemoryBlock blob, juce::uint32 length)
    {
        auto* bytes = static_cast<juce::uint8*> (blob.getData());

        // The length sits in bytes 4 to 7, lowest byte first: 0x01020304 is written as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (juce::uint8) (length >> (8 * i));

        return blob;
    };

    const auto valid = blobFor (validText);
    auto badMagic = valid;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    // A lead byte promising more bytes than follow, inside the title.
    auto malformed = valid;
    {
        auto* bytes = static_cast<char*> (malformed.getData());
        const auto at = std::search (bytes, bytes + malformed.getSize(), "Swelling", "Swelling" + 8) - bytes;
        // A search without a match returns the end, which makes at equal to the size; the writes
        // below would then fall outside the blob.
        ASSERT_LT ((size_t) at, malformed.getSize());
        bytes[at] = (char) 0xf8;
        bytes[at + 1] = (char) 0xff;
    }

    // Eight bytes cannot even hold the magic number, the length and the closing zero.
    juce::MemoryBlock tiny (8, true);
    // Spaces after the root element keep the XML well formed, so the size alone is at fault. The
    // valid blob already counts its nine extra bytes, and the padding brings the total to
    // 2,097,153, one byte over 2 MiB.
    juce::MemoryBlock huge =
        blobFor (validText + juce::String::repeatedString (" ", 2097153 - (int) valid.getSize()));

    struct BlobCase
    {
        const char* name;
        juce::MemoryBlock blob;
    };

    // The true text length is the blob size less 9. A field of size less 7 claims two bytes more,
    // and with the eight bytes before the text it ends one byte past the blob. In the last row an
    // x before every value leaves the XML well formed, so the refusal has to come from the
    // validator.
    const BlobCase cases[]{
        { "8 bytes", tiny },
        { "2,097,153 bytes", huge },
        { "length field 0", withLength (valid, 0) },
        { "length field beyond the blob", withLength (valid, (juce::uint32) valid.getSize() - 7) },
        { "length field far beyond the blob", withLength (valid, 0xffffffffu) },
        { "wrong magic number", badMagic },
        { "document type in the text", blobFor ("<!DOCTYPE CorvanileState>" + validText) },
        { "malformed UTF-8 in the text", malformed },
        { "not xml after the screen", blobFor ("<CorvanileState></PARAM>") },
        { "another root element", blobFor (validText.replace ("CorvanileState", "OtherState")) },
        { "valid xml, refused by the validator", blobFor (validText.replace ("value=\"", "value=\"x")) },
    };

    ASSERT_EQ (huge.getSize(), 2097153u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CorvanileProcessor target;
        // Preset 2 differs from the preset 11 in the blobs, so a blob applied in part would show
        // in the snapshot.
        target.session().loadFactoryPreset (2);
        const auto before = primedSnapshot (target);

        target.setStateInformation (c.blob.getData(), (int) c.blob.getSize());

        EXPECT_EQ (target.session().recallStatus(), corvanile::RecallStatus::refused);
        EXPECT_TRUE (snapshot (target) == before);
    }

    CorvanileProcessor target;
    // A null pointer must be refused whatever length comes with it.
    target.setStateInformation (nullptr, 100);
    EXPECT_EQ (target.session().recallStatus(), corvanile::RecallStatus::refused);

    // The largest blob a host may hand over is still read.
    const auto largest =
        blobFor (validText + juce::String::repeatedString (" ", 2097152 - (int) valid.getSize()));
    ASSERT_EQ (largest.getSize(), 2097152u);
    target.setStateInformation (largest.getData(), (int) largest.getSize());
    EXPECT_EQ (target.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_EQ (target.session().presetTitle(), "Swelling Chorus");

    // A comment and an XML declaration are part of ordinary documents.
    CorvanileProcessor commented;
    // Both stand before the root element, as the refused document type does, so the check has to
    // tell these kinds of prologue apart.
    const auto commentedBlob =
        blobFor ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- host note -->\n" + validText);
    commented.setStateInformation (commentedBlob.getData(), (int) commentedBlob.getSize());
    EXPECT_EQ (commented.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_EQ (commented.session().presetIdentity().index, 11);
}

TEST (SessionState, EditsOutsideARestoreMarkTheSound)
{
    CorvanileProcessor processor;
    // A new processor must start unmarked, or the check after the edit would prove nothing.
    ASSERT_FALSE (processor.session().presetIdentity().modified);

    processor.session().set ("b1_depth", 0.5f);
    EXPECT_TRUE (processor.session().presetIdentity().modified);

    // Clears the mark for the next check. Index 30 lies outside the factory presets, so it is
    // stored as -1, and an empty title becomes Custom.
    processor.session().setPresetIdentity (30, "", false);
    EXPECT_EQ (processor.session().presetIdentity().index, -1);
    EXPECT_EQ (processor.session().presetTitle(), "Custom");
    EXPECT_FALSE (processor.session().presetIdentity().modified);

    // A host automating a parameter goes through the same listener.
    processor.session().tree().getParameter ("mix")->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (processor.session().presetIdentity().modified);
}
} // namespace

// The host's bypass is not part of the sound: it travels in session documents while on, and preset
// files neither carry it nor change it.
TEST (SessionState, HostBypassTravelsWithTheSessionOnly)
{
    // The parameter holds a normalised value, so 0.5 and above counts as on.
    const auto bypassOf = [] (CorvanileProcessor& processor)
    { return processor.getBypassParameter()->getValue() >= 0.5f; };

    CorvanileProcessor source;
    source.session().loadFactoryPreset (7);
    // Kept from before the bypass is switched on; it later serves as the document without the
    // attribute and as the base for the damaged ones.
    const auto activeState = sessionState (source);
    EXPECT_FALSE (activeState.hasProperty ("hostBypass")) << "an active instance writes what it always wrote";

    source.getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto bypassedState = sessionState (source);
    EXPECT_EQ (bypassedState.getProperty ("hostBypass").toString(), "1");

    CorvanileProcessor restored;
    const auto blob = sessionBlob (source);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (restored.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_TRUE (bypassOf (restored));
    EXPECT_TRUE (parameterValues (restored) == parameterValues (source));

    // Written from the processor that is bypassed at this moment, so a missing attribute shows
    // that preset files leave it out, not that it was off.
    const auto preset = juce::parseXML (corvanile::presetText (restored.session()));
    ASSERT_NE (preset, nullptr);
    EXPECT_FALSE (preset->getChildByName ("CorvanileState")->hasAttribute ("hostBypass"));

    juce::String error;
    CorvanileProcessor other;
    other.session().loadFactoryPreset (2);
    // The preset text comes from an instance that is not bypassed, so a load that carried the
    // bypass along would switch it off here.
    ASSERT_TRUE (corvanile::loadPresetText (restored.session(), corvanile::presetText (other.session()),
                                            error, "Other"))
        << error;
    EXPECT_TRUE (bypassOf (restored)) << "a preset load keeps the host's bypass";

    // A document from before the attribute existed is an active instance's document.
    const auto oldBlob = blobFor (activeState.toXmlString());
    // The processor is still bypassed, so a missing attribute has to switch the bypass off
    // actively; leaving it untouched would fail.
    restored.setStateInformation (oldBlob.getData(), (int) oldBlob.getSize());
    EXPECT_EQ (restored.session().recallStatus(), corvanile::RecallStatus::recalled);
    EXPECT_FALSE (bypassOf (restored));

    // A value other than 0 or 1 fails the whole recall, as any other damaged attribute.
    restored.getBypassParameter()->setValueNotifyingHost (1.0f);
    // Bypass on and preset 5 both differ from the damaged documents, which hold preset 7, so even
    // a partial recall would be seen.
    restored.session().loadFactoryPreset (5);
    const auto before = parameterValues (restored);

    for (const char* damaged : { "2", "yes", "0.5", "" })
    {
        SCOPED_TRACE (damaged);
        // Each damaged value goes into its own copy, so activeState stays intact for the next one.
        auto state = activeState.createCopy();
        state.setProperty ("hostBypass", damaged, nullptr);
        const auto damagedBlob = blobFor (state.toXmlString());
        restored.setStateInformation (damagedBlob.getData(), (int) damagedBlob.getSize());
        EXPECT_EQ (restored.session().recallStatus(), corvanile::RecallStatus::refused);
        EXPECT_TRUE (bypassOf (restored));
        EXPECT_TRUE (parameterValues (restored) == before);
    }
}
