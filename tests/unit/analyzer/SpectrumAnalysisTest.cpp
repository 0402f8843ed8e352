/*
 * Checks the analyzer's display levels and the geometry that draws them. Sines and seeded noise go
 * in through addSamples or tick, and levels() is then read at the point nearest a chosen
 * frequency. The level tests depend on call order, because samples accumulate into frames and a
 * shown peak falls by a fixed step per update. The geometry tests use hand-computed pixel
 * positions for the axes, crossover hits, band lookup and the traced curve.
 */
#include <gtest/gtest.h>

#include "analyzer/SpectrumAnalysis.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
using corvanile::SpectrumAnalysis;
using corvanile::SpectrumGeometry;

// The phase starts at zero on each call, so two sines joined end to end need not meet smoothly.
std::vector<float> sine (double hz, double sampleRate, int length, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) length);
    for (int n = 0; n < length; ++n)
        samples[(size_t) n] =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / sampleRate);
    return samples;
}

// The seed fixes the sequence: equal seeds give identical channels and different seeds give
// unrelated ones.
std::vector<float> noise (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> samples ((size_t) length);
    for (auto& sample : samples)
        sample = uniform (random);
    return samples;
}

// The display point nearest `hz` on the log axis.
size_t pointNear (double hz)
{
    // Distance is measured as a frequency ratio, matching the log axis. The strict comparison
    // keeps the lower point on a tie.
    size_t nearest = 0;
    for (int j = 1; j < SpectrumAnalysis::pointCount; ++j)
        if (std::abs (std::log (SpectrumAnalysis::pointFrequency (j) / hz)) <
            std::abs (std::log (SpectrumAnalysis::pointFrequency ((int) nearest) / hz)))
            nearest = (size_t) j;
    return nearest;
}

// The count comes from the left channel, so the right one must hold at least as many samples.
void feed (SpectrumAnalysis& analysis, const std::vector<float>& left, const std::vector<float>& right,
           double sampleRate)
{
    analysis.addSamples (left.data(), right.data(), (int) left.size(), sampleRate);
}

// An update with no input advances the fall of the levels. With a count of zero there is nothing
// to read through the null pointers.
void idleTick (SpectrumAnalysis& analysis)
{
    analysis.addSamples (nullptr, nullptr, 0, 48000.0);
}

TEST (SpectrumAnalysis, FullScaleSineReadsAboutZeroDecibelsAtItsPointThenFallsThreeDecibelsPerTick)
{
    SpectrumAnalysis analysis;
    const auto tone = sine (1000.0, 48000.0, SpectrumAnalysis::frameSize);
    feed (analysis, tone, tone, 48000.0);

    const auto point = pointNear (1000.0);
    const float peak = analysis.levels()[point];
    EXPECT_NEAR (peak, 0.0f, 1.0f);
    // Checks that the energy stays local, so a level near 0 dB at 1 kHz cannot come from a
    // spectrum that is high everywhere.
    EXPECT_LT (analysis.levels()[pointNear (100.0)], -60.0f) << "a decade away the sine leaves nothing";

    for (int tick = 1; tick <= 5; ++tick)
    {
        idleTick (analysis);
        EXPECT_FLOAT_EQ (analysis.levels()[point], peak - 3.0f * (float) tick);
    }

    // The count continues from the loop above, making 30 idle ticks in total and up to 90 dB of
    // fall.
    for (int tick = 6; tick <= 30; ++tick)
        idleTick (analysis);
    EXPECT_FALSE (analysis.showsSignal()) << "30 ticks without input bring every point to the floor";
    for (const float level : analysis.levels())
        EXPECT_EQ (level, SpectrumAnalysis::floorDb);
}

TEST (SpectrumAnalysis, AntiphaseReadsLikeInPhase)
{
    const auto left = noise (SpectrumAnalysis::frameSize, 7);
    auto inverted = left;
    for (auto& sample : inverted)
        sample = -sample;

    SpectrumAnalysis inPhase, antiphase;
    feed (inPhase, left, left, 48000.0);
    feed (antiphase, left, inverted, 48000.0);

    // Exact equality is intended: inverting a channel changes the sign of its spectrum but not its
    // power.
    EXPECT_EQ (inPhase.levels(), antiphase.levels());
    EXPECT_GT (antiphase.levels()[pointNear (1000.0)], -70.0f) << "a mono sum would cancel to nothing";
}

