// The input spectrum's costs on the message thread: one editor tick's work (drain the analyzer
// queue, window and transform a completed frame, update the display levels, trace the curve), and
// one paint of the strip with its static layer cached.

#include "analyzer/AnalyzerFeed.h"
#include "analyzer/SpectrumAnalysis.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Queues `count` samples of noise as the audio thread does, in 512-sample blocks.
void queueInput (corvanile::AnalyzerFeed& feed, const std::vector<float>& noise, int count)
{
    for (int start = 0; start < count; start += 512)
    {
        const int length = std::min (512, count - start);
        feed.beginBlock (length);
        for (int n = 0; n < length; ++n)
            feed.push (n, noise[(size_t) (start + n)], noise[(size_t) (start + n + 1)]);
        feed.endBlock();
    }
}

// Arg: samples queued per tick. 1600 is 48 kHz at the editor's 30 Hz (a frame completes on about
// four ticks in five), 2048 completes a frame on every tick, 8192 is the most one tick drains.
void BM_SpectrumTick (benchmark::State& state)
{
    const int perTick = (int) state.range (0);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> noise ((size_t) corvanile::AnalyzerFeed::capacity + 1);
    for (auto& sample : noise)
        sample = uniform (random);

    corvanile::AnalyzerFeed feed;
    auto analysis = std::make_unique<corvanile::SpectrumAnalysis>();
    const corvanile::SpectrumGeometry geometry{ { 0.0f, 0.0f, 1112.0f, 88.0f } };
    juce::Path curve, area;
    traceSpectrum (analysis->levels(), geometry, curve, area);

    for (auto _ : state)
    {
        state.PauseTiming();
        queueInput (feed, noise, perTick);
        state.ResumeTiming();

        analysis->tick ([&feed] (float* left, int maxSamples, float* right)
                        { return feed.read (left, maxSamples, right); },
                        sampleRate);
        traceSpectrum (analysis->levels(), geometry, curve, area);
        benchmark::DoNotOptimize (area);
    }
}

// One paint of the strip at 100 % after noise has filled the curve. Arg 0: the static layer is
// cached; arg 1: "cut1" moves before every paint, as while it is dragged, so the layer is redrawn.
void BM_SpectrumPaint (benchmark::State& state)
{
    const bool dragging = state.range (0) != 0;
    CorvanileProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
    CorvanileEditor editor (processor);

    juce::Component* spectrum = nullptr;
    for (auto* child : editor.getChildren())
        for (auto* grandChild : child->getChildren())
            if (grandChild->getName() == "spectrum")
                spectrum = grandChild;
    if (spectrum == nullptr)
    {
        state.SkipWithError ("no spectrum component");
        return;
    }

    juce::Random random (9);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int round = 0; round < 4; ++round)
    {
        for (int n = 0; n < 512; ++n)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, n, random.nextFloat() - 0.5f);
        processor.processBlock (block, midi);
    }
    editor.tick();

    juce::Image image (juce::Image::ARGB, spectrum->getWidth(), spectrum->getHeight(), true);
    int frame = 0;
    for (auto _ : state)
    {
        if (dragging)
            processor.session().set ("cut1", 200.0f + (float) (++frame % 100));
        juce::Graphics g (image);
        spectrum->paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (BM_SpectrumTick)
    ->Arg (1600)
    ->Arg (2048)
    ->Arg (8192)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_SpectrumPaint)
    ->ArgName ("dragging")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
