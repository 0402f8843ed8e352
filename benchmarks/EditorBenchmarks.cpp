// Editor drawing costs on one core: a full paint of the face and every child into an image (what a
// host's first frame or a zoom change asks), with the audio running so the live layers draw.
// Arguments are the interface scale in percent.

#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// A processor that has played a second of a chord, so meters, steps and status lines are live.
std::unique_ptr<CorvanileProcessor> playingProcessor()
{
    auto processor = std::make_unique<CorvanileProcessor>();
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < (int) (rate / block); ++b)
    {
        for (int i = 0; i < block; ++i, phase += 1.0 / rate)
        {
            const auto s = (float) (0.2 * (std::sin (juce::MathConstants<double>::twoPi * 220.0 * phase) +
                                           std::sin (juce::MathConstants<double>::twoPi * 1318.5 * phase) +
                                           std::sin (juce::MathConstants<double>::twoPi * 7040.0 * phase)));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        processor->processBlock (buffer, midi);
    }
    return processor;
}

// The whole editor at one scale, drawn into an image once per iteration. The face's static layer is
// cached per scale, as it is in use, so this is the cost of every full repaint after the first.
void BM_EditorPaint (benchmark::State& state)
{
    auto processor = playingProcessor();
    CorvanileEditor editor (*processor);
    editor.applyZoom ((float) state.range (0) / 100.0f);
    editor.tick();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (BM_EditorPaint)->Arg (75)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);

// The first paint after a zoom change, which builds the face's static layer again: each iteration
// switches between two neighbouring scales (arguments: both in percent) and paints.
void BM_EditorPaintAfterZoom (benchmark::State& state)
{
    auto processor = playingProcessor();
    CorvanileEditor editor (*processor);
    const float scales[]{ (float) state.range (0) / 100.0f, (float) state.range (1) / 100.0f };
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1160 * scales[0]),
                       juce::roundToInt (936 * scales[0]), true);
    int which = 0;
    for (auto _ : state)
    {
        which = 1 - which;
        editor.applyZoom (scales[which]);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (BM_EditorPaintAfterZoom)->Args ({ 100, 90 })->Args ({ 200, 175 })->Unit (benchmark::kMillisecond);
} // namespace
