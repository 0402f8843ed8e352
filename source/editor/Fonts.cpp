/*
 * Loads the embedded font files once and hands out JUCE fonts and typefaces made from them. The
 * public functions pick a Face, and typeface() fetches it from the LoadedFaces singleton, which
 * the first call creates. The singleton also opens the same bytes with FreeType, so hasGlyph can
 * ask the font data itself about a character and needs the shape comparison only for other
 * typefaces.
 */
#include "Fonts.h"

#include "FontData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>

namespace corvanile::fonts
{
namespace
{
// The values index embeddedFaces, typefaces and coverage alike, so embeddedFaces must list its
// files in this order and faceCount must stay last.
enum Face
{
    interfaceRegular,
    interfaceBold,
    readoutRegular,
    readoutBold,
    titleBold,
    faceCount
};

struct EmbeddedFace
{
    const char* data;
    int size;
};

const std::array<EmbeddedFace, faceCount> embeddedFaces{ {
    { corvanile_font_data::InterfaceRegular_otf, corvanile_font_data::InterfaceRegular_otfSize },
    { corvanile_font_data::InterfaceBold_otf, corvanile_font_data::InterfaceBold_otfSize },
    { corvanile_font_data::ReadoutRegular_otf, corvanile_font_data::ReadoutRegular_otfSize },
    { corvanile_font_data::ReadoutBold_otf, corvanile_font_data::ReadoutBold_otfSize },
    { corvanile_font_data::TitleBold_ttf, corvanile_font_data::TitleBold_ttfSize },
} };

// The loaded faces, plus a FreeType view of the same bytes for exact coverage questions. Deleted
// with JUCE's other singletons at shutdown, so typefaces never outlive the font machinery.
class LoadedFaces : public juce::DeletedAtShutdown
{
public:
    LoadedFaces()
    {
        for (size_t i = 0; i < embeddedFaces.size(); ++i)
            typefaces[i] = juce::Typeface::createSystemTypefaceFor (embeddedFaces[i].data,
                                                                    (size_t) embeddedFaces[i].size);

        // FreeType reads the embedded bytes in place without copying them, so they must outlive
        // the faces. If the library or a face cannot be opened, its coverage entry stays null and
        // hasGlyph falls back to comparing shapes.
        if (FT_Init_FreeType (&library) == 0)
            for (size_t i = 0; i < embeddedFaces.size(); ++i)
                FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (embeddedFaces[i].data),
                                    (FT_Long) embeddedFaces[i].size, 0, &coverage[i]);
    }

    ~LoadedFaces() override
    {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces it still
        // owns and a later FT_Done_Face would touch freed memory.
        for (auto* face : coverage)
            if (face != nullptr)
                FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
        // Clears JUCE's static instance pointer, which would otherwise keep pointing at this
        // deleted object.
        clearSingletonInstance();
    }

    // The embedded face behind `typeface`, or nullptr for any other typeface.
    FT_Face coverageOf (const juce::Typeface& typeface) const
    {
        // Matches by object address, so a separate Typeface built from the same bytes is not
        // recognised.
        for (size_t i = 0; i < typefaces.size(); ++i)
            if (typefaces[i].get() == &typeface)
                return coverage[i];
        return nullptr;
    }

    std::array<juce::Typeface::Ptr, faceCount> typefaces;

    // This variant creates the instance without a lock, which is why the first use has to stay on
    // one thread.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LoadedFaces)

private:
    FT_Library library = nullptr;
    std::array<FT_Face, faceCount> coverage{};
};

JUCE_IMPLEMENT_SINGLETON (LoadedFaces)

juce::Typeface::Ptr typeface (Face face)
{
    return LoadedFaces::getInstance()->typefaces[(size_t) face];
}

juce::Font sized (Face face, float height)
{
    return juce::Font (typeface (face)).withHeight (height);
}

bool sameShape (const juce::Path& a, const juce::Path& b)
{
    // Comparing bounds first avoids building two path strings when the shapes clearly differ.
    return a.getBounds() == b.getBounds() && a.toString() == b.toString();
}
} // namespace

juce::Font readout (float height, bool bold)
{
    return sized (bold ? readoutBold : readoutRegular, height);
}

juce::Font title (float height)
{
    return sized (titleBold, height);
}

juce::Font interface (float height, bool bold)
{
    return sized (bold ? interfaceBold : interfaceRegular, height);
}

juce::Typeface::Ptr interfaceTypeface (bool bold)
{
    return typeface (bold ? interfaceBold : interfaceRegular);
}

juce::Typeface::Ptr readoutTypeface (bool bold)
{
    return typeface (bold ? readoutBold : readoutRegular);
}

juce::Typeface::Ptr titleTypeface()
{
    return typeface (titleBold);
}

juce::Font embeddedEquivalent (const juce::Font& font)
{
    const auto family = font.getTypefaceName();
    // The family name alone picks the role, and an unknown family gets the interface face. A title
    // font ignores the bold flag, since only one title face exists.
    juce::Font chosen = family == titleTypeface()->getName() ? title (font.getHeight())
                        : family == readoutTypeface()->getName()
                            ? readout (font.getHeight(), font.isBold())
                            : interface (font.getHeight(), font.isBold());
    chosen.setHorizontalScale (font.getHorizontalScale());
    chosen.setExtraKerningFactor (font.getExtraKerningFactor());
    return chosen;
}

bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar character)
{
    // FreeType reserves glyph index 0 for a missing character.
    if (auto* face = LoadedFaces::getInstance()->coverageOf (typeface))
        return FT_Get_Char_Index (face, (FT_ULong) character) != 0;

    // JUCE's FreeType typefaces number glyphs by character code and store the missing-glyph box
    // as if it were a real glyph, so the only reliable sign is its shape and advance.
    const auto shapeOf = [&typeface] (juce::juce_wchar c, juce::Path& outline)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        // A negative advance marks "no glyph at all" and is tested in the final return.
        if (glyphs.isEmpty())
            return -1.0f;
        typeface.getOutlineForGlyph (glyphs.getFirst(), outline);
        // JUCE returns one offset more than there are glyphs, so the difference of the first two
        // is the first glyph's advance.
        return offsets.size() > 1 ? offsets[1] - offsets[0] : 0.0f;
    };

    juce::Path outline, missing;
    const float advance = shapeOf (character, outline);
    const float missingAdvance = shapeOf ((juce::juce_wchar) 0x10fffd, missing);
    // Both advance and shape must match before the glyph counts as missing, so a blank character
    // whose advance differs from the missing glyph's is still real. If U+10FFFD itself gives no
    // glyph, missingAdvance is -1 and cannot equal a valid advance.
    return advance >= 0.0f && !(advance == missingAdvance && sameShape (outline, missing));
}
} // namespace corvanile::fonts
