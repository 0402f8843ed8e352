#include "state/StateScreen.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Deepest element and element count of a parsed tree, to hold the parser to the screen's bounds.
void measure (const juce::XmlElement& element, int depth, int& deepest, int& elements)
{
    deepest = juce::jmax (deepest, depth);
    ++elements;

    for (auto* child : element.getChildIterator())
        if (!child->isTextElement())
            measure (*child, depth + 1, deepest, elements);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    if (!corvanile::safeStateXml (text))
        return 0;

    if (text.getNumBytesAsUTF8() > (size_t) corvanile::maxStateTextBytes)
    {
        std::fprintf (stderr, "screen accepted %zu bytes\n", text.getNumBytesAsUTF8());
        std::abort();
    }

    // Whatever the parser builds from accepted text stays inside the screen's limits.
    if (const auto root = juce::parseXML (text))
    {
        int deepest = 0, elements = 0;
        measure (*root, 1, deepest, elements);

        if (deepest > corvanile::maxStateDepth || elements > corvanile::maxStateTags)
        {
            std::fprintf (stderr, "parsed depth %d, %d elements from screened text\n", deepest, elements);
            std::abort();
        }
    }

    return 0;
}
