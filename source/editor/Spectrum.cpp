/*
 * Draws the input spectrum with its four bands and lets the mouse move the three crossovers
 * between them. Each tick feeds samples from readAnalyzer to the analysis and asks for a repaint
 * if something visible changed; paint records what it showed for that comparison. Crossover
 * frequencies are read from the parameters each time, and drawing and hit testing share one
 * SpectrumGeometry, so the pointer and the picture agree. `dragged` holds the line whose host
 * gesture is open, or -1, and a gesture that was begun has to be ended on every path.
 */
#include "Spectrum.h"

#include "ParameterValues.h"

#include "Drawing.h"
#include "Layout.h"
#include "Palette.h"

#include <cmath>

using namespace corvanile;

namespace
{
// Entry k is the line between band k and band k + 1.
constexpr std::array<const char*, 3> crossoverIds{ "cut1", "cut2", "cut3" };
constexpr std::array<double, 5> gridFrequencies{ 20.0, 100.0, 1000.0, 10000.0, 20000.0 };

// 100 becomes "100", 1000 becomes "1.0k" and 20000 becomes "20.0k".
juce::String gridCaption (double hz)
{
    return hz < 1000.0 ? juce::String ((int) hz) : juce::String (hz / 1000.0, 1) + "k";
}
} // namespace

corvanile::Spectrum::Spectrum (Session& sessionToUse, EditorShell& shellToUse, AnalyzerReader reader)
    : session (sessionToUse)
    , shell (shellToUse)
    , readAnalyzer (std::move (reader))
{
    setName ("spectrum");
    setTooltip ("Stereo power spectrum (L/R energy, including antiphase). Drag a crossover, double-click to "
                "reset, or click a band to select its controls.\n" +
                juce::String::fromUTF8 ("顯示左右聲道能量，包含反相信號。拖動三條線調整分頻；雙擊恢復預設。"
                                        "點頻段可標示對應控制區。"));

    // Whatever waited in the queue while no editor was open is stale: consume it undisplayed.
    std::array<float, SpectrumAnalysis::maxSamplesPerTick> discarded;
    readAnalyzer (discarded.data(), (int) discarded.size(), nullptr);
}

corvanile::Spectrum::~Spectrum()
{
    // The editor can be closed in the middle of a drag; without this the host would be left with
    // an open gesture.
    if (dragged >= 0)
        crossoverParameter (dragged).endChangeGesture();
}

// Built from the current bounds on each call, so a resize needs no handling of its own.
SpectrumGeometry corvanile::Spectrum::geometry() const
{
    return { getLocalBounds().toFloat() };
}

juce::Rectangle<float> corvanile::Spectrum::plot() const
{
    return geometry().plot();
}

float corvanile::Spectrum::frequencyX (double hz) const
{
    return geometry().frequencyX (hz);
}

double corvanile::Spectrum::xFrequency (float px) const
{
    return geometry().xFrequency (px);
}

// The raw values are plain frequencies, not normalised ones, so they can go straight to
// frequencyX.
std::array<float, 3> corvanile::Spectrum::crossovers() const
{
    std::array<float, 3> cuts{};
    for (size_t k = 0; k < 3; ++k)
        cuts[k] = session.tree().getRawParameterValue (crossoverIds[k])->load();
    return cuts;
}

// k must be 0 to 2, and crossoverIds must name existing parameters, because getParameter returns
// null for an unknown identifier.
juce::RangedAudioParameter& corvanile::Spectrum::crossoverParameter (int k) const
{
    return *session.tree().getParameter (crossoverIds[(size_t) k]);
}

namespace
{
constexpr float crossoverBoxWidth = 54.0f, crossoverBoxHeight = 17.0f;
constexpr float bandNameHeight = 13.0f, nameToBoxGap = 3.0f;
} // namespace

// Band b lies between lines b - 1 and b, with the plot's edges closing the outer two. The height
// gives way so that the name stays clear of the crossover boxes at the bottom: a plot 100 high
// leaves 100 - 17 - 3 - 1 = 79, so the full 13 is used, while one 30 high leaves 9. Lines closer
// than 12 pixels give a width of 0.
juce::Rectangle<int> corvanile::Spectrum::bandNameArea (int band) const
{
    const auto shape = geometry();
    const auto area = shape.plot();
    const auto cuts = crossovers();
    const auto b = (size_t) juce::jlimit (0, 3, band);
    const float left = b == 0 ? area.getX() : shape.frequencyX (cuts[b - 1]);
    const float right = b == 3 ? area.getRight() : shape.frequencyX (cuts[b]);
    const float height =
        juce::jlimit (0.0f, bandNameHeight, area.getHeight() - crossoverBoxHeight - nameToBoxGap - 1.0f);
    return juce::Rectangle<float> (left + 6.0f, area.getY() + 1.0f, std::max (right - left - 12.0f, 0.0f),
                                   height)
        .toNearestInt();
}

