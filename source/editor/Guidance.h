#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The bilingual guidance texts of the main window: English, a line break, Traditional Chinese.
namespace corvanile::guidance
{
// The text of a catalogue key: a global parameter identifier ("bpm"), "_" + a band parameter name
// ("_steps"), or a component role ("preset_previous", "timing", "solo", ...). Empty when unknown.
juce::String text (const juce::String& key);

// The guidance a Control chooses for its parameter; the fallback names the caption in both languages.
juce::String forControl (const juce::String& parameterId, const juce::String& captionText);

// Every catalogue text, for coverage checks.
std::vector<juce::String> all();
} // namespace corvanile::guidance
