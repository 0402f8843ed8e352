#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's three typefaces, by the role the design gives them. The faces ship inside the
// binary, subset to the characters the product can show, so every machine draws the same glyphs,
// Traditional Chinese included:
//   interface: "Noto Sans CJK TC" Regular and Bold (the design's "PingFang TC"),
//   readout:   "Nimbus Sans" Regular and Bold (the design's "Helvetica Neue"),
//   title:     "Roboto Condensed" Bold (the design's "Avenir Next Condensed").
// Message thread: the faces load on first use.
namespace corvanile::fonts
{
// Band buttons and read-out labels.
juce::Font readout (float height, bool bold = false);

// The product title, bold.
juce::Font title (float height);

// Every `label` text, combo box text, control caption, popup menu and tooltip, Latin and
// Traditional Chinese.
juce::Font interface (float height, bool bold = false);

// The typefaces behind the three roles.
juce::Typeface::Ptr interfaceTypeface (bool bold = false);
juce::Typeface::Ptr readoutTypeface (bool bold = false);
juce::Typeface::Ptr titleTypeface();

// The embedded face that stands in for `font`: the readout or title face when `font` names one of
// their families, otherwise the interface face; height, weight, horizontal scale and kerning are
// kept. Widgets that build their own fonts go through this, so no text falls back to a system face.
juce::Font embeddedEquivalent (const juce::Font& font);

// True when `typeface` has a real glyph for `character` (not the missing-glyph box). For the
// embedded faces this asks FreeType for the character's glyph index in the face's own data; for
// any other typeface it compares the glyph's outline and advance with those of U+10FFFD, a
// character no font covers.
bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar character);
} // namespace corvanile::fonts
