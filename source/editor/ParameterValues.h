#pragma once

#include "Palette.h"
#include "presets/FactoryBank.h"
#include "session/Session.h"

#include <juce_core/juce_core.h>

namespace corvanile
{
// Relation modes by their choice index, as the band rows and the conversation panel name them.
inline const juce::StringArray relationNames{ "Independent", "Yield", "Answer", "Accent" };

// A band parameter's current plain value, 0 for an unknown name. Message thread: reads the
// parameter's atomic.
inline float bandValue (const Session& session, int band, const char* name)
{
    if (const auto* raw = session.tree().getRawParameterValue (bandIdentifier (band, name)))
        return raw->load();
    return 0.0f;
}

// "BASS Yield, AIR Answer": the bands that have a relation, with its mode; empty when none has.
inline juce::String relationSummary (const Session& session)
{
    juce::StringArray parts;
    for (int band = 0; band < 4; ++band)
    {
        const int relation = (int) bandValue (session, band, "relation");
        if (relation >= 1)
            parts.add (juce::String (names[(size_t) band]) + " " + relationNames[juce::jmin (relation, 3)]);
    }
    return parts.joinIntoString (", ");
}

// The factory bank's texts for display.
inline juce::String presetName (int index)
{
    return juce::String::fromUTF8 (factoryName (index));
}
inline juce::String presetCategory (int index)
{
    return juce::String::fromUTF8 (factoryCategory (index));
}
inline juce::String presetDescription (int index)
{
    return juce::String::fromUTF8 (factoryDescription (index).c_str());
}
} // namespace corvanile
