/*
 * Checks stored documents, applies them to a session, and builds and reads the form a host keeps.
 * Both a host's blob, once readSessionBlob has made it a tree, and a preset file's state are meant
 * for checkDocument. That function leaves its input alone and builds a new tree holding every
 * declared parameter once, or returns an error. applyCheckedState then puts the result into the
 * session, so a refused document changes nothing.
 */
#include "state/SessionDocument.h"

#include "parameters/ParameterTable.h"
#include "presets/FactoryBank.h"
#include "session/ParameterHandles.h"
#include "session/Session.h"
#include "state/StateScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace corvanile
{
namespace
{
// A blob is the magic number, a 32-bit length and the text: anything shorter holds no document.
constexpr int minimumBlobBytes = 9;

// Session documents carry the host's bypass as this attribute, 1 when on; absent means off.
const juce::Identifier hostBypassAttribute{ "hostBypass" };

// Values inside this margin of a range end are rounding noise, not damage.
constexpr double rangeSlack = 0.0001;

// An absent attribute gives the fallback and counts as success. One that is present but is not a
// whole number within the limits gives false, so damage is not taken for an older document.
bool readAttribute (const juce::ValueTree& state, const juce::Identifier& name, int fallback, int minimum,
                    int maximum, int& result)
{
    if (!state.hasProperty (name))
    {
        result = fallback;
        return true;
    }

    return readWholeNumber (state.getProperty (name), minimum, maximum, result);
}

// A missing parameter reads as 0, so an absent flag counts as off.
double valueIn (const juce::ValueTree& state, const juce::String& id)
{
    const auto child = state.getChildWithProperty ("id", id);
    return child.isValid() ? (double) child.getProperty ("value") : 0.0;
}

// The same shape that AudioProcessorValueTreeState uses for its parameters, which lets
// replaceState read the rebuilt tree.
juce::ValueTree parameterEntry (const juce::String& id, double value)
{
    juce::ValueTree entry ("PARAM");
    entry.setProperty ("id", id, nullptr);
    entry.setProperty ("value", value, nullptr);
    return entry;
}

// Sessions saved before the Stage flags existed stored mirrored orbit positions for bands that
// orbit in reverse. Stage values are data to this processor; only their sign is repaired here.
void migrateStagePositions (juce::ValueTree& state)
{
    // Flags are stored as floating-point numbers, so 0.5 divides off from on.
    if (valueIn (state, "panOnly") <= 0.5)
        return;

    for (int band = 0; band < numBands; ++band)
    {
        // Leaves a band untouched when its spaceRule is 4, its spaceRandom is on or its
        // orbitReverse is off; only the other bands hold mirrored positions.
        if (valueIn (state, juce::String (bandParameterId (band, "spaceRule"))) == 4.0 ||
            valueIn (state, juce::String (bandParameterId (band, "spaceRandom"))) >= 0.5 ||
            valueIn (state, juce::String (bandParameterId (band, "orbitReverse"))) <= 0.5)
            continue;

        for (int step = 0; step < maxSteps; ++step)
        {
            auto child = state.getChildWithProperty (
                "id", juce::String (bandParameterId (band, "x" + std::to_string (step))));

            // A stored 0.3 becomes -0.3. Running this twice would undo it, so it must see each
            // document only once.
            if (child.isValid())
                child.setProperty ("value", -(double) child.getProperty ("value"), nullptr);
        }
    }
}
} // namespace

// Built once, on first use, in the order of parameterTable, so one index serves both lists;
// checkDocument relies on this. Each default is converted from the normalised 0 to 1 form to the
// parameter's own units, the form in which documents store values.
const std::vector<ParameterRange>& declaredParameters()
{
    static const auto ranges = []
    {
        std::vector<ParameterRange> list;

        for (const auto& row : parameterTable())
        {
            const auto parameter = makeParameter (row);
            const auto& range = parameter->getNormalisableRange();
            list.push_back ({ parameter->paramID, range.start, range.end,
                              parameter->convertFrom0to1 (parameter->getDefaultValue()) });
        }

        return list;
    }();

    return ranges;
}

// Works in a fixed order: version numbers, the preset index, the parameters present, the missing
// ones, migration, then scale and identity. Preset files are held to strict limits, while a host
// session with slight damage or newer numbers is repaired, so that a project still opens with its
// sound.
CheckOutcome checkDocument (const juce::ValueTree& state, DocumentOrigin origin, float currentScale)
{
    const auto fail = [] (const char* message) { return CheckOutcome{ std::nullopt, message }; };

    if (!state.hasType (Session::treeType) || state.getNumChildren() > maxStateChildren)
        return fail ("Invalid state structure.");

    const bool strict = origin == DocumentOrigin::presetFile;
    int stateVersion = 0, processing = 1, storedIndex = -1, factoryBank = 1, height = 0;

    // A preset file must stay within the known numbers. A session may go up to 65535 here, and
    // numbers that are too new mark it as repaired below. processingRevision has the same limits
    // for both.
    if (!readAttribute (state, "stateVersion", 0, 0, strict ? 2 : 65535, stateVersion) ||
        !readAttribute (state, "processingRevision", 1, 1, 3, processing) ||
        !readAttribute (state, "presetIndex", -1, -1, strict ? 41 : 65535, storedIndex))
        return fail ("Unsupported state version.");

    if (!readAttribute (state, "factoryBank", 1, 1, strict ? 6 : 65535, factoryBank))
        return fail ("Unsupported factory bank.");

    bool repaired =
        stateVersion > currentStateVersion || factoryBank > currentFactoryBank || storedIndex > 41;

    // Only an index written by this edition's bank, whose level offset still matches, names a preset.
    int trustedIndex = storedIndex;

    // A document without an edition counts as "full".
    if (state.getProperty ("edition", "full").toString() != currentEdition ||
        trustedIndex >= factoryPresetCount)
        trustedIndex = -1;

    if (trustedIndex >= 0 && factoryBank < currentFactoryBank && factoryHeadroom (trustedIndex) != 0.0f)
        trustedIndex = -1;

    // An absent factoryBank reads as 1, so documents that do not name their bank lose their index
    // here too.
    if (factoryBank <= 2)
        trustedIndex = -1;

    // Without the attribute, documents older than version 2 count as legacy height and later ones
    // do not.
    if (!readAttribute (state, "legacyHeight", stateVersion < 2 ? 1 : 0, 0, 1, height))
        return fail ("Invalid spatial version.");

    const auto& parameters = declaredParameters();
    std::vector<bool> seen (parameters.size(), false);
    bool anySeen = false;
    juce::ValueTree rebuilt (Session::treeType);

    for (const auto& child : state)
    {
        const auto id = child.getProperty ("id").toString();
        const auto* row = findParameter (id.toStdString());

        // Unknown ids are skipped rather than refused, so a document with parameters that this
        // table lacks still loads.
        if (row == nullptr)
            continue;

        // The distance from the table's first row is the index shared by declaredParameters and
        // seen.
        const auto index = (size_t) (row - parameterTable().data());
        const auto& parameter = parameters[index];

        // With two entries for one id, the order of the children would decide the value, so the
        // document is refused.
        if (!child.hasType ("PARAM") || child.getNumChildren() > 0 || seen[index])
            return fail ("Duplicate or invalid parameter.");

        double value = 0.0;

        if (!readFiniteNumber (child.getProperty ("value"), value))
            return fail ("Invalid parameter value.");

        if (value < parameter.start - rangeSlack || value > parameter.end + rangeSlack)
        {
            // For a range of 0 to 100 the tolerance is 5: a session's 103 is clamped to 100 and
            // marked as repaired, while 106 is refused. A preset file is refused in both cases.
            // Narrow ranges get a tolerance of at least 1.
            const double tolerance = std::max (0.05 * (parameter.end - parameter.start), 1.0);

            if (strict || value < parameter.start - tolerance || value > parameter.end + tolerance)
                return fail ("Invalid parameter value.");

            repaired = true;
        }

        // Clamping also takes off rounding noise: on a range that ends at 1, a value of 1.00005
        // becomes 1 without counting as a repair.
        rebuilt.appendChild (
            parameterEntry (parameter.id, juce::jlimit (parameter.start, parameter.end, value)), nullptr);
        seen[index] = true;
        anySeen = true;
    }

    // One known parameter is enough; the loop further down fills in the others.
    if (!anySeen)
        return fail ("No parameters found.");

    // Documents from before the motion switch played relations and evolution unconditionally.
    bool motionImplied = valueIn (rebuilt, "evolve") > 0.0;

    // Read before the missing parameters are added, so that their defaults cannot switch motion
    // on.
    for (int band = 0; band < numBands; ++band)
        motionImplied =
            motionImplied || (int) valueIn (rebuilt, juce::String (bandParameterId (band, "relation"))) != 0;

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        if (seen[index])
            continue;

        const auto& id = parameters[index].id;
        double value = parameters[index].defaultValue;

        // Documents older than level compensation (and the Stage's near range) keep sounding as
        // they were saved, so those start off rather than at their defaults.
        if (id == "motion")
            value = motionImplied ? 1.0 : 0.0;
        else if (id == "autoLevel" || id.endsWith ("_nearRange"))
            value = 0.0;

        rebuilt.appendChild (parameterEntry (id, value), nullptr);
    }

    // Runs once all parameters have entries, so flags that the document lacks are judged by their
    // defaults.
    if (stateVersion < 2)
        migrateStagePositions (rebuilt);

    CheckedState checked;
    // Without a uiScale the scale in use goes into the tree, but checked.interfaceScale stays
    // empty, and applyCheckedState then leaves the session's scale alone.
    float scale = currentScale;

    if (state.hasProperty ("uiScale"))
    {
        // Lenient on purpose: a scale that is not a number reads as 0 and is clamped below.
        const double requested = (double) state.getProperty ("uiScale");

        // Converting a double beyond the range of float is undefined behaviour, so such values are
        // refused before the cast.
        if (!std::isfinite (requested) || std::abs (requested) > (double) std::numeric_limits<float>::max())
            return fail ("Invalid UI scale.");

        // A requested 0 becomes 0.75 and 5 becomes 2.
        scale = juce::jlimit (0.75f, 2.0f, (float) requested);
        checked.interfaceScale = scale;
    }

    // A repaired document may no longer match the factory preset it names, so it keeps its title
    // but loses its index.
    checked.presetIndex = repaired ? -1 : trustedIndex;
    checked.presetTitle = state.getProperty ("presetTitle", "Custom / Legacy")
                              .toString()
                              .substring (0, Session::maxPresetTitleLength);
    checked.presetModified = (bool) state.getProperty ("presetModified", false);
    checked.processingRevision = processing;
    checked.legacyHeight = height == 1;
    checked.repaired = repaired;

    // The content is now in the current form and is stamped that way; under its old stateVersion,
    // another check would mirror the stage positions again. processingRevision and legacyHeight
    // keep the document's own values.
    rebuilt.setProperty ("edition", currentEdition, nullptr);
    rebuilt.setProperty ("stateVersion", currentStateVersion, nullptr);
    rebuilt.setProperty ("factoryBank", currentFactoryBank, nullptr);
    rebuilt.setProperty ("processingRevision", processing, nullptr);
    rebuilt.setProperty ("legacyHeight", height, nullptr);
    rebuilt.setProperty ("uiScale", scale, nullptr);
    rebuilt.setProperty ("presetIndex", checked.presetIndex, nullptr);
    rebuilt.setProperty ("presetTitle", checked.presetTitle, nullptr);
    rebuilt.setProperty ("presetModified", checked.presetModified ? 1 : 0, nullptr);
    checked.tree = rebuilt;

    return { std::move (checked), {} };
}

