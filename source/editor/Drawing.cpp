/*
 * Paints the editor's shared look from plain shapes: chamfered plates, recessed screens, screws,
 * grain and one-line labels. `bevel` gives the outline that `screen` and `surface` fill in layers
 * from back to front, so the order of the fills is what makes the depth. `label` and `grain` ask
 * the graphics context for its device pixel scale, one to keep small text legible and the other to
 * match tile pixels to device pixels. The tile is generated once, then resampled into a static
 * cache that painting shares without a lock.
 */
#include "Drawing.h"

#include "Fonts.h"

namespace corvanile
{
// Goes clockwise from the top left, two points per corner. `c` is not clamped, so it should be at
// most half the shorter side, or the points of an edge cross over. With a width of 100 and c = 4
// the top edge runs from 4 to 96.
juce::Path bevel (juce::Rectangle<float> r, float c)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    juce::Path path;
    path.startNewSubPath (x + c, y);
    path.lineTo (x + w - c, y);
    path.lineTo (x + w, y + c);
    path.lineTo (x + w, y + h - c);
    path.lineTo (x + w - c, y + h);
    path.lineTo (x + c, y + h);
    path.lineTo (x, y + h - c);
    path.lineTo (x, y + c);
    path.closeSubPath();
    return path;
}

float readableHeight (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box, float size,
                      float pixelScale)
{
    // Without a positive scale there is nothing to convert to device pixels, and the division
    // below needs a non-zero value.
    if (pixelScale <= 0.0f)
        return size;
    // At scale 0.5 the minimum of 7 pixels becomes 14 units, and a box 10 units high limits that
    // to 10.
    float height = juce::jmin (minimumTextPixels / pixelScale, (float) box.getHeight());
    if (height <= size)
        return size;
    // The width is measured at the raised height, because that is the text that has to fit. Text
    // 80 wide in a box of 60 scales the height by 0.75.
    const float width = font.withHeight (height).getStringWidthFloat (text);
    if (width > (float) box.getWidth() && width > 0.0f)
        height *= (float) box.getWidth() / width;
    // The width correction can fall below the design size, which stays the lower limit.
    return juce::jmax (size, height);
}

void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, float size,
            juce::Colour colour, juce::Justification justification)
{
    const auto font = fonts::interface (size);
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    g.setColour (colour);
    g.setFont (font.withHeight (readableHeight (font, text, r, size, pixelScale)));
    g.drawText (text, r, justification, true);
}

void screen (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    g.setColour (juce::Colour (0xff030506));
    g.fillPath (bevel (r, 4.0f));

    // The fill is inset by 2 on each side, so the darker shape beneath remains as a rim. The
    // clamps keep a tiny rectangle from getting a negative size.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff090c0e), x, y, juce::Colour (0xff171d20), x, y + h, false));
    g.fillPath (
        bevel ({ x + 2.0f, y + 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) }, 3.0f));

    g.setColour (juce::Colour (0xff536064).withAlpha (0.5f));
    g.drawLine (x + 4.0f, y + h, x + w - 4.0f, y + h, 0.7f);
}