juce::Rectangle<float> corvanile::Spectrum::crossoverBox (int k) const
{
    const auto area = plot();
    const float lineX = frequencyX (crossovers()[(size_t) juce::jlimit (0, 2, k)]);
    return { lineX - crossoverBoxWidth / 2.0f, area.getBottom() - crossoverBoxHeight, crossoverBoxWidth,
             crossoverBoxHeight };
}

juce::Rectangle<int> corvanile::Spectrum::liveArea() const
{
    // Everything that changes from tick to tick or while dragging (curve, tints, band names,
    // handles) lies inside the plot; the curve's stroke reaches a little past its edges.
    return plot().expanded (2.0f).getSmallestIntegerContainer();
}

void corvanile::Spectrum::tick()
{
    // Read before the analysis moves on, so that the tick on which the signal disappears still
    // repaints and clears the last curve.
    const bool showedSignal = spectrumAnalysis.showsSignal();
    spectrumAnalysis.tick (readAnalyzer, (double) session.status().sampleRate);

    // Comparing with what paint last showed also catches changes made elsewhere, such as a
    // crossover moved by host automation.
    if (showedSignal || spectrumAnalysis.showsSignal() || crossovers() != shownCrossovers ||
        shell.selectedBand() != shownSelectedBand)
        repaint (liveArea());
}

// Holds the parts that depend on the size alone, since paint caches the result as an image.
// Anything that follows a parameter or the selection must be drawn outside it, or it would stay
// frozen until the next resize.
void corvanile::Spectrum::paintPlate (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto shape = geometry();
    const int width = getWidth(), height = getHeight();

    surface (g, { x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) });
    screen (g, { x + 5.0f, y + 5.0f, std::max (w - 10.0f, 0.0f), std::max (h - 10.0f, 0.0f) });
    screw (g, 8.0f, 8.0f, 3.5f);
    screw (g, (float) width - 8.0f, 8.0f, 3.5f);

    label (g, "INPUT SPECTRUM / DRAG CROSSOVERS", { 18, 7, 300, 18 }, 10.0f, palette::screenMuted,
           juce::Justification::centredLeft);
    label (g, "Original input / drag lines to split bands", { width - 300, 7, 280, 18 }, 9.0f,
           palette::screenMuted, juce::Justification::centredRight);

    // The captions sit below the plot, clear of everything drawn over them later.
    for (const double hz : gridFrequencies)
        label (g, gridCaption (hz),
               juce::Rectangle<float> (shape.frequencyX (hz) - 20.0f, (float) height - 19.0f, 40.0f, 15.0f)
                   .toNearestInt(),
               9.0f, palette::screenMuted, juce::Justification::centred);
}

void corvanile::Spectrum::paintBandRegions (juce::Graphics& g, const std::array<float, 3>& cuts) const
{
    const auto shape = geometry();
    const auto area = shape.plot();

    for (int band = 0; band < 4; ++band)
    {
        const auto b = (size_t) band;
        const float left = band == 0 ? area.getX() : shape.frequencyX (cuts[b - 1]);
        const float right = band == 3 ? area.getRight() : shape.frequencyX (cuts[b]);
        const auto colour = palette::screenColours[b];
        const float bottomAlpha = band == shell.selectedBand() ? 0.18f : 0.07f;

        // Both end points share the same x, so the colour fades straight upwards from the bottom
        // of the plot.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (bottomAlpha), left, area.getBottom(),
                                                 colour.withAlpha (0.015f), left, area.getY(), false));
        // The width is kept from going negative in case two crossovers are out of order.
        g.fillRect (
            juce::Rectangle<float> (left, area.getY(), std::max (right - left, 0.0f), area.getHeight()));
        label (g, names[b], bandNameArea (band), 9.0f, colour.withAlpha (0.8f),
               juce::Justification::centredLeft);
    }

    g.setColour (palette::screenMuted.withAlpha (0.65f));
    for (const float fraction : { 0.25f, 0.5f, 0.75f })
    {
        const float lineY = area.getY() + fraction * area.getHeight();
        g.drawLine (area.getX(), lineY, area.getRight(), lineY);
    }

    g.setColour (palette::screenMuted.withAlpha (0.5f));
    for (const double hz : gridFrequencies)
    {
        const float lineX = shape.frequencyX (hz);
        g.drawLine (lineX, area.getY(), lineX, area.getBottom());
    }
}

