#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace corvanile
{
class Session;

// Where a document comes from. A host's session is read leniently (newer versions and values just
// outside a range are repaired); a preset file strictly (anything outside this build's range is
// refused).
enum class DocumentOrigin
{
    hostSession,
    presetFile
};

// One declared parameter as the document checks see it: its identifier, range and default in the
// parameter's own units, in host order.
struct ParameterRange
{
    juce::String id;
    double start = 0.0, end = 1.0, defaultValue = 0.0;
};

// The product's parameters, built from the parameter table through the same JUCE parameter types
// the session's tree holds, so that defaults and ranges are the tree's exactly. Any thread after
// the first call.
const std::vector<ParameterRange>& declaredParameters();

// A document that passed every check: the complete parameter state to put in the tree (every
// declared parameter once, in range), and what goes beside it.
struct CheckedState
{
    juce::ValueTree tree;
    int processingRevision = 2;
    bool legacyHeight = false;
    std::optional<float> interfaceScale; // present when the document carried one
    int presetIndex = -1;
    juce::String presetTitle;
    bool presetModified = false;
    bool repaired = false;
};

// A checked state, or the fixed message that says why the document was refused.
struct CheckOutcome
{
    std::optional<CheckedState> state;
    juce::String error;
};

// Checks a whole document before anything is applied. `interfaceScale` is the scale in use, kept
// when the document carries none. Pure: any thread, no processor.
CheckOutcome checkDocument (const juce::ValueTree& document, DocumentOrigin origin, float interfaceScale);

// Puts a checked state into the session: the tree, the crossover quality, the Stage flag, the scale
// and the preset identity, with the edit-marking listener quiet, then restarts the engine. A host's
// session clears the edit history; a preset file's import is one action of it. Message thread, or a
// host's state thread.
void applyCheckedState (Session& session, const CheckedState& state, DocumentOrigin origin);

// The session document: the tree, its version facts, the preset identity and the scale, and the
// host's bypass while it is on.
juce::ValueTree sessionDocument (const Session& session, bool hostBypassed);

// A host blob (magic number, length, UTF-8 text, zero) screened and parsed; nullopt for anything
// that is not a well-formed, safe document. `hostBypassed` receives the document's bypass. Pure.
std::optional<juce::ValueTree> readSessionBlob (const void* data, int sizeInBytes, bool& hostBypassed);
} // namespace corvanile
