#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace corvanile
{
// The input spectrum behind the editor's spectrum strip: two 2048-sample rings of the latest stereo
// input, a Hann-windowed 2048-point transform of both channels whenever a full new frame has
// arrived, and 160 display levels on a log frequency axis that hold their peaks and fall by 3 dB per
// tick. Message thread only; nothing here allocates after construction.
class SpectrumAnalysis
{
public:
    static constexpr int frameSize = 2048;
    static constexpr int pointCount = 160;
    // The most stereo samples one tick collects from the analyzer queue.
    static constexpr int maxSamplesPerTick = 8192;
    static constexpr float floorDb = -90.0f;
    static constexpr float ceilingDb = 6.0f;
    static constexpr float decayDbPerTick = 3.0f;

    SpectrumAnalysis();

    // Frequency of display point j (0 ... 159): 20 Hz to 20 kHz in equal ratios.
    static double pointFrequency (int point) noexcept;

    // One tick: `read (left, maxSamples, right)` fills up to maxSamplesPerTick stereo samples into
    // the scratch arrays and returns how many it wrote (the analyzer queue's reader has this form).
    template <typename Reader>
    void tick (Reader&& read, double sampleRate) noexcept
    {
        const int count = read (scratchLeft.data(), maxSamplesPerTick, scratchRight.data());
        addSamples (scratchLeft.data(), scratchRight.data(), juce::jlimit (0, maxSamplesPerTick, count),
                    sampleRate);
    }

    // The same tick with the samples already at hand: they enter the rings, and when the ring
    // index wrapped the latest frame is analysed; otherwise every level decays.
    void addSamples (const float* left, const float* right, int count, double sampleRate) noexcept;

    // Levels in dB, floorDb and up, one per display point.
    const std::array<float, pointCount>& levels() const noexcept { return displayLevels; }

    // True while some level is above the floor (the curve still has something to show or decay).
    bool showsSignal() const noexcept;

private:
    void analyseFrame (double sampleRate) noexcept;

    juce::dsp::FFT fft{ 11 };
    std::array<float, frameSize> leftRing{}, rightRing{};
    std::array<float, 2 * frameSize> leftWork{}, rightWork{};
    std::array<float, pointCount> displayLevels{};
    std::array<float, frameSize> window{};
    std::array<float, maxSamplesPerTick> scratchLeft{}, scratchRight{};
    int writeIndex = 0;
};

// The strip's geometry in component-local units: the plot inside the bounds, the log frequency axis
// (20 Hz at the plot's left edge, 20 kHz at its right edge) and the level axis (floor at the bottom
// edge, ceiling at the top edge).
struct SpectrumGeometry
{
    juce::Rectangle<float> bounds;

    juce::Rectangle<float> plot() const noexcept;
    float frequencyX (double hz) const noexcept;
    // The inverse of frequencyX, limited to 20 Hz ... 20 kHz.
    double xFrequency (float px) const noexcept;
    float levelY (float db) const noexcept;
    float pointX (int point) const noexcept;
};

// The crossover line (0, 1, 2) within 16 units of x, the nearest one; on equal distances the lower
// crossover. -1 when none is that close.
int crossoverAt (const std::array<float, 3>& lineX, float x) noexcept;

// The band (0 ... 3) that holds `hz` between the crossover frequencies; a frequency on a crossover
// belongs to the band below it.
int bandAtFrequency (const std::array<float, 3>& crossoverHz, double hz) noexcept;

// The curve through the display levels into `curve` (cleared first, its storage reused), and the
// same curve closed along the plot's bottom into `area`.
void traceSpectrum (const std::array<float, SpectrumAnalysis::pointCount>& levels,
                    const SpectrumGeometry& geometry, juce::Path& curve, juce::Path& area);
} // namespace corvanile
