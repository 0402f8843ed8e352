// Paint cost of one step grid and one envelope editor at their editor sizes, with everything they can
// show switched on (evolution markers, playhead, protect dots). Arg = zoom in percent.

#include "editor/Envelope.h"
#include "editor/Grid.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
template <typename Surface>
void paintRepeatedly (benchmark::State& state, const char* name)
{
    CorvanileProcessor processor;
    processor.set ("motion", 1.0f);
    processor.set ("evolve", 0.8f);
    for (int step = 0; step < 32; ++step)
    {
        processor.set (CorvanileProcessor::bandId (0, "lock" + juce::String (step)), (float) (step % 3 == 0));
        processor.evolvedVelocity[0][(size_t) step].store ((float) (step % 5) / 4.0f);
    }
    processor.currentStep[0].store (5);

    CorvanileEditor editor (processor);
    editor.audioActive = true;
    juce::Component* surface = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                surface = child;
            find (*child);
        }
    };
    find (editor);
    if (dynamic_cast<Surface*> (surface) == nullptr)
    {
        state.SkipWithError ("surface not found");
        return;
    }

    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) surface->getWidth() * scale),
                       juce::roundToInt ((float) surface->getHeight() * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        surface->paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void BM_GridPaint (benchmark::State& state)
{
    paintRepeatedly<CorvanileEditor::Grid> (state, "pattern_0");
}

void BM_EnvelopePaint (benchmark::State& state)
{
    paintRepeatedly<CorvanileEditor::Envelope> (state, "envelope_0");
}
} // namespace

BENCHMARK (BM_GridPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EnvelopePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
