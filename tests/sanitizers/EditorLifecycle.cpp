// Opens and closes the editor again and again while another thread renders audio as a host's audio
// thread does: every scale, every overlay, timer ticks and full paints in between. Built in the
// AddressSanitizer and ThreadSanitizer trees; a leak, a use after free or a data race in the
// product's code is reported by the sanitizer and fails the run.
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
constexpr int editorCycles = 12;
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

void renderUntil (CorvanileProcessor& processor, const std::atomic<bool>& stop, std::atomic<int>& blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double time = 0.0;
    while (!stop.load())
    {
        for (int i = 0; i < blockSize; ++i, time += 1.0 / sampleRate)
        {
            const auto s = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * time) +
                                    0.1 * std::sin (juce::MathConstants<double>::twoPi * 3520.0 * time));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, -s);
        }
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
        ++blocks;
        std::this_thread::yield();
    }
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    int cycles = 0;
    int blocksSeen = 0;
    {
        CorvanileProcessor processor;
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        std::thread audio ([&] { renderUntil (processor, stop, blocks); });

        const char* overlays[]{ "browser", "guide", "about", "conversation", "relation:1", "relation:3" };
        const float scales[]{ 0.75f, 1.0f, 1.5f, 2.0f };
        for (; cycles < editorCycles; ++cycles)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            auto& corvanileEditor = dynamic_cast<CorvanileEditor&> (*editor);
            corvanileEditor.applyZoom (scales[cycles % 4]);
            corvanileEditor.openForSnapshot (overlays[cycles % 6]);
            for (int tick = 0; tick < 6; ++tick)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                corvanileEditor.tick();
            }
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }

        stop = true;
        audio.join();
        blocksSeen = blocks.load();
    }
    std::printf ("editor lifecycle: %d editors opened and closed over %d rendered blocks\n", cycles,
                 blocksSeen);
    return blocksSeen > 0 ? 0 : 1;
}
