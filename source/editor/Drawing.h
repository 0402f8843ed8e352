#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by every editor component. Coordinates are floats in the caller's space.
namespace corvanile
{
// The chamfered rectangle: r with its four corners cut by c.
juce::Path bevel (juce::Rectangle<float> r, float c);

// The smallest font height, in device pixels, that a small laptop screen still shows legibly. Every
// text the look draws is raised to it where its box has room; at 200 % no design size is below it.
inline constexpr float minimumTextPixels = 7.0f;

// The font height, in the caller's units, for text designed at `size` and drawn `pixelScale` device
// pixels per unit in `box`: raised to minimumTextPixels, but no higher than the box allows (its
// height, and the width `text` needs in `font`), and never below the design size.
float readableHeight (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box, float size,
                      float pixelScale);

// One line of interface text in r at a readable height, shortened with an ellipsis when it does not
// fit.
void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, float size,
            juce::Colour colour, juce::Justification justification);

// A recessed read-out screen.
void screen (juce::Graphics& g, juce::Rectangle<float> r);

// A raised metal plate.
void surface (juce::Graphics& g, juce::Rectangle<float> r);

// A cross-head screw.
void screw (juce::Graphics& g, float cx, float cy, float radius);

// The grain texture over r, anchored at r's rounded top-left corner.
void grain (juce::Graphics& g, juce::Rectangle<float> r, float alpha);

// The 384 x 384 grain tile, built once per process.
const juce::Image& grainTile();

// A frequency as text: "2.5 kHz" from 1 kHz up, "180 Hz" below.
juce::String frequency (float hz);
} // namespace corvanile