void surface (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // The shadow reaches 1 unit past each side and 4 below: for a height of 20 it runs from 2 to
    // 24. A component that paints a plate needs that margin inside its bounds to show it whole.
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.fillPath (
        bevel ({ x - 1.0f, y + 2.0f, juce::jmax (w + 2.0f, 0.0f), juce::jmax (h + 2.0f, 0.0f) }, 3.0f));

    g.setColour (juce::Colour (0xff080b0c));
    g.fillPath (bevel ({ x, y + 1.5f, w, h }, 3.0f));

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff707779), x, y, juce::Colour (0xff0c1012), x, y + h, false));
    g.fillPath (bevel (r, 3.0f));

    const juce::Rectangle<float> face{ x + 1.6f, y + 1.6f, juce::jmax (w - 3.2f, 0.0f),
                                       juce::jmax (h - 3.2f, 0.0f) };
    const auto facePath = bevel (face, 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff32383b), face.getTopLeft(),
                                             juce::Colour (0xff202527), face.getBottomRight(), false));
    g.fillPath (facePath);

    {
        // The clip must end with this block: the edge lines drawn next lie about 1 unit inside the
        // plate, outside the face that starts at 1.6, and would be cut away.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (facePath);
        grain (g, face, 0.105f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.drawLine (x + 4.0f, y + 1.0f, x + w - 4.0f, y + 1.0f, 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawLine (x + 4.0f, y + h - 0.5f, x + w - 4.0f, y + h - 0.5f, 0.8f);
}

void screw (juce::Graphics& g, float cx, float cy, float r)
{
    // This seat is centred 1 unit below the screw and the ring after it 0.3 below, so the dark
    // part shows mostly under the head.
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillEllipse (cx - r - 1.1f, cy - r - 0.1f, 2.0f * r + 2.2f, 2.0f * r + 2.2f);

    g.setColour (juce::Colour (0xff62686a));
    g.drawEllipse (cx - r - 1.1f, cy - r - 0.8f, 2.0f * r + 2.2f, 2.0f * r + 2.2f, 0.65f);

    juce::ColourGradient head (juce::Colour (0xff9ca3a4), cx - 0.4f * r, cy - 0.65f * r,
                               juce::Colour (0xff202527), cx + 0.6f * r, cy + 0.8f * r, true);
    head.addColour (0.5, juce::Colour (0xff51595c));
    g.setGradientFill (head);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0xff111516));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.65f);

    juce::Path slot;
    slot.addRectangle (-0.22f * r, -0.63f * r, 0.44f * r, 1.26f * r);
    slot.addRectangle (-0.63f * r, -0.22f * r, 1.26f * r, 0.44f * r);
    // The slot is built around the origin, so it has to be rotated before it is moved; the other
    // order would swing it away from the screw's centre.
    const auto placed = juce::AffineTransform::rotation (0.24f).translated (cx, cy);

    // The light copy goes first, slightly offset, so that the dark slot leaves only a thin lit
    // edge.
    g.setColour (juce::Colours::white.withAlpha (0.28f));
    g.fillPath (slot, placed.translated (0.35f, 0.6f));
    g.setColour (juce::Colour (0xff060809));
    g.fillPath (slot, placed);
}

const juce::Image& grainTile()
{
    // Thread-safe static initialisation; the generator makes the same tile on every run.
    static const juce::Image tile = []
    {
        constexpr int size = 384;
        // The image is not cleared on creation because the loops write every pixel.
        juce::Image image (juce::Image::RGB, size, size, false, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        juce::uint32 state = 7341u;

        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
            {
                state = state * 1664525u + 1013904223u;
                // Takes bits from the top byte, since the low bits of such a generator repeat
                // quickly. Masking gives 0 to 127, so the grey levels run from 65 to 192; a top
                // byte of 0xC0 gives 64 + 65 = 129.
                const auto level = (juce::uint8) (((state >> 24) & 0x7fu) + 65u);
                pixels.setPixelColour (column, row, juce::Colour (level, level, level));
            }

        return image;
    }();
    return tile;
}

namespace
{
// The grain tile resampled once for a device scale, so that drawing it is a plain blit of device
// pixels rather than a filtered, transformed fill. Message thread only (painting).
const juce::Image& grainTileForScale (float scale)
{
    static float cachedScale = 0.0f;
    static juce::Image cached;
    // Only the latest scale is kept, so painting alternately at two scales resamples each time.
    if (scale != cachedScale || !cached.isValid())
    {
        const auto& tile = grainTile();
        // At scale 1.5 the 384 pixel tile becomes 576 pixels wide.
        const int size = juce::jmax (1, juce::roundToInt ((float) tile.getWidth() * scale));
        cached = scale == 1.0f ? tile : tile.rescaled (size, size, juce::Graphics::lowResamplingQuality);
        cachedScale = scale;
    }
    return cached;
}
} // namespace

void grain (juce::Graphics& g, juce::Rectangle<float> r, float alpha)
{
    // The floor keeps the inverse scale below finite.
    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& tile = grainTileForScale (scale);

    // One tile pixel is one device pixel; the pattern is anchored at the rectangle's rounded origin.
    const auto placement =
        juce::AffineTransform::scale (1.0f / scale)
            .translated ((float) juce::roundToInt (r.getX()), (float) juce::roundToInt (r.getY()));
    juce::FillType fill (tile, placement);
    fill.setOpacity (alpha);

    // Nearest-neighbour lets the renderer blit even where the origin falls between device pixels;
    // for noise that is invisible.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setFillType (fill);
    g.fillRect (r);
}

juce::String frequency (float hz)
{
    // Below 1000 the fraction is dropped rather than rounded, so 999.9 reads "999 Hz" and never
    // "1000 Hz".
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 1) + " kHz";
    return juce::String ((int) hz) + " Hz";
}
} // namespace corvanile
