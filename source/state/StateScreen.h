#pragma once

#include <juce_core/juce_core.h>

namespace corvanile
{
// Outside state text (host blob, preset file) larger than this is refused unread.
constexpr int maxStateTextBytes = 2097152;
constexpr int maxStateTags = 8192;
constexpr int maxStateDepth = 4;
constexpr int maxStateChildren = 4096;

// Version facts this build writes into every state document.
constexpr int currentStateVersion = 2;
constexpr int currentFactoryBank = 5;
constexpr const char* currentEdition = "free";

// A cheap structural screen run on any outside text before an XML parser sees it: size, well-formed
// UTF-8, no document type, entity or CDATA declarations, balanced tags, bounded nesting and tag
// count, and nothing that JUCE's parser reads differently from this scan (a "<" inside a tag, a
// processing instruction inside an element, a malformed "&" reference). Pure function, any thread.
bool safeStateXml (const juce::String& text);

// The output offset in dB that the current factory bank builds into preset `index` (0..23);
// 0 for every other index.
float factoryHeadroom (int index) noexcept;

// Reads a whole-number attribute strictly: the complete text must be a finite number equal to its
// own floor inside [minimum, maximum]. Returns false for anything else.
bool readWholeNumber (const juce::var& value, int minimum, int maximum, int& result);

// Reads a number whose complete text converts (strtod) to a finite value.
bool readFiniteNumber (const juce::var& value, double& result);
} // namespace corvanile