void applyCheckedState (Session& session, const CheckedState& state, DocumentOrigin origin)
{
    if (state.interfaceScale.has_value())
        session.noteRestoredInterfaceScale();

    session.withoutMarking (
        [&]
        {
            session.tree().replaceState (state.tree);
            session.setLegacyHeight (state.legacyHeight);
            session.setProcessingRevision (state.processingRevision);

            if (state.interfaceScale.has_value())
                session.setInterfaceScale (*state.interfaceScale);

            // Set last, so the document's title and modified flag are what remains after the
            // parameter changes above.
            session.setPresetIdentity (state.presetIndex, state.presetTitle, state.presetModified);
        });

    session.requestRestart();

    // A host's restore starts a new history; an import is one action of the history it joins.
    if (origin == DocumentOrigin::hostSession)
        session.history().requestClear();

    session.setRecallStatus (state.repaired ? RecallStatus::repaired : RecallStatus::recalled);
}

// Overwrites the properties in the copied tree with the session's present values, since the tree
// may still hold those of the last restore. Unlike presetText, it keeps the scale and the preset
// identity.
juce::ValueTree sessionDocument (const Session& session, bool hostBypassed)
{
    auto state = session.copyTree();
    const auto identity = session.presetIdentity();
    state.setProperty ("stateVersion", currentStateVersion, nullptr);
    state.setProperty ("edition", currentEdition, nullptr);
    state.setProperty ("factoryBank", currentFactoryBank, nullptr);
    state.setProperty ("processingRevision", session.processingRevision(), nullptr);
    state.setProperty ("legacyHeight", session.legacyHeight() ? 1 : 0, nullptr);
    state.setProperty ("uiScale", identity.interfaceScale, nullptr);
    state.setProperty ("presetIndex", identity.index, nullptr);
    state.setProperty ("presetTitle", identity.title, nullptr);
    state.setProperty ("presetModified", identity.modified ? 1 : 0, nullptr);

    // The host's bypass travels with the session (a host hands the saved blob to a fresh instance
    // and expects its bypass back), but only while it is on, so that an active instance writes the
    // same document as before and preset files, built from the tree, never carry it.
    if (hostBypassed)
        state.setProperty (hostBypassAttribute, 1, nullptr);

    return state;
}

