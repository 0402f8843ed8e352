/*
 * Saves the current sound as an XML preset file and loads such files back. Saving copies the live
 * state, stamps it with current version numbers and wraps it in a root element. Loading goes the
 * other way through a chain of checks, each of which sets an error text and returns false before
 * the current sound is touched; the last step hands the finished state to validateAndRestore.
 */
#include "PluginProcessor.h"

#include "state/StateScreen.h"

namespace
{
// A file at or above this size is refused before it is read.
constexpr juce::int64 tooLargePresetBytes = (juce::int64) corvanile::maxStateTextBytes + 1;

constexpr const char* presetRootTag = "CORVANILE_PRESET";
constexpr const char* stateTag = "CorvanileState";

constexpr const char* missingOrTooLarge = "File is missing or too large. Choose another preset.";
constexpr const char* badStructure = "Preset structure is invalid or too large.";
constexpr const char* notAPreset = "Choose a valid .corvanile preset file.";
constexpr const char* noSettings = "Preset settings are missing. The current sound was not changed.";
constexpr const char* cannotSave = "Cannot save the preset. Choose a writable location.";
} // namespace

juce::String CorvanileProcessor::presetXml()
{
    juce::XmlElement root (presetRootTag);
    root.setAttribute ("formatVersion", 2);
    root.setAttribute ("title", presetName());

    // A preset file carries the sound only: zoom and preset identity stay with the session.
    auto state = model.tree().copyState();
    // The stamps go on the copy, so saving leaves the live model as it is.
    state.setProperty ("edition", corvanile::currentEdition, nullptr);
    state.setProperty ("stateVersion", corvanile::currentStateVersion, nullptr);
    state.setProperty ("factoryBank", corvanile::currentFactoryBank, nullptr);
    state.setProperty ("processingRevision", getProcessingRevision(), nullptr);
    state.setProperty ("legacyHeight", legacyHeight.load() ? 1 : 0, nullptr);

    for (const auto* name : { "uiScale", "presetIndex", "presetTitle", "presetModified" })
        state.removeProperty (name, nullptr);

    // The root element takes ownership of the released child and deletes it with itself.
    if (auto xml = state.createXml())
        root.addChildElement (xml.release());

    return root.toString();
}

bool CorvanileProcessor::writePreset (const juce::File& file, juce::String& error)
{
    error.clear();

    // The target is replaced in one step, so an existing file survives any failure intact.
    juce::TemporaryFile temporary (file);

    // The || stops at the first failure, so the target is replaced only after the temporary file
    // was written in full.
    if (!temporary.getFile().replaceWithText (presetXml(), false, false, "\r\n") ||
        !temporary.overwriteTargetFileWithTemporary())
    {
        error = cannotSave;
        return false;
    }

    return true;
}

bool CorvanileProcessor::readPreset (const juce::File& file, juce::String& error)
{
    error.clear();

    if (!file.existsAsFile() || file.getSize() >= tooLargePresetBytes)
    {
        error = missingOrTooLarge;
        return false;
    }

    return loadPresetXml (file.loadFileAsString(), error, file.getFileNameWithoutExtension());
}

bool CorvanileProcessor::loadPresetXml (const juce::String& text, juce::String& error,
                                        const juce::String& fallbackTitle)
{
    error.clear();

    // Runs on the raw text, before the parser builds a tree from it.
    if (!corvanile::safeStateXml (text))
    {
        error = badStructure;
        return false;
    }

    const auto root = juce::parseXML (text);
    int formatVersion = 0;

    // A missing formatVersion reads as "0", which lies outside 1..2 and is refused like a wrong
    // root tag.
    if (root == nullptr || !root->hasTagName (presetRootTag) ||
        !corvanile::readWholeNumber (root->getStringAttribute ("formatVersion", "0"), 1, 2, formatVersion))
    {
        error = notAPreset;
        return false;
    }

    const auto* stateElement = root->getChildByName (stateTag);

    if (stateElement == nullptr)
    {
        error = noSettings;
        return false;
    }

    auto state = juce::ValueTree::fromXml (*stateElement);
    // The session's zoom replaces whatever the file holds, and index -1 marks a sound that isn't
    // from the bank.
    state.setProperty ("uiScale", uiScale.load(), nullptr);
    state.setProperty ("presetIndex", -1, nullptr);

    auto title = fallbackTitle;

    // The file's name comes first, so a renamed file shows its new name; the stored title is next.
    if (title.isEmpty())
        title = root->getStringAttribute ("title");

    if (title.isEmpty())
        title = "Imported";

    state.setProperty ("presetTitle", title, nullptr);
    state.setProperty ("presetModified", false, nullptr);

    return validateAndRestore (state, error, false);
}
