#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The texts of the composer guide and the about page. Plain data: no component depends on them
// except the two panels that show them, and the glyph check walks them through allTexts().
namespace corvanile::guide
{
struct Section
{
    juce::String heading; // the first line of the section
    juce::String body;    // the lines after the heading, without a trailing line break; may be empty
};

// The Traditional Chinese guide (title line first), then the English reference, in reading order.
const std::vector<Section>& chineseSections();
const std::vector<Section>& englishSections();

// The rule line and heading that separate the two languages in the guide.
juce::String languageRule();
inline const char* const englishReferenceHeading = "ENGLISH REFERENCE";

// The complete guide as the guide panel shows it: sections separated by one empty line.
juce::String guideText();

// The about page: its paragraphs separated by one empty line.
std::vector<juce::String> aboutParagraphs();
juce::String aboutText();

// Tooltips of the about page's close button and of the editor's "About" button.
juce::String aboutCloseGuidance();
juce::String aboutButtonGuidance();

// Every text above, for glyph coverage checks.
std::vector<juce::String> allTexts();
} // namespace corvanile::guide