TEST (SpectrumAnalysis, PointsAtOrAboveNyquistStayAtTheFloor)
{
    // The limits are 4000, 8000 and 11025 Hz. Noise is used because it puts energy at every point
    // below the limit, so the test can also require those points to leave the floor.
    for (const double sampleRate : { 8000.0, 16000.0, 22050.0 })
    {
        SCOPED_TRACE (sampleRate);
        SpectrumAnalysis analysis;
        const auto left = noise (SpectrumAnalysis::frameSize, 1),
                   right = noise (SpectrumAnalysis::frameSize, 2);
        feed (analysis, left, right, sampleRate);

        for (int j = 0; j < SpectrumAnalysis::pointCount; ++j)
        {
            const float level = analysis.levels()[(size_t) j];
            if (SpectrumAnalysis::pointFrequency (j) >= 0.5 * sampleRate)
                EXPECT_EQ (level, SpectrumAnalysis::floorDb) << "point " << j;
            else
                EXPECT_GT (level, SpectrumAnalysis::floorDb) << "point " << j;
        }
    }
}

TEST (SpectrumAnalysis, AnalysesTheLatestFullFrameInTimeOrder)
{
    const auto point1k = pointNear (1000.0), point5k = pointNear (5000.0), point12k = pointNear (12000.0);

    {
        SCOPED_TRACE ("one sample short of a frame shows nothing; the next sample completes it");
        SpectrumAnalysis analysis;
        const auto tone = sine (1000.0, 48000.0, SpectrumAnalysis::frameSize);
        // Holding back one sample tests the exact boundary at which a frame becomes complete.
        analysis.addSamples (tone.data(), tone.data(), SpectrumAnalysis::frameSize - 1, 48000.0);
        EXPECT_FALSE (analysis.showsSignal());
        analysis.addSamples (tone.data() + SpectrumAnalysis::frameSize - 1,
                             tone.data() + SpectrumAnalysis::frameSize - 1, 1, 48000.0);
        EXPECT_NEAR (analysis.levels()[point1k], 0.0f, 1.0f);
    }

    {
        SCOPED_TRACE ("two frames in one tick: only the second is shown");
        SpectrumAnalysis analysis;
        auto input = sine (5000.0, 48000.0, SpectrumAnalysis::frameSize);
        const auto later = sine (1000.0, 48000.0, SpectrumAnalysis::frameSize);
        // The 5 kHz frame comes first and must be gone. If it had been analysed too, its peak
        // would still be held at the 5 kHz point.
        input.insert (input.end(), later.begin(), later.end());
        feed (analysis, input, input, 48000.0);
        EXPECT_NEAR (analysis.levels()[point1k], 0.0f, 1.0f);
        EXPECT_LT (analysis.levels()[point5k], -80.0f);
    }

    {
        SCOPED_TRACE ("a frame completed in the middle of a tick is read oldest sample first");
        SpectrumAnalysis analysis;
        const auto tone = sine (1000.0, 48000.0, 3000);
        // The two chunks are consecutive parts of one tone, so the input has no break. A jump
        // could only come from reading the stored frame in the wrong order, and the check at 12
        // kHz would see its energy.
        analysis.addSamples (tone.data(), tone.data(), 1000, 48000.0);
        analysis.addSamples (tone.data() + 1000, tone.data() + 1000, 2000, 48000.0);
        EXPECT_NEAR (analysis.levels()[point1k], 0.0f, 1.0f);
        EXPECT_LT (analysis.levels()[point12k], -80.0f) << "a seam in the frame would spread energy";
    }
}

