#include "Fonts.h"

namespace corvanile::fonts
{
juce::Font readout (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
juce::Font title (float height)
{
    return juce::Font (height, juce::Font::bold);
}
juce::Font interface (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
juce::Typeface::Ptr interfaceTypeface (bool bold)
{
    return interface (12.0f, bold).getTypefacePtr();
}
juce::Typeface::Ptr readoutTypeface (bool bold)
{
    return readout (12.0f, bold).getTypefacePtr();
}
juce::Typeface::Ptr titleTypeface()
{
    return title (12.0f).getTypefacePtr();
}
bool hasGlyph (juce::Typeface&, juce::juce_wchar)
{
    return true;
}
} // namespace corvanile::fonts
