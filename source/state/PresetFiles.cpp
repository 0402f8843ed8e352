/*
 * Turns a session's sound into preset XML and back. Saving copies the session's tree, stamps it
 * with the current format numbers and writes it through a temporary file. Loading runs through a
 * size check, a screen of the raw text, parsing and checkDocument, and the session is changed only
 * after all of them have passed. A failure at any step gives a message for the user instead.
 */
#include "state/PresetFiles.h"

#include "session/Session.h"
#include "state/StateScreen.h"

namespace corvanile
{
namespace
{
// A file at or above this size is refused before it is read.
constexpr juce::int64 tooLargePresetBytes = (juce::int64) maxStateTextBytes + 1;

constexpr const char* presetRootTag = "CORVANILE_PRESET";
constexpr const char* stateTag = "CorvanileState";

constexpr const char* missingOrTooLarge = "File is missing or too large. Choose another preset.";
constexpr const char* badStructure = "Preset structure is invalid or too large.";
constexpr const char* notAPreset = "Choose a valid .corvanile preset file.";
constexpr const char* noSettings = "Preset settings are missing. The current sound was not changed.";
constexpr const char* cannotSave = "Cannot save the preset. Choose a writable location.";
} // namespace

juce::String presetText (const Session& session)
{
    juce::XmlElement root (presetRootTag);
    // checkPresetText accepts 1 and 2, so raising this number means raising its limit too.
    root.setAttribute ("formatVersion", 2);
    root.setAttribute ("title", session.presetTitle());

    // A preset file carries the sound only: zoom and preset identity stay with the session.
    auto state = session.copyTree();
    // These replace whatever the tree still holds from an earlier restore, since applyCheckedState
    // puts a whole checked tree into the session.
    state.setProperty ("edition", currentEdition, nullptr);
    state.setProperty ("stateVersion", currentStateVersion, nullptr);
    state.setProperty ("factoryBank", currentFactoryBank, nullptr);
    state.setProperty ("processingRevision", session.processingRevision(), nullptr);
    state.setProperty ("legacyHeight", session.legacyHeight() ? 1 : 0, nullptr);

    for (const auto* name : { "uiScale", "presetIndex", "presetTitle", "presetModified" })
        state.removeProperty (name, nullptr);

    if (auto xml = state.createXml())
        root.addChildElement (xml.release());

    return root.toString();
}

bool writePresetFile (const Session& session, const juce::File& file, juce::String& error)
{
    error.clear();

    // The target is replaced in one step, so an existing file survives any failure intact.
    juce::TemporaryFile temporary (file);

    // Writes UTF-8 without a byte order mark. The target is replaced only when the temporary file
    // was written successfully.
    if (!temporary.getFile().replaceWithText (presetText (session), false, false, "\r\n") ||
        !temporary.overwriteTargetFileWithTemporary())
    {
        error = cannotSave;
        return false;
    }

    return true;
}

CheckOutcome checkPresetText (const juce::String& text, const juce::String& fallbackTitle,
                              float interfaceScale)
{
    const auto fail = [] (const char* message) { return CheckOutcome{ std::nullopt, message }; };

    // The raw text is screened first, so the parser does not run on text that the screen refuses.
    if (!safeStateXml (text))
        return fail (badStructure);

    const auto root = juce::parseXML (text);
    int formatVersion = 0;

    // A missing formatVersion reads as "0", which is below the lowest accepted number and so is
    // refused as well.
    if (root == nullptr || !root->hasTagName (presetRootTag) ||
        !readWholeNumber (root->getStringAttribute ("formatVersion", "0"), 1, 2, formatVersion))
        return fail (notAPreset);

    const auto* stateElement = root->getChildByName (stateTag);

    if (stateElement == nullptr)
        return fail (noSettings);

    auto state = juce::ValueTree::fromXml (*stateElement);
    // Overwrites anything the file says about these, so a preset file can neither change the zoom
    // nor claim to be a factory preset.
    state.setProperty ("uiScale", interfaceScale, nullptr);
    state.setProperty ("presetIndex", -1, nullptr);

    auto title = fallbackTitle;

    if (title.isEmpty())
        title = root->getStringAttribute ("title");

    if (title.isEmpty())
        title = "Imported";

    state.setProperty ("presetTitle", title, nullptr);
    state.setProperty ("presetModified", false, nullptr);

    return checkDocument (state, DocumentOrigin::presetFile, interfaceScale);
}

bool loadPresetText (Session& session, const juce::String& text, juce::String& error,
                     const juce::String& fallbackTitle)
{
    auto outcome = checkPresetText (text, fallbackTitle, session.interfaceScale());
    // On success this is empty and so clears an older message.
    error = outcome.error;

    if (!outcome.state.has_value())
        return false;

    applyCheckedState (session, *outcome.state, DocumentOrigin::presetFile);
    return true;
}

bool readPresetFile (Session& session, const juce::File& file, juce::String& error)
{
    error.clear();

    // A file of exactly maxStateTextBytes bytes still passes; one byte more is refused.
    if (!file.existsAsFile() || file.getSize() >= tooLargePresetBytes)
    {
        error = missingOrTooLarge;
        return false;
    }

    return loadPresetText (session, file.loadFileAsString(), error, file.getFileNameWithoutExtension());
}
} // namespace corvanile
