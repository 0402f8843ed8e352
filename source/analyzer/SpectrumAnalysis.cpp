/*
 * Turns incoming stereo samples into display levels and maps those levels to and from screen
 * positions. Samples enter a ring; each time its index wraps, the newest frame is windowed,
 * transformed and folded into the levels, and a call without a wrap only lets them decay.
 * SpectrumGeometry derives each coordinate from its bounds on demand, so nothing needs refreshing
 * after a resize. traceSpectrum joins the two halves by drawing the levels through that geometry.
 */
#include "SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
namespace
{
constexpr double lowestHz = 20.0;
constexpr double axisRatio = 1000.0; // 20 Hz ... 20 kHz
// plotInsetX is taken off both sides, while plotInsetHeight is the total taken off the height: 30
// above the plot leaves 23 below it.
constexpr float plotInsetX = 18.0f, plotInsetTop = 30.0f, plotInsetHeight = 53.0f;
constexpr float hitDistance = 16.0f;

// A full-scale sine in both channels peaks at 2048 / 4 per channel through the Hann window; the
// two channels' magnitudes combine as a root sum of squares, so 1024 / sqrt 2 reads as 0 dB.
constexpr float fullScaleMagnitude = 724.07733f;
} // namespace

SpectrumAnalysis::SpectrumAnalysis()
{
    // Zero-initialised levels would read as 0 dB, a full-scale signal, until they had decayed.
    displayLevels.fill (floorDb);

    for (int j = 0; j < frameSize; ++j)
        window[(size_t) j] =
            (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * j / (frameSize - 1)));
}

double SpectrumAnalysis::pointFrequency (int point) noexcept
{
    // Dividing by pointCount - 1 puts both ends on the axis: point 0 gives 20 Hz and point 159
    // gives 20 kHz.
    return lowestHz * std::pow (axisRatio, (double) point / (pointCount - 1));
}

bool SpectrumAnalysis::showsSignal() const noexcept
{
    return std::any_of (displayLevels.begin(), displayLevels.end(), [] (float db) { return db > floorDb; });
}

void SpectrumAnalysis::addSamples (const float* left, const float* right, int count,
                                   double sampleRate) noexcept
{
    bool wrapped = false;

    for (int n = 0; n < count; ++n)
    {
        leftRing[(size_t) writeIndex] = left[n];
        rightRing[(size_t) writeIndex] = right[n];

        if (++writeIndex == frameSize)
        {
            writeIndex = 0;
            wrapped = true;
        }
    }

    // At most one frame is analysed per call, however often the ring wrapped. From index 0, 5000
    // samples wrap it twice and stop at index 904, and the analysis sees the latest 2048.
    if (wrapped)
    {
        analyseFrame (sampleRate);
        return;
    }

    for (auto& level : displayLevels)
        level = std::max (level - decayDbPerTick, floorDb);
}

