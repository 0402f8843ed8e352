#pragma once

#include "editor/Fonts.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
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
        const auto device = stack->transform.getTransformWith (transform);
        placed.push_back ({ (juce::juce_wchar) glyphNumber,
                            getFont().getHeight() * std::sqrt (std::abs (device.getDeterminant())),
                            juce::Point<float> (device.getTranslationX(), device.getTranslationY()) });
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

    // One drawn glyph: its character, its font height in device pixels and its baseline origin on
    // the device.
    struct Placed
    {
        juce::juce_wchar character;
        float pixelHeight;
        juce::Point<float> origin;
    };

    // The drawn glyphs joined into runs: consecutive glyphs of one height on one baseline, as
    // "text" -> smallest height. Spaces are not drawn, so runs hold words and phrases without them.
    std::vector<std::pair<juce::String, float>> runs() const
    {
        std::vector<std::pair<juce::String, float>> result;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            const auto& glyph = placed[i];
            const bool continues = i > 0 && std::abs (placed[i - 1].origin.y - glyph.origin.y) < 0.5f &&
                                   std::abs (placed[i - 1].pixelHeight - glyph.pixelHeight) < 0.01f &&
                                   glyph.origin.x > placed[i - 1].origin.x;
            if (!continues)
                result.push_back ({ {}, glyph.pixelHeight });
            result.back().first << juce::String::charToString (glyph.character);
        }
        return result;
    }

    std::vector<Placed> placed;

    // Keyed by the typeface object; each typeface is held so that the key stays valid.
    std::map<juce::Typeface*, std::set<juce::juce_wchar>> drawn;
    std::vector<juce::Typeface::Ptr> held;
};
} // namespace soravik::test