TEST (SpectrumAnalysis, LevelsHoldTheirPeakAndFallThreeDecibelsPerFrame)
{
    SpectrumAnalysis analysis;
    const auto loud = sine (1000.0, 48000.0, SpectrumAnalysis::frameSize);
    // An amplitude of 0.1 lies 20 dB below full scale.
    const auto quiet = sine (1000.0, 48000.0, SpectrumAnalysis::frameSize, 0.1f);
    const auto point = pointNear (1000.0);

    feed (analysis, loud, loud, 48000.0);
    const float peak = analysis.levels()[point];
    feed (analysis, quiet, quiet, 48000.0);
    // The quiet frame alone would read 20 dB lower, but one frame may lower the shown level by
    // just 3 dB.
    EXPECT_FLOAT_EQ (analysis.levels()[point], peak - 3.0f);

    // Eleven quiet frames would allow a fall of 33 dB. The level stops after 20, where the quiet
    // tone itself holds it.
    for (int frame = 0; frame < 10; ++frame)
        feed (analysis, quiet, quiet, 48000.0);
    EXPECT_NEAR (analysis.levels()[point], peak - 20.0f, 0.1f) << "settles on the quieter level";
}

TEST (SpectrumAnalysis, TickDrainsItsReaderIntoTheRings)
{
    SpectrumAnalysis analysis;
    const auto tone = sine (1000.0, 48000.0, SpectrumAnalysis::frameSize);
    int asked = 0;
    // The callback plays the part of the processor's analyzer read: it fills both channels and
    // returns how many samples it wrote. The size it is offered is kept for the check below.
    analysis.tick (
        [&] (float* left, int maxSamples, float* right)
        {
            asked = maxSamples;
            std::copy (tone.begin(), tone.end(), left);
            std::copy (tone.begin(), tone.end(), right);
            return (int) tone.size();
        },
        48000.0);

    EXPECT_EQ (asked, SpectrumAnalysis::maxSamplesPerTick);
    EXPECT_NEAR (analysis.levels()[pointNear (1000.0)], 0.0f, 1.0f);
}

TEST (SpectrumGeometry, MapsTheLogFrequencyAxisAndTheLevelAxisOntoThePlot)
{
    const SpectrumGeometry strip{ { 10.0f, 4.0f, 1112.0f, 88.0f } };
    // The plot is inset by 18 at the left and right, 30 at the top and 23 at the bottom: 1112 - 36
    // = 1076 wide and 88 - 53 = 35 high.
    EXPECT_EQ (strip.plot(), juce::Rectangle<float> (28.0f, 34.0f, 1076.0f, 35.0f));

    struct Case
    {
        double hz;
        float x;
    };
    // The axis spans three decades. 200 Hz lies one decade up, a third of the width, and the
    // geometric mean of the ends falls in the middle: 28 + 538 = 566.
    for (const auto& c :
         { Case{ 20.0, 28.0f }, Case{ 20000.0, 1104.0f }, Case{ std::sqrt (20.0 * 20000.0), 566.0f },
           Case{ 200.0, 28.0f + 1076.0f / 3.0f } })
    {
        EXPECT_NEAR (strip.frequencyX (c.hz), c.x, 1e-3f) << c.hz << " Hz";
        // The tolerance scales with the frequency, since a fixed error in x is a fixed ratio on a
        // log axis.
        EXPECT_NEAR (strip.xFrequency (c.x), c.hz, c.hz * 1e-5) << c.x;
    }

    EXPECT_DOUBLE_EQ (strip.xFrequency (-300.0f), 20.0) << "left of the plot";
    EXPECT_DOUBLE_EQ (strip.xFrequency (5000.0f), 20000.0) << "right of the plot";
    EXPECT_FLOAT_EQ (strip.pointX (0), 28.0f);
    EXPECT_FLOAT_EQ (strip.pointX (SpectrumAnalysis::pointCount - 1), 1104.0f);

    EXPECT_FLOAT_EQ (strip.levelY (-90.0f), 69.0f);
    EXPECT_FLOAT_EQ (strip.levelY (6.0f), 34.0f);
    // -42 dB is halfway between -90 and 6, so it lands halfway down the plot: 34 + 17.5 = 51.5.
    EXPECT_FLOAT_EQ (strip.levelY (-42.0f), 51.5f);
    EXPECT_FLOAT_EQ (strip.levelY (-200.0f), 69.0f) << "below the floor";
    EXPECT_FLOAT_EQ (strip.levelY (40.0f), 34.0f) << "above the ceiling";

    // The insets need 36 by 53 pixels, more than this strip has, so both sizes must stop at zero
    // instead of going negative.
    const SpectrumGeometry collapsed{ { 0.0f, 0.0f, 20.0f, 40.0f } };
    EXPECT_EQ (collapsed.plot().getWidth(), 0.0f);
    EXPECT_EQ (collapsed.plot().getHeight(), 0.0f);
    EXPECT_DOUBLE_EQ (collapsed.xFrequency (10.0f), 20.0) << "a plot without width maps everything to 20 Hz";
}