// Checks the container only: size, length field, text screen and the bypass flag. The parameters
// still have to go through checkDocument. On every failure hostBypassed is false.
std::optional<juce::ValueTree> readSessionBlob (const void* data, int sizeInBytes, bool& hostBypassed)
{
    hostBypassed = false;

    if (data == nullptr || sizeInBytes < minimumBlobBytes || sizeInBytes > maxStateTextBytes)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    const auto textBytes = juce::ByteOrder::littleEndianInt (bytes + 4);

    // The stated length must fit the data: a blob of 100 bytes has room for at most 92 bytes of
    // text. The size is at least 9 here, so the subtraction cannot go below zero.
    if (textBytes == 0 || textBytes > (juce::uint32) (sizeInBytes - 8))
        return std::nullopt;

    // Screens the text in place before getXmlFromBinary parses it.
    if (!safeStateXml (juce::String::fromUTF8 (bytes + 8, (int) textBytes)))
        return std::nullopt;

    // Also compares the magic number and gives null when it does not match.
    const auto element = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (element == nullptr)
        return std::nullopt;

    auto state = juce::ValueTree::fromXml (*element);
    int bypassed = 0;

    // A bypass value other than 0 or 1 refuses the whole document.
    if (!readAttribute (state, hostBypassAttribute, 0, 0, 1, bypassed))
        return std::nullopt;

    hostBypassed = bypassed != 0;
    return state;
}
} // namespace corvanile
