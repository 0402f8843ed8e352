#include "PluginProcessor.h"

#include "presets/FactoryBank.h"
#include "state/StateScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A blob is the magic number, a 32-bit length and the text: anything shorter holds no document.
constexpr int minimumBlobBytes = 9;

// Session documents carry the host's bypass as this attribute, 1 when on; absent means off.
const juce::Identifier hostBypassAttribute{ "hostBypass" };

// Values inside this margin of a range end are rounding noise, not damage.
constexpr double rangeSlack = 0.0001;

bool readAttribute (const juce::ValueTree& state, const juce::Identifier& name, int fallback, int minimum,
                    int maximum, int& result)
{
    if (!state.hasProperty (name))
    {
        result = fallback;
        return true;
    }

    return corvanile::readWholeNumber (state.getProperty (name), minimum, maximum, result);
}

double valueIn (const juce::ValueTree& state, const juce::String& id)
{
    const auto child = state.getChildWithProperty ("id", id);
    return child.isValid() ? (double) child.getProperty ("value") : 0.0;
}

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
    if (valueIn (state, "panOnly") <= 0.5)
        return;

    for (int band = 0; band < corvanile::numBands; ++band)
    {
        if (valueIn (state, CorvanileProcessor::bandId (band, "spaceRule")) == 4.0 ||
            valueIn (state, CorvanileProcessor::bandId (band, "spaceRandom")) >= 0.5 ||
            valueIn (state, CorvanileProcessor::bandId (band, "orbitReverse")) <= 0.5)
            continue;

        for (int step = 0; step < corvanile::maxSteps; ++step)
        {
            auto child = state.getChildWithProperty (
                "id", CorvanileProcessor::bandId (band, "x" + juce::String (step)));

            if (child.isValid())
                child.setProperty ("value", -(double) child.getProperty ("value"), nullptr);
        }
    }
}
} // namespace

void CorvanileProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = model.tree().copyState();
    state.setProperty ("stateVersion", corvanile::currentStateVersion, nullptr);
    state.setProperty ("edition", corvanile::currentEdition, nullptr);
    state.setProperty ("factoryBank", corvanile::currentFactoryBank, nullptr);
    state.setProperty ("processingRevision", getProcessingRevision(), nullptr);
    state.setProperty ("legacyHeight", legacyHeight.load() ? 1 : 0, nullptr);
    state.setProperty ("uiScale", uiScale.load(), nullptr);
    state.setProperty ("presetIndex", presetIndex.load(), nullptr);
    state.setProperty ("presetTitle", presetName(), nullptr);
    state.setProperty ("presetModified", presetModified.load() ? 1 : 0, nullptr);

    // The host's bypass travels with the session (a host hands the saved blob to a fresh instance
    // and expects its bypass back), but only while it is on, so that an active instance writes the
    // same document as before and preset files, built from the tree, never carry it.
    if (hostBypass->get())
        state.setProperty (hostBypassAttribute, 1, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void CorvanileProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    recallStatus.store (2);

    if (data == nullptr || sizeInBytes < minimumBlobBytes || sizeInBytes > corvanile::maxStateTextBytes)
        return;

    const auto* bytes = static_cast<const char*> (data);
    const auto textBytes = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (textBytes == 0 || textBytes > (juce::uint32) (sizeInBytes - 8))
        return;

    if (!corvanile::safeStateXml (juce::String::fromUTF8 (bytes + 8, (int) textBytes)))
        return;

    const auto element = getXmlFromBinary (data, sizeInBytes);

    if (element == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*element);
    int bypassed = 0;

    if (!readAttribute (state, hostBypassAttribute, 0, 0, 1, bypassed))
        return;

    juce::String ignoredMessage;

    if (validateAndRestore (state, ignoredMessage, true))
        hostBypass->setValueNotifyingHost (bypassed != 0 ? 1.0f : 0.0f);
}

