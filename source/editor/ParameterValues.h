#pragma once

#include "Palette.h"
#include "PluginProcessor.h"

#include <juce_core/juce_core.h>

namespace corvanile
{
// Relation modes by their choice index, as the band rows and the conversation panel name them.
inline const juce::StringArray relationNames{ "Independent", "Yield", "Answer", "Accent" };

// A band parameter's current plain value ("b" + band + "_" + name), 0 for an unknown name.
// Message thread: reads the parameter's atomic.
inline float bandValue (const CorvanileProcessor& processor, int band, const char* name)
{
    if (const auto* raw =
            processor.parameters().getRawParameterValue (CorvanileProcessor::bandId (band, name)))
        return raw->load();
    return 0.0f;
}

// "BASS Yield, AIR Answer": the bands that have a relation, with its mode; empty when none has.
inline juce::String relationSummary (const CorvanileProcessor& processor)
{
    juce::StringArray parts;
    for (int band = 0; band < 4; ++band)
    {
        const int relation = (int) bandValue (processor, band, "relation");
        if (relation >= 1)
            parts.add (juce::String (names[(size_t) band]) + " " + relationNames[juce::jmin (relation, 3)]);
    }
    return parts.joinIntoString (", ");
}
} // namespace corvanile