TEST (SpectrumGeometry, CrossoverHitsAndBandsUnderTheMouse)
{
    struct Hit
    {
        std::array<float, 3> lines;
        float x;
        int crossover;
    };
    // A line is hit at a distance of 15.5 but not at 16. When two lines are in reach the nearer
    // one wins, and a tie goes to the lower index: 110 lies 10 from both 100 and 120 and gives 0,
    // while 110.5 gives 1.
    for (const auto& c : { Hit{ { 100, 200, 300 }, 100.0f, 0 }, Hit{ { 100, 200, 300 }, 115.5f, 0 },
                           Hit{ { 100, 200, 300 }, 84.5f, 0 }, Hit{ { 100, 200, 300 }, 116.0f, -1 },
                           Hit{ { 100, 200, 300 }, 150.0f, -1 }, Hit{ { 100, 200, 300 }, 290.0f, 2 },
                           Hit{ { 100, 120, 300 }, 110.0f, 0 }, Hit{ { 100, 120, 300 }, 110.5f, 1 },
                           Hit{ { 100, 120, 130 }, 125.0f, 1 }, Hit{ { 100, 120, 130 }, 126.0f, 2 } })
        EXPECT_EQ (corvanile::crossoverAt (c.lines, c.x), c.crossover)
            << "x " << c.x << " lines " << c.lines[0] << " " << c.lines[1] << " " << c.lines[2];

    struct Band
    {
        double hz;
        int band;
    };
    const std::array<float, 3> cuts{ 220.0f, 1800.0f, 8000.0f };
    // A frequency exactly on a cut belongs to the band below it, so 220 Hz is band 0 and 221 Hz is
    // band 1.
    for (const auto& c : { Band{ 20.0, 0 }, Band{ 220.0, 0 }, Band{ 221.0, 1 }, Band{ 1800.0, 1 },
                           Band{ 1801.0, 2 }, Band{ 8000.0, 2 }, Band{ 8000.5, 3 }, Band{ 20000.0, 3 } })
        EXPECT_EQ (corvanile::bandAtFrequency (cuts, c.hz), c.band) << c.hz << " Hz";
}

TEST (SpectrumGeometry, TracedCurveFollowsTheLevelsAndItsAreaClosesAlongThePlotBottom)
{
    const SpectrumGeometry strip{ { 0.0f, 0.0f, 1112.0f, 88.0f } };
    std::array<float, SpectrumAnalysis::pointCount> levels;
    levels.fill (SpectrumAnalysis::floorDb);
    // A single point at the top of the level range sets the height of the curve, while the rest
    // lies along the plot's bottom edge.
    levels[80] = 6.0f;

    juce::Path curve, area;
    // This stray point would stretch the bounds far beyond the plot if traceSpectrum added to the
    // old path instead of clearing it.
    curve.lineTo (5000.0f, 5000.0f);
    corvanile::traceSpectrum (levels, strip, curve, area);

    EXPECT_EQ (curve.getBounds(), juce::Rectangle<float> (18.0f, 30.0f, 1076.0f, 35.0f))
        << "cleared first, from the plot's left to its right edge, up to the peak";
    EXPECT_EQ (area.getBounds(), curve.getBounds());
    const float peakX = strip.pointX (80);
    // The plot runs from y = 30 to y = 65, so y = 40 lies under the peak but above the curve where
    // the levels are at the floor.
    EXPECT_TRUE (area.contains (peakX, 40.0f));
    EXPECT_FALSE (area.contains (strip.pointX (20), 40.0f)) << "nothing above a point at the floor";
}
} // namespace
