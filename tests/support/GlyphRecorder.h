#pragma once

#include "editor/Fonts.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <vector>

namespace soravik::test
{
// A software renderer that also notes every glyph it draws with the typeface drawing it. JUCE's
// FreeType typefaces number glyphs by character code, so the notes are characters.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& target)
        : LowLevelGraphicsSoftwareRenderer (target)
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        auto typeface = getFont().getTypefacePtr();
        if (drawn.find (typeface.get()) == drawn.end())
            held.push_back (typeface);
        drawn[typeface.get()].insert ((juce::juce_wchar) glyphNumber);
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    // "Family Style: characters" for every drawn character its typeface lacks; empty when none.
    juce::StringArray missingGlyphs() const
    {
        juce::StringArray missing;
        for (const auto& [typeface, characters] : drawn)
        {
            juce::String lacking;
            for (const auto c : characters)
                if (!corvanile::fonts::hasGlyph (*typeface, c))
                    lacking << juce::String::charToString (c) << " U+" << juce::String::toHexString ((int) c)
                            << " ";
            if (lacking.isNotEmpty())
                missing.add (typeface->getName() + " " + typeface->getStyle() + ": " + lacking);
        }
        return missing;
    }

    int drawnCharacters() const
    {
        int count = 0;
        for (const auto& entry : drawn)
            count += (int) entry.second.size();
        return count;
    }

    // Keyed by the typeface object; each typeface is held so that the key stays valid.
    std::map<juce::Typeface*, std::set<juce::juce_wchar>> drawn;
    std::vector<juce::Typeface::Ptr> held;
};
} // namespace soravik::test