bool CorvanileProcessor::validateAndRestore (const juce::ValueTree& state, juce::String& error,
                                             bool fromSession)
{
    const auto fail = [&error] (const char* message)
    {
        error = message;
        return false;
    };

    if (!state.hasType ("CorvanileState") || state.getNumChildren() > corvanile::maxStateChildren)
        return fail ("Invalid state structure.");

    const bool strict = !fromSession;
    int stateVersion = 0, processing = 1, storedIndex = -1, factoryBank = 1, height = 0;

    if (!readAttribute (state, "stateVersion", 0, 0, strict ? 2 : 65535, stateVersion) ||
        !readAttribute (state, "processingRevision", 1, 1, 3, processing) ||
        !readAttribute (state, "presetIndex", -1, -1, strict ? 41 : 65535, storedIndex))
        return fail ("Unsupported state version.");

    if (!readAttribute (state, "factoryBank", 1, 1, strict ? 6 : 65535, factoryBank))
        return fail ("Unsupported factory bank.");

    bool repaired = stateVersion > corvanile::currentStateVersion ||
                    factoryBank > corvanile::currentFactoryBank || storedIndex > 41;

    // Only an index written by this edition's bank, whose level offset still matches, names a preset.
    int trustedIndex = storedIndex;

    if (state.getProperty ("edition", "full").toString() != corvanile::currentEdition ||
        trustedIndex >= corvanile::factoryPresetCount)
        trustedIndex = -1;

    if (trustedIndex >= 0 && factoryBank < corvanile::currentFactoryBank &&
        corvanile::factoryHeadroom (trustedIndex) != 0.0f)
        trustedIndex = -1;

    if (factoryBank <= 2)
        trustedIndex = -1;

    if (!readAttribute (state, "legacyHeight", stateVersion < 2 ? 1 : 0, 0, 1, height))
        return fail ("Invalid spatial version.");

    const auto& parameterList = getParameters();
    std::vector<bool> seen ((size_t) parameterList.size(), false);
    bool anySeen = false;
    juce::ValueTree rebuilt ("CorvanileState");

    for (const auto& child : state)
    {
        auto* parameter = model.tree().getParameter (child.getProperty ("id").toString());

        if (parameter == nullptr)
            continue;

        const auto index = (size_t) parameter->getParameterIndex();

        if (!child.hasType ("PARAM") || child.getNumChildren() > 0 || seen[index])
            return fail ("Duplicate or invalid parameter.");

        double value = 0.0;

        if (!corvanile::readFiniteNumber (child.getProperty ("value"), value))
            return fail ("Invalid parameter value.");

        const double start = parameter->getNormalisableRange().start;
        const double end = parameter->getNormalisableRange().end;

        if (value < start - rangeSlack || value > end + rangeSlack)
        {
            const double tolerance = std::max (0.05 * (end - start), 1.0);

            if (strict || value < start - tolerance || value > end + tolerance)
                return fail ("Invalid parameter value.");

            repaired = true;
        }

        rebuilt.appendChild (parameterEntry (parameter->paramID, juce::jlimit (start, end, value)), nullptr);
        seen[index] = true;
        anySeen = true;
    }

    if (!anySeen)
        return fail ("No parameters found.");

    // Documents from before the motion switch played relations and evolution unconditionally.
    bool motionImplied = valueIn (rebuilt, "evolve") > 0.0;

    for (int band = 0; band < corvanile::numBands; ++band)
        motionImplied = motionImplied || (int) valueIn (rebuilt, bandId (band, "relation")) != 0;

    for (auto* entry : parameterList)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (entry);

        if (parameter == nullptr || seen[(size_t) parameter->getParameterIndex()] ||
            model.tree().getParameter (parameter->paramID) != parameter)
            continue;

        const auto& id = parameter->paramID;
        double value = parameter->convertFrom0to1 (parameter->getDefaultValue());

        // Documents older than level compensation (and the Stage's near range) keep sounding as
        // they were saved, so those start off rather than at their defaults.
        if (id == "motion")
            value = motionImplied ? 1.0 : 0.0;
        else if (id == "autoLevel" || id.endsWith ("_nearRange"))
            value = 0.0;

        rebuilt.appendChild (parameterEntry (id, value), nullptr);
    }

    if (stateVersion < 2)
        migrateStagePositions (rebuilt);

    const bool carriesScale = state.hasProperty ("uiScale");
    float scale = uiScale.load();

    if (carriesScale)
    {
        // Lenient on purpose: a scale that is not a number reads as 0 and is clamped below.
        const double requested = (double) state.getProperty ("uiScale");

        if (!std::isfinite (requested) || std::abs (requested) > (double) std::numeric_limits<float>::max())
            return fail ("Invalid UI scale.");

        scale = juce::jlimit (0.75f, 2.0f, (float) requested);
    }

    const int restoredIndex = repaired ? -1 : trustedIndex;
    const auto title = state.getProperty ("presetTitle", "Custom / Legacy")
                           .toString()
                           .substring (0, corvanile::maxPresetTitleLength);
    const bool modified = (bool) state.getProperty ("presetModified", false);

    rebuilt.setProperty ("edition", corvanile::currentEdition, nullptr);
    rebuilt.setProperty ("stateVersion", corvanile::currentStateVersion, nullptr);
    rebuilt.setProperty ("factoryBank", corvanile::currentFactoryBank, nullptr);
    rebuilt.setProperty ("processingRevision", processing, nullptr);
    rebuilt.setProperty ("legacyHeight", height, nullptr);
    rebuilt.setProperty ("uiScale", scale, nullptr);
    rebuilt.setProperty ("presetIndex", restoredIndex, nullptr);
    rebuilt.setProperty ("presetTitle", title, nullptr);
    rebuilt.setProperty ("presetModified", modified ? 1 : 0, nullptr);

    // Everything is checked: apply. The listener ignores these writes while `restoring` is set.
    if (carriesScale)
        uiScaleRestored.store (true);

    restoring.store (true);
    model.tree().replaceState (rebuilt);
    legacyHeight.store (height == 1);
    setProcessingRevision (processing);
    uiScale.store (scale);
    updateLatency();
    setPresetMetadata (restoredIndex, title, modified);
    restoring.store (false);
    restartRequest.store (true);
    // A host's restore starts a new history; an import is one action of the history it joins.
    if (fromSession)
        editHistory.requestClear();
    recallStatus.store (repaired ? 1 : 0);
    return true;
}
