// Paint cost of one step grid and one envelope editor at their editor sizes, with everything they can
// show switched on (evolution markers, playhead, protect dots). Arg = zoom in percent.

#include "PluginProcessor.h"
#include "editor/Envelope.h"
#include "editor/Grid.h"
#include "editor/Layout.h"

#include <benchmark/benchmark.h>

namespace
{
// The shell around one component: band 0 selected, audio live.
struct LiveShell final : corvanile::EditorShell
{
    // Surfaces see band 0 selected and live audio; requests for repaints, overlays or another band
    // are ignored, so the shell adds no work to the measured paint.
    int selectedBand() const override { return 0; }
    void chooseBand (int) override {}
    void showOverlay (corvanile::Overlay) override {}
    void hideOverlay (corvanile::Overlay) override {}
    void repaintCanvasRegion (juce::Rectangle<float>) override {}
    bool audioLive() const override { return true; }
};

template <typename Surface>
void paintRepeatedly (benchmark::State& state, const corvanile::layout::Box& bounds)
{
    CorvanileProcessor processor;
    processor.session().set ("motion", 1.0f);
    processor.session().set ("evolve", 0.8f);
    corvanile::StatusRecord status;
    for (int step = 0; step < 32; ++step)
    {
        // Steps 0, 3, 6 and so on up to 30 are locked, 11 of the 32.
        processor.session().set (corvanile::bandIdentifier (0, "lock" + juce::String (step)),
                                 (float) (step % 3 == 0));
        // Runs through 0, 0.25, 0.5, 0.75 and 1, then starts over at step 5.
        status.evolvedVelocity[0][(size_t) step] = (float) (step % 5) / 4.0f;
    }
    status.currentStep[0] = 5;
    // The session holds all of this before the surface is built, so the first paint can already
    // show it.
    processor.session().publishStatus (status);

    LiveShell shell;
    Surface surface (processor.session(), shell, 0);
    surface.setBounds (bounds);

    // The surface keeps its unscaled bounds; image and transform both follow the scale. At 200
    // percent the image is twice as wide and high, and the transform makes the drawing fill it.
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) surface.getWidth() * scale),
                       juce::roundToInt ((float) surface.getHeight() * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // The image is not cleared between iterations, so each paint goes over the last one.
        surface.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void BM_GridPaint (benchmark::State& state)
{
    paintRepeatedly<corvanile::Grid> (state, corvanile::layout::row::grid);
}

void BM_EnvelopePaint (benchmark::State& state)
{
    paintRepeatedly<corvanile::Envelope> (state, corvanile::layout::row::envelope);
}
} // namespace

BENCHMARK (BM_GridPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EnvelopePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
