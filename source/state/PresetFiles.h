#pragma once

#include "state/SessionDocument.h"

namespace corvanile
{
// Preset files: the sound alone (parameters, crossover quality, the Stage flag) under a title, as
// CRLF XML. Zoom and preset identity stay with the session.

// The file's text for the session's sound, titled with the session's preset title.
juce::String presetText (const Session& session);

// Writes through a temporary file, so an existing file survives any failure intact (message thread).
bool writePresetFile (const Session& session, const juce::File& file, juce::String& error);

// Checks preset text into a state to apply; the title is `fallbackTitle`, else the file's own, else
// "Imported". `interfaceScale` is the scale in use, which an import keeps. Pure.
CheckOutcome checkPresetText (const juce::String& text, const juce::String& fallbackTitle,
                              float interfaceScale);

// Checks and applies preset text, or leaves everything as it was and sets `error` (message thread).
bool loadPresetText (Session& session, const juce::String& text, juce::String& error,
                     const juce::String& fallbackTitle);

// Reads a preset file, titled by its file name (message thread).
bool readPresetFile (Session& session, const juce::File& file, juce::String& error);
} // namespace corvanile
