#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "render/Signals.h"

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

// Every factory preset through both crossovers at several block sizes and rates, rendered as
// soravik-render renders a built-in noise without a host, must give exactly the output recorded in
// the reference table (hashes of the interleaved float output).
namespace
{
constexpr double renderSeconds = 0.5;
constexpr int presetCount = 24;
constexpr int blockSizes[]{ 1, 64, 512, 4096 };
constexpr double sampleRates[]{ 44100.0, 48000.0, 96000.0 };
constexpr const char* crossovers[]{ "precision", "legacy" };

using CaseKey = std::tuple<int, std::string, int, int>; // preset, crossover, block, rate

struct Fnv1a
{
    juce::uint64 value = 0xcbf29ce484222325ull;

    void add (float sample) noexcept
    {
        unsigned char bytes[sizeof (float)];
        std::memcpy (bytes, &sample, sizeof (float));

        for (const auto byte : bytes)
            value = (value ^ byte) * 0x100000001b3ull;
    }
};

std::map<CaseKey, juce::uint64> loadReferences()
{
    const auto text = juce::File (SORAVIK_FIXTURES_DIR "/renders/reference-hashes.tsv").loadFileAsString();
    std::map<CaseKey, juce::uint64> references;
    std::istringstream lines (text.toStdString());
    std::string line;

    while (std::getline (lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        int preset = 0, block = 0, rate = 0;
        std::string crossover, hash;
        fields >> preset >> crossover >> block >> rate >> hash;
        references[{ preset, crossover, block, rate }] = std::stoull (hash, nullptr, 16);
    }

    return references;
}

juce::uint64 renderHash (int preset, const std::string& crossover, int blockSize, double rate)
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
    Fnv1a hash;

    for (juce::int64 done = 0; done < total; done += blockSize)
    {
        const auto length = (int) std::min<juce::int64> (blockSize, total - done);
        render::generate (noise, rate, done, block, length);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, length);
        processor->processBlock (view, midi);

        for (int i = 0; i < length; ++i)
        {
            hash.add (view.getSample (0, i));
            hash.add (view.getSample (1, i));
        }
    }

    processor->releaseResources();
    return hash.value;
}

class ReferenceRender : public testing::TestWithParam<int>
{
};

TEST_P (ReferenceRender, EveryCrossoverBlockSizeAndRateMatchesTheReference)
{
    static const auto references = loadReferences();
    const int preset = GetParam();

    for (const std::string crossover : crossovers)
        for (const int blockSize : blockSizes)
            for (const double rate : sampleRates)
            {
                const CaseKey key{ preset, crossover, blockSize, (int) rate };
                const auto reference = references.find (key);
                ASSERT_NE (reference, references.end())
                    << "no reference for " << crossover << " " << blockSize << " " << rate;
                EXPECT_EQ (renderHash (preset, crossover, blockSize, rate), reference->second)
                    << "preset " << preset << ", " << crossover << ", block " << blockSize << ", " << rate
                    << " Hz";
            }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, ReferenceRender, testing::Range (0, presetCount));
} // namespace