void SpectrumAnalysis::analyseFrame (double sampleRate) noexcept
{
    // The ring read oldest first: the write index holds the oldest sample.
    for (int j = 0; j < frameSize; ++j)
    {
        const auto source = (size_t) ((writeIndex + j) % frameSize);
        leftWork[(size_t) j] = leftRing[source] * window[(size_t) j];
        rightWork[(size_t) j] = rightRing[source] * window[(size_t) j];
    }

    // The transform works in place on twice the frame size, so the upper half is cleared of
    // anything left by the previous frame.
    std::fill (leftWork.begin() + frameSize, leftWork.end(), 0.0f);
    std::fill (rightWork.begin() + frameSize, rightWork.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (leftWork.data(), true);
    fft.performFrequencyOnlyForwardTransform (rightWork.data(), true);

    const double nyquist = 0.5 * sampleRate;

    for (int j = 0; j < pointCount; ++j)
    {
        const double hz = pointFrequency (j);
        float fresh = floorDb;

        if (hz < nyquist)
        {
            // At 48 kHz, 1000 Hz falls at 42.67 and uses bin 43. The limits keep out the DC and
            // Nyquist bins: 20 Hz falls at 0.85 and uses bin 1.
            const auto bin =
                (size_t) juce::jlimit (1, frameSize / 2 - 1, (int) std::lround (hz / sampleRate * frameSize));
            const float magnitude = std::hypot (leftWork[bin], rightWork[bin]) / fullScaleMagnitude;

            // The logarithm of zero is minus infinity, so a silent bin keeps the floor value.
            if (magnitude > 0.0f)
                fresh = std::max (20.0f * std::log10 (magnitude), floorDb);
        }

        auto& level = displayLevels[(size_t) j];
        // Rises at once but falls by at most one decay step: an old level of -20 dB with a fresh
        // one of -40 dB gives -23 dB.
        level = std::max (level - decayDbPerTick, fresh);
    }
}

juce::Rectangle<float> SpectrumGeometry::plot() const noexcept
{
    return { bounds.getX() + plotInsetX, bounds.getY() + plotInsetTop,
             std::max (bounds.getWidth() - 2.0f * plotInsetX, 0.0f),
             std::max (bounds.getHeight() - plotInsetHeight, 0.0f) };
}

float SpectrumGeometry::frequencyX (double hz) const noexcept
{
    const auto area = plot();
    // 200 Hz is log 10 / log 1000, a third of the way across. Frequencies off the axis give
    // positions outside the plot, and hz must be above zero.
    return area.getX() + (float) (std::log (hz / lowestHz) / std::log (axisRatio)) * area.getWidth();
}

double SpectrumGeometry::xFrequency (float px) const noexcept
{
    const auto area = plot();
    // A plot without width maps to 20 Hz, which avoids dividing by zero.
    const double t =
        area.getWidth() > 0.0f ? juce::jlimit (0.0, 1.0, (double) (px - area.getX()) / area.getWidth()) : 0.0;
    return lowestHz * std::pow (axisRatio, t);
}

float SpectrumGeometry::levelY (float db) const noexcept
{
    const auto area = plot();
    // -42 dB is 48 of the 96 dB range above the floor, so it lands at half height.
    const float v = juce::jlimit (0.0f, 1.0f,
                                  (db - SpectrumAnalysis::floorDb) /
                                      (SpectrumAnalysis::ceilingDb - SpectrumAnalysis::floorDb));
    return area.getBottom() - v * area.getHeight();
}

float SpectrumGeometry::pointX (int point) const noexcept
{
    const auto area = plot();
    return area.getX() + (float) point * area.getWidth() / (SpectrumAnalysis::pointCount - 1);
}

int crossoverAt (const std::array<float, 3>& lineX, float x) noexcept
{
    int hit = -1;
    float best = hitDistance;

    for (int k = 0; k < 3; ++k)
    {
        const float distance = std::abs (x - lineX[(size_t) k]);

        // The strict comparison excludes a line exactly 16 units away and leaves a tie with the
        // lower index.
        if (distance < best)
        {
            best = distance;
            hit = k;
        }
    }

    return hit;
}

int bandAtFrequency (const std::array<float, 3>& crossoverHz, double hz) noexcept
{
    int band = 0;

    // Relies on ascending crossovers. With 200, 1000 and 5000 Hz, a frequency of 1000 passes only
    // the first and gives band 1.
    while (band < 3 && hz > crossoverHz[(size_t) band])
        ++band;

    return band;
}

void traceSpectrum (const std::array<float, SpectrumAnalysis::pointCount>& levels,
                    const SpectrumGeometry& geometry, juce::Path& curve, juce::Path& area)
{
    curve.clear();
    area.clear();
    const float bottom = geometry.plot().getBottom();

    for (int j = 0; j < SpectrumAnalysis::pointCount; ++j)
    {
        const float x = geometry.pointX (j), y = geometry.levelY (levels[(size_t) j]);

        if (j == 0)
        {
            curve.startNewSubPath (x, y);
            // The area begins on the bottom edge under the first point, so its left side is
            // vertical once the first level is added.
            area.startNewSubPath (x, bottom);
        }
        else
        {
            curve.lineTo (x, y);
        }

        area.lineTo (x, y);
    }

    area.lineTo (geometry.pointX (SpectrumAnalysis::pointCount - 1), bottom);
    area.closeSubPath();
}
} // namespace corvanile
