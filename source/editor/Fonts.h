#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's three typefaces, by the role the design gives them. The faces ship inside the
// binary, so every machine draws the same glyphs, Traditional Chinese included.
namespace corvanile::fonts
{
// Band buttons and read-out labels (the design's "Helvetica Neue").
juce::Font readout (float height, bool bold = false);

// The product title (the design's "Avenir Next Condensed", bold).
juce::Font title (float height);

// Every `label` text, combo box text and control caption, Latin and Traditional Chinese (the
// design's "PingFang TC").
juce::Font interface (float height, bool bold = false);

// The typeface behind `interface`, for glyph coverage checks.
juce::Typeface::Ptr interfaceTypeface (bool bold = false);
juce::Typeface::Ptr readoutTypeface (bool bold = false);
juce::Typeface::Ptr titleTypeface();

// True when `typeface` has a real glyph for `character` (not the missing-glyph box).
bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar character);
} // namespace corvanile::fonts
