/*
 * Feeds mouse events and audio straight into the spectrum display, with a processor harness behind
 * it and a stub in place of the editor shell. Mouse tests turn a crossover's frequency into an x
 * position, press or drag there, and read the parameter, the dragged line and the selected band
 * back. Audio goes through the processor into its analyzer queue, which the display empties on
 * tick(), so sound must be rendered before the tick that is to show it. That queue is shared by
 * the displays built on one harness.
 */
#include <gtest/gtest.h>

#include "editor/Drawing.h"
#include "editor/Layout.h"
#include "editor/Palette.h"
#include "editor/Spectrum.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/StubShell.h"

#include <cmath>
#include <vector>

namespace
{
using corvanile::SpectrumAnalysis;
using Spectrum = corvanile::Spectrum;

// Position k here is the line number used throughout: crossover k separates band k from band k +
// 1.
const std::array<juce::String, 3> crossoverIds{ "cut1", "cut2", "cut3" };

// Every gesture and value change of the three crossover parameters, in order.
struct CrossoverLog : juce::AudioProcessorParameter::Listener
{
    explicit CrossoverLog (CorvanileProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        // Listeners are kept as plain pointers, so the destructor has to take this one off again;
        // the processor lives on after the log leaves its test's scope.
        for (const auto& id : crossoverIds)
            processor.session().tree().getParameter (id)->addListener (this);
    }

