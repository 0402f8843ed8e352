/*
 * Loads stored excerpts into maps keyed by preset and rate, renders half a second of noise through
 * a new processor for each combination, and compares the samples at the excerpts' positions. One
 * test instance covers one preset, with both crossovers, four block sizes and three rates, which
 * makes 24 renders. The same excerpts serve all block sizes, so the rendered noise must not depend
 * on how it is cut into blocks.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "render/Signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

// Every factory preset through both crossovers at several block sizes and rates, rendered as
// soravik-render renders a built-in noise without a host, must stay within -120 dBFS of stored
// excerpts of the reference renders. The references were rendered before the crossovers' faster
// forms (partitioned transforms), which round differently, so bit identity no longer holds; the
// excerpts keep the sound itself pinned.
namespace
{
// Excerpts must end within this span: at 48 kHz it gives 24000 frames, or 48000 interleaved
// values.
constexpr double renderSeconds = 0.5;
constexpr int presetCount = 24;
constexpr int blockSizes[]{ 1, 64, 512, 4096 };
constexpr double sampleRates[]{ 44100.0, 48000.0, 96000.0 };
constexpr float excerptTolerance = 1.0e-6f; // -120 dBFS

// A run of consecutive stereo frames, left before right, so value i belongs to frame first + i /
// 2.
struct Excerpt
{
    int first = 0; // stereo frame
    std::vector<float> interleaved;
};

using ExcerptKey = std::pair<int, int>; // preset, rate

// Each data line holds preset, rate, first frame and then the samples, separated by white space. A
// file that cannot be read gives an empty map, which the test reports as having no excerpts.
std::map<ExcerptKey, std::vector<Excerpt>> loadExcerpts (const char* fileName)
{
    const auto text =
        juce::File (SORAVIK_FIXTURES_DIR "/renders/").getChildFile (fileName).loadFileAsString();
    std::map<ExcerptKey, std::vector<Excerpt>> excerpts;
    std::istringstream lines (text.toStdString());
    std::string line;

    while (std::getline (lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        int preset = 0, rate = 0;
        Excerpt excerpt;
        fields >> preset >> rate >> excerpt.first;

        // Reads until the line ends or a field does not parse as a number.
        for (float value = 0.0f; fields >> value;)
            excerpt.interleaved.push_back (value);

        // Lines with the same preset and rate add up in file order; the test expects two for each
        // pair.
        excerpts[{ preset, rate }].push_back (std::move (excerpt));
    }

    return excerpts;
}

// Returns the output as interleaved stereo. Any crossover name other than "precision" selects
// revision 1. The preset and revision are set before prepareToPlay, so preparation already sees
// them.
std::vector<float> render (int preset, const std::string& crossover, int blockSize, double rate)
{
    auto processor = std::make_unique<CorvanileProcessor>();
    processor->setNonRealtime (true);
    processor->session().loadFactoryPreset (preset);
    processor->session().setProcessingRevision (crossover == "precision" ? 2 : 1);
    processor->setPlayConfigDetails (2, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    const auto total = (juce::int64) std::llround (renderSeconds * rate);
    const render::BuiltInSignal noise{ render::BuiltInKind::noise, 0.0 };
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> interleaved;
    interleaved.reserve ((size_t) (2 * total));

    for (juce::int64 done = 0; done < total; done += blockSize)
    {
        // The last block may be short: at 44.1 kHz, 22050 frames in blocks of 4096 leave 1570.
        const auto length = (int) std::min<juce::int64> (blockSize, total - done);
        // Passing the absolute position lets the noise continue across blocks instead of starting
        // again in each one.
        render::generate (noise, rate, done, block, length);
        // The view shares the block's memory and only limits its length, so the processor works in
        // place on exactly the frames generated.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, length);
        processor->processBlock (view, midi);

        for (int i = 0; i < length; ++i)
        {
            interleaved.push_back (view.getSample (0, i));
            interleaved.push_back (view.getSample (1, i));
        }
    }

    processor->releaseResources();
    return interleaved;
}

class ReferenceRender : public testing::TestWithParam<int>
{
};

TEST_P (ReferenceRender, EveryCrossoverBlockSizeAndRateStaysWithinMinus120DbfsOfTheStoredExcerpts)
{
    // Being static, the tables are parsed once per process and shared by the presets that run in
    // it.
    static const std::map<std::string, std::map<ExcerptKey, std::vector<Excerpt>>> excerptsOf{
        { "precision", loadExcerpts ("precision-excerpts.tsv") },
        { "legacy", loadExcerpts ("legacy-excerpts.tsv") }
    };
    const int preset = GetParam();

    for (const auto& [crossover, excerpts] : excerptsOf)
    {
        SCOPED_TRACE (crossover);
        float largest = 0.0f;

        for (const int blockSize : blockSizes)
            for (const double rate : sampleRates)
            {
                const auto stored = excerpts.find ({ preset, (int) rate });
                ASSERT_NE (stored, excerpts.end()) << "no excerpts for " << rate;
                ASSERT_EQ (stored->second.size(), 2u);
                const auto output = render (preset, crossover, blockSize, rate);

                for (const auto& excerpt : stored->second)
                {
                    // An empty excerpt would pass without comparing anything, and one reaching
                    // past the render would read out of bounds.
                    ASSERT_FALSE (excerpt.interleaved.empty());
                    ASSERT_LE ((size_t) (2 * excerpt.first) + excerpt.interleaved.size(), output.size());

                    for (size_t i = 0; i < excerpt.interleaved.size(); ++i)
                    {
                        // The frame number is doubled because the output is interleaved: frame 100
                        // starts at index 200. A NaN in the output fails too, as no comparison
                        // with NaN is true.
                        const float difference =
                            std::abs (output[(size_t) (2 * excerpt.first) + i] - excerpt.interleaved[i]);
                        largest = std::max (largest, difference);
                        ASSERT_LE (difference, excerptTolerance)
                            << "block " << blockSize << ", " << rate << " Hz, frame "
                            << excerpt.first + (int) i / 2;
                    }
                }
            }

        // Reached only when all comparisons for this crossover passed, since a failed ASSERT
        // returns from the test. Twelve decimals keep differences far below 1e-6 visible.
        RecordProperty (crossover + "LargestDifference", juce::String (largest, 12).toStdString());
    }
}

// The end of the range is exclusive, so presets 0 to 23 run.
INSTANTIATE_TEST_SUITE_P (FactoryPresets, ReferenceRender, testing::Range (0, presetCount));
} // namespace