void corvanile::Spectrum::paint (juce::Graphics& g)
{
    const auto cuts = crossovers();
    const auto shape = geometry();
    const auto area = shape.plot();

    // The pixel scale is part of the key so that the plate is rendered again, and stays sharp,
    // when the window moves to a display of another density.
    const PlateKey key{ g.getInternalContext().getPhysicalPixelScaleFactor(), getWidth(), getHeight() };
    if (!(key == plateKey) || !plateLayer.isValid())
    {
        // The size is rounded to whole pixels and is at least 1, because an empty image is not
        // valid. A width of 333 at scale 1.25 gives 416 pixels; the transform below uses 416 / 333
        // instead of 1.25, so the plate fills the image exactly.
        const int imageWidth = std::max (1, juce::roundToInt ((float) getWidth() * key.pixelScale));
        const int imageHeight = std::max (1, juce::roundToInt ((float) getHeight() * key.pixelScale));
        plateLayer = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);
        juce::Graphics layer (plateLayer);
        layer.addTransform (
            juce::AffineTransform::scale ((float) imageWidth / (float) std::max (1, getWidth()),
                                          (float) imageHeight / (float) std::max (1, getHeight())));
        paintPlate (layer);
        plateKey = key;
    }
    g.drawImageTransformed (
        plateLayer, juce::AffineTransform::scale ((float) getWidth() / (float) plateLayer.getWidth(),
                                                  (float) getHeight() / (float) plateLayer.getHeight()));
    paintBandRegions (g, cuts);

    traceSpectrum (spectrumAnalysis.levels(), shape, curve, curveArea);
    g.setColour (palette::screenColours[1].withAlpha (0.1f));
    g.fillPath (curveArea);
    g.setColour (juce::Colour (0xffb3d1d6).withAlpha (0.85f));
    g.strokePath (curve, juce::PathStrokeType (1.1f));

    // The lines and their boxes come last so that the readouts stay legible over the curve.
    for (size_t k = 0; k < 3; ++k)
    {
        const float lineX = shape.frequencyX (cuts[k]);
        const auto colour = palette::screenColours[k];
        g.setColour (colour.withAlpha (0.45f));
        g.drawLine (lineX, area.getY(), lineX, area.getBottom());

        const auto box = crossoverBox ((int) k);
        g.setColour (palette::screenPanel);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (box, 4.0f, 0.7f);
        label (g, frequency (cuts[k]), box.toNearestInt(), 9.0f, palette::screenText,
               juce::Justification::centred);
    }

    // Stores the values read at the start of this paint, so a crossover that moved while painting
    // still differs at the next tick.
    shownCrossovers = cuts;
    shownSelectedBand = shell.selectedBand();
}

void corvanile::Spectrum::mouseDown (const juce::MouseEvent& e)
{
    // A second press can arrive while a line is still held; the open gesture is ended first so
    // that begin and end stay paired.
    if (dragged >= 0)
        crossoverParameter (dragged).endChangeGesture();
    dragged = -1;

    const auto cuts = crossovers();
    const auto shape = geometry();
    const float x = e.position.x;
    const int hit = crossoverAt (
        { shape.frequencyX (cuts[0]), shape.frequencyX (cuts[1]), shape.frequencyX (cuts[2]) }, x);

    // Away from the lines, a press selects the band under the pointer and starts no drag.
    if (hit < 0)
    {
        shell.chooseBand (bandAtFrequency (cuts, shape.xFrequency (x)));
        return;
    }

    if (e.getNumberOfClicks() >= 2)
    {
        const auto& cut = session.global().cut[(size_t) hit];
        // getDefaultValue is normalised, so it is converted back to a frequency for set. `dragged`
        // stays -1 here, so moving the mouse before releasing does not drag the line away from its
        // default.
        cut.set (cut.parameter().convertFrom0to1 (cut.parameter().getDefaultValue()));
        repaint (liveArea());
        repaintCrossoverReadouts();
        return;
    }

    dragged = hit;
    crossoverParameter (hit).beginChangeGesture();
}

void corvanile::Spectrum::mouseDrag (const juce::MouseEvent& e)
{
    if (dragged < 0)
        return;

    auto& parameter = crossoverParameter (dragged);
    // The host expects a normalised value. convertTo0to1 first snaps the frequency to the
    // parameter's range, so dragging past the end of that range holds the line at its limit.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) xFrequency (e.position.x)));
    repaint (liveArea());
    repaintCrossoverReadouts();
}

void corvanile::Spectrum::mouseUp (const juce::MouseEvent&)
{
    // Presses that selected a band or reset a line began no gesture, so there is none to end.
    if (dragged >= 0)
        crossoverParameter (dragged).endChangeGesture();
    dragged = -1;
}

// These readouts lie outside this component, so its own repaint would not reach them and the shell
// is asked instead. The offsets must follow the layout of the band rows.
void corvanile::Spectrum::repaintCrossoverReadouts()
{
    // Each band row of the live face shows its frequency range under the band number.
    for (int band = 0; band < 4; ++band)
        shell.repaintCanvasRegion ({ 40.0f, (float) bandRowTop (band) + 37.0f, 70.0f, 19.0f });
}