    ~CrossoverLog() override
    {
        for (const auto& id : crossoverIds)
            processor.session().tree().getParameter (id)->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { changed.add (idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        gestures.add ((starting ? "begin " : "end ") + idOf (index));
    }

    juce::String idOf (int index) const
    {
        // Callbacks carry just the index in the processor's parameter list. The cast has to
        // succeed, which it does for the three crossovers listened to, as they come from the
        // parameter tree.
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID;
    }

    CorvanileProcessor& processor;
    juce::StringArray gestures, changed;
};

struct SpectrumView : ::testing::Test
{
    float cut (int k) const
    {
        return harness.processor.session().tree().getRawParameterValue (crossoverIds[(size_t) k])->load();
    }

    void setCuts (float cut1, float cut2, float cut3)
    {
        harness.set ("cut1", cut1);
        harness.set ("cut2", cut2);
        harness.set ("cut3", cut3);
    }

    // Reads the parameter at the moment of the call, so the result moves with the line. A test
    // that needs the starting place must store it before dragging.
    float lineX (int k) const { return spectrum.frequencyX (cut (k)); }

    // The height is fixed at 50 because the tests vary x alone. The press position is set equal to
    // the current one, so an event carries no drag distance of its own and the display must work
    // from where the mouse is now.
    juce::MouseEvent mouseAt (float x, int clicks = 1, bool dragged = false)
    {
        const juce::Point<float> position (x, 50.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &spectrum, &spectrum, now, position, now, clicks, dragged);
    }

    // Full-scale sine in both channels through the processor's input, block by block.
    void playSine (double hz, int length)
    {
        juce::AudioBuffer<float> input (2, length);
        for (int n = 0; n < length; ++n)
        {
            // The divisor matches the harness's 48000 Hz. The phase starts at zero on each call,
            // so two calls in a row do not join into one continuous tone.
            const auto sample = (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / 48000.0);
            input.setSample (0, n, sample);
            input.setSample (1, n, sample);
        }
        harness.render (input);
    }

    // A spectrum as the editor builds one: on the session, draining the processor's analyzer queue.
    std::unique_ptr<Spectrum> makeSpectrum()
    {
        // The reader takes samples out of the processor's queue, so what one display reads is gone
        // for another. It captures this fixture, which therefore has to outlive the display.
        auto made =
            std::make_unique<Spectrum> (harness.processor.session(), shell,
                                        [this] (float* left, int maxSamples, float* right)
                                        { return harness.processor.readAnalyzer (left, maxSamples, right); });
        made->setBounds (corvanile::layout::spectrum);
        return made;
    }

    // The order of these members matters: makeSpectrum() runs while the fixture is being
    // constructed and uses both the harness and the shell, which must already exist, and on
    // destruction the display goes first.
    soravik::test::ProcessorHarness harness{ 48000.0, 512 };
    soravik::test::StubShell shell;
    std::unique_ptr<Spectrum> ownSpectrum = makeSpectrum();
    Spectrum& spectrum = *ownSpectrum;
};

TEST_F (SpectrumView, PressHitsTheNearestCrossoverWithinSixteenUnitsOrSelectsTheBandUnderTheMouse)
{
    struct Case
    {
        const char* what;
        std::array<float, 3> cuts;
        int line;
        float offset;
        int dragged;
        int band;
    };
    // cut1 798 Hz and cut2 1100 Hz lie 50 units apart on the 1112-unit strip.
    const Case cases[] = {
        { "10 left of cut2, 40 right of cut1", { 798, 1100, 8000 }, 1, -10.0f, 1, -1 },
        { "on cut1", { 220, 1800, 8000 }, 0, 0.0f, 0, -1 },
        { "15 right of cut3", { 220, 1800, 8000 }, 2, 15.0f, 2, -1 },
        { "20 left of cut1", { 220, 1800, 8000 }, 0, -20.0f, -1, 0 },
        { "20 right of cut1", { 220, 1800, 8000 }, 0, 20.0f, -1, 1 },
        { "20 right of cut2", { 220, 1800, 8000 }, 1, 20.0f, -1, 2 },
        { "20 right of cut3", { 220, 1800, 8000 }, 2, 20.0f, -1, 3 },
        { "17 left of cut2", { 220, 1800, 8000 }, 1, -17.0f, -1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setCuts (c.cuts[0], c.cuts[1], c.cuts[2]);
        // The starting band differs from the expected one, so a press that selects nothing is
        // noticed: band 3 starts from 0 and band 1 from 2. For a press that grabs a line, band 2
        // is chosen and must stay.
        const int before = c.band < 0 ? 2 : (c.band + 1) % 4;
        shell.chooseBand (before);

        spectrum.mouseDown (mouseAt (lineX (c.line) + c.offset));
        EXPECT_EQ (spectrum.draggedCrossover(), c.dragged);
        EXPECT_EQ (shell.selectedBand(), c.band < 0 ? before : c.band);
        spectrum.mouseUp (mouseAt (lineX (c.line) + c.offset));
        EXPECT_EQ (spectrum.draggedCrossover(), -1);
    }
}

TEST_F (SpectrumView, DragMovesOnlyTheGrabbedCrossoverAndSaturatesAtItsRangeInOneGesture)
{
    struct Case
    {
        int k;
        float lowest, highest;
    };
    // The three ranges do not overlap, so no drag can carry one line past another.
    for (const auto& c :
         { Case{ 0, 60.0f, 800.0f }, Case{ 1, 900.0f, 5000.0f }, Case{ 2, 5500.0f, 16000.0f } })
    {
        SCOPED_TRACE (crossoverIds[(size_t) c.k]);
        setCuts (220, 1800, 8000);
        const std::array<float, 3> before{ cut (0), cut (1), cut (2) };
        // Created after setCuts(), so that the setup's own changes stay out of the log.
        CrossoverLog log (harness.processor);

        const float start = lineX (c.k);
        spectrum.mouseDown (mouseAt (start));
        // The geometric mean, about 219 Hz for 60 to 800 and 2121 Hz for 900 to 5000. It lies
        // inside the range, so the drag there must follow the mouse without being limited.
        const double middle = std::sqrt ((double) c.lowest * c.highest);
        spectrum.mouseDrag (mouseAt (spectrum.frequencyX (middle), 1, true));
        EXPECT_NEAR (cut (c.k), middle, 1.0);
        // Both this position and 3000 lie far outside the strip, so the value has to stop at the
        // range's end exactly, not merely near it.
        spectrum.mouseDrag (mouseAt (-400.0f, 1, true));
        EXPECT_EQ (cut (c.k), c.lowest);
        spectrum.mouseDrag (mouseAt (3000.0f, 1, true));
        EXPECT_EQ (cut (c.k), c.highest);
        spectrum.mouseUp (mouseAt (3000.0f));

        for (int other = 0; other < 3; ++other)
            if (other != c.k)
                EXPECT_EQ (cut (other), before[(size_t) other]);
        EXPECT_EQ (log.gestures, juce::StringArray ("begin " + crossoverIds[(size_t) c.k],
                                                    "end " + crossoverIds[(size_t) c.k]));
        // One change for each of the three drags: middle, lowest, highest. The press on the line
        // and the release must add none.
        EXPECT_EQ (log.changed.size(), 3);
        EXPECT_EQ (log.changed.indexOf (crossoverIds[(size_t) ((c.k + 1) % 3)]), -1);

        // The mouse goes back to where the line began. If the release had not ended the drag, the
        // value would leave the top of its range.
        spectrum.mouseDrag (mouseAt (start, 1, true));
        EXPECT_EQ (cut (c.k), c.highest) << "a drag after the release moves nothing";
    }
}

TEST_F (SpectrumView, DoubleClickOnALineResetsItsCrossoverInOneGesture)
{
    const float defaults[] = { 220.0f, 1800.0f, 8000.0f };

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (crossoverIds[(size_t) k]);
        // All three values differ from the defaults, so a reset shows, and the new line positions
        // are the ones that get pressed.
        setCuts (700, 4200, 12000);
        CrossoverLog log (harness.processor);

        const float x = lineX (k);
        // The click count of 2 makes this press a reset. It opens and closes its own gesture at
        // once, so the drag and release that follow must find nothing to move or to close.
        spectrum.mouseDown (mouseAt (x, 2));
        EXPECT_EQ (cut (k), defaults[k]);
        EXPECT_EQ (spectrum.draggedCrossover(), -1);
        spectrum.mouseDrag (mouseAt (x + 200.0f, 2, true));
        spectrum.mouseUp (mouseAt (x + 200.0f, 2));

        EXPECT_EQ (cut (k), defaults[k]) << "the second press starts no drag";
        EXPECT_EQ (log.gestures, juce::StringArray ("begin " + crossoverIds[(size_t) k],
                                                    "end " + crossoverIds[(size_t) k]));
        EXPECT_EQ (log.changed, juce::StringArray (crossoverIds[(size_t) k]));
    }
}

TEST_F (SpectrumView, SelectedBandIsTintedStrongerThanTheOthers)
{
    // Near the plot's bottom the tint is strongest; the middle of each region is clear of labels,
    // grid lines and crossover boxes.
    const auto plot = spectrum.plot();
    const int y = (int) plot.getBottom() - 4;
    const auto regionMiddle = [&] (double lowHz, double highHz)
    { return (int) (0.5f * (spectrum.frequencyX (lowHz) + spectrum.frequencyX (highHz))); };
    // The limits are the default crossovers, so these points fall in band 2 and band 1 as long as
    // the harness keeps its starting sound.
    const int presenceX = regionMiddle (1800.0, 8000.0), bodyX = regionMiddle (220.0, 1800.0);

    const auto brightness = [&] (int band, int x)
    {
        // The selection must be set before the snapshot, which paints the display anew. Only the
        // one pixel is compared, so a change of tint elsewhere does not count.
        shell.chooseBand (band);
        return spectrum.createComponentSnapshot (spectrum.getLocalBounds())
            .getPixelAt (x, y)
            .getPerceivedBrightness();
    };

    // With band 0 chosen neither point is in the selected region, which gives the baseline.
    // Choosing band 2 must then lift its own point and leave the one in band 1 exactly as it was.
    const float presenceUnselected = brightness (0, presenceX), bodyUnselected = brightness (0, bodyX);
    const float presenceSelected = brightness (2, presenceX), bodyStill = brightness (2, bodyX);
    EXPECT_GT (presenceSelected, presenceUnselected + 0.03f);
    EXPECT_FLOAT_EQ (bodyStill, bodyUnselected);
    EXPECT_GT (brightness (1, bodyX), bodyUnselected + 0.03f);
}

TEST_F (SpectrumView, ShowsOnlyFreshInputAndLetsItFallThreeDecibelsPerTick)
{
    // Levels are spaced evenly in log frequency from 20 Hz up by a factor of 1000. 1000 Hz lies at
    // log 50 / log 1000, about 0.566 of the way along the points, and 3000 Hz at about 0.725.
    const auto point = [] (double hz)
    {
        return (size_t) std::lround (std::log (hz / 20.0) / std::log (1000.0) *
                                     (SpectrumAnalysis::pointCount - 1));
    };

    // A second editor opens while the queue is full of earlier input.
    playSine (1000.0, 8192);
    spectrum.tick();
    const float earlier = spectrum.analysis().levels()[point (1000.0)];
    EXPECT_NEAR (earlier, 0.0f, 1.0f);

    playSine (3000.0, 4096);
    const auto reopened = makeSpectrum();
    auto& fresh = *reopened;
    // The 3000 Hz tone was queued before this display was built, and its first tick has to discard
    // it.
    fresh.tick();
    EXPECT_FALSE (fresh.analysis().showsSignal())
        << "queued input from before the editor opened is never shown";

    playSine (1000.0, 2048);
    fresh.tick();
    const float peak = fresh.analysis().levels()[point (1000.0)];
    EXPECT_NEAR (peak, 0.0f, 1.0f);
    // Had the older tone been mixed into the analysis, this point would stand far above -60.
    EXPECT_LT (fresh.analysis().levels()[point (3000.0)], -60.0f);

    // No input arrives during these ticks, so the peak can do nothing but fall, to 9 below its
    // start after the third.
    for (int tick = 1; tick <= 3; ++tick)
    {
        fresh.tick();
        EXPECT_FLOAT_EQ (fresh.analysis().levels()[point (1000.0)], peak - 3.0f * (float) tick);
    }
}

TEST_F (SpectrumView, TickDrainsAndAnalysesWithoutTouchingTheHeap)
{
    playSine (1000.0, 4096);
    std::size_t allocations = 0;
    {
        // The count covers its own scope, so it is read before the scope ends and checked outside,
        // where the test library may allocate freely. The signal check shows that the ticks had
        // input to analyse.
        const soravik::test::ScopedAllocationCount count;
        spectrum.tick();
        spectrum.tick();
        allocations = count.allocations();
    }
    EXPECT_TRUE (spectrum.analysis().showsSignal());
    EXPECT_EQ (allocations, 0u);
}
} // namespace

TEST_F (SpectrumView, BandNamesAndCrossoverBoxesNeverCoverEachOther)
{
    // Besides the defaults these are all crossovers at their lowest, all at their highest, and the
    // tightest squeeze: cut1 at its top of 800 Hz against cut2 at its bottom of 900 Hz leaves band
    // 1 hardly any width for its name.
    const std::array<float, 3> settings[] = { { 220.0f, 1800.0f, 8000.0f },
                                              { 60.0f, 900.0f, 5500.0f },
                                              { 800.0f, 5000.0f, 16000.0f },
                                              { 800.0f, 900.0f, 5500.0f } };
    const auto plot = spectrum.plot();
    for (const auto& cuts : settings)
    {
        setCuts (cuts[0], cuts[1], cuts[2]);
        for (int b = 0; b < 4; ++b)
        {
            const auto name = spectrum.bandNameArea (b).toFloat();
            EXPECT_TRUE (plot.contains (name)) << corvanile::names[(size_t) b];
            // Room for 7 px of text at the smallest scale.
            EXPECT_GE (name.getHeight(), corvanile::minimumTextPixels / corvanile::zoomLevels[0]);
            for (int k = 0; k < 3; ++k)
                EXPECT_FALSE (name.intersects (spectrum.crossoverBox (k)))
                    << corvanile::names[(size_t) b] << " and crossover " << k << " at " << cuts[0] << ", "
                    << cuts[1] << ", " << cuts[2];
        }
    }
}
