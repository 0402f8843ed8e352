#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvanile
{
// A text the editor can show that no component holds while it is hidden: guidance, status lines
// of the face in every case, factory preset names and descriptions. Every one is drawn with the
// interface face.
struct ShownText
{
    juce::String origin; // where it comes from, for messages
    juce::String text;
};

// Every such text. Parts of the editor with fixed texts of their own (guide, about, ...) add them
// here, so the glyph coverage test checks them too.
std::vector<ShownText> editorTexts();
} // namespace corvanile
