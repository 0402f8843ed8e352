#include <gtest/gtest.h>

#include "crossover/CrossoverKernels.h"
#include "engine/OutputStage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

// The output stage alone, fed a chunk of made-up bands, targets and dry samples.
namespace
{
using corvanile::Chunk;
using corvanile::OutputStage;

constexpr double rate = 48000.0;

// The chunk for samples [start, start + Chunk::length) of block `block`: every sample's bands,
// targets and dry value depend only on its block and index, so pieces of any length see the same
// signal.
Chunk chunkAt (int block, int start)
{
    Chunk chunk;

    for (size_t i = 0; i < (size_t) Chunk::length; ++i)
    {
        // A small integer hash of the sample's block, index and slot, as a value in [-0.5, 0.5).
        auto value = [n = (uint32_t) (block * 100003 + start + (int) i)] (uint32_t slot)
        {
            uint32_t x = n * 0x9e3779b9u ^ (slot + 1) * 0x85ebca6bu;
            x ^= x >> 16;
            x *= 0x7feb352du;
            x ^= x >> 15;
            return (float) (x >> 8) / (float) (1u << 24) - 0.5f;
        };

        for (size_t c = 0; c < 2; ++c)
        {
            chunk.dry[c][i] = value ((uint32_t) (10 * c));

            for (size_t b = 0; b < 4; ++b)
            {
                chunk.bands[c][i].band[b] = value ((uint32_t) (10 * c + 1 + b));
                chunk.gainTarget[c][i][b] = value ((uint32_t) (10 * c + 5 + b)) > 0.0f ? 1.0f : 0.0f;
                chunk.shapeTarget[c][i][b] = chunk.gainTarget[c][i][b];
            }
        }
    }

    return chunk;
}

struct Run
{
    std::vector<float> left, right, third;
    corvanile::BandFloats peaks{};
    float makeupDb = 0.0f;
    bool clipped = false;
};

// Changes the chunk for samples [start, start + Chunk::length) of block `block`.
using ChunkChange = std::function<void (Chunk&, int block, int start)>;

// Renders `blocks` blocks of `blockLength` samples, each processed in pieces of at most `piece`
// samples, through `inputs` inputs into `outputs` (at most three) outputs.
Run render (const corvanile::BlockSettings& settings, int blockLength, int piece, int inputs, int blocks = 6,
            int outputs = 3, const ChunkChange& change = {})
{
    OutputStage stage;
    stage.prepare (rate, 1.0f, 1.0f);
    stage.reset();
    Run run;
    std::vector<float> left ((size_t) blockLength), right ((size_t) blockLength),
        third ((size_t) blockLength);
    for (int block = 0; block < blocks; ++block)
    {
        stage.beginBlock (settings);
        float* channels[3]{ left.data(), right.data(), third.data() };

        for (int start = 0; start < blockLength; start += piece)
        {
            const int length = std::min (piece, blockLength - start);
            auto chunk = chunkAt (block, start);

            if (change)
                change (chunk, block, start);

            stage.process (settings, chunk, channels, inputs, outputs, start, length);
        }

        run.left.insert (run.left.end(), left.begin(), left.end());
        run.right.insert (run.right.end(), right.begin(), right.end());
        run.third.insert (run.third.end(), third.begin(), third.end());
    }

    run.peaks = stage.blockPeaks();
    run.makeupDb = stage.makeupDb (settings.autoLevel);
    run.clipped = stage.blockClipped();
    return run;
}

TEST (OutputStage, PiecesOfAnyLengthGiveTheSameBits)
{
    corvanile::BlockSettings settings;
    settings.mix = 0.8f;
    settings.maximumMakeup = 4.0f;
    const auto whole = render (settings, 512, Chunk::length, 2);
    ASSERT_GT (whole.makeupDb, 0.1f) << "level compensation takes part";

    for (const int piece : { 1, 7, 33 })
    {
        SCOPED_TRACE (piece);
        const auto pieces = render (settings, 512, piece, 2);
        EXPECT_EQ (pieces.left, whole.left);
        EXPECT_EQ (pieces.right, whole.right);
        EXPECT_EQ (pieces.peaks, whole.peaks);
        EXPECT_EQ (pieces.makeupDb, whole.makeupDb);
    }
}

TEST (OutputStage, ChannelCountsGiveTheSameBitsPerChannelAndSilenceTheRest)
{
    // Both channels through the stereo form, and the left one alone through the general form: the
    // left output is the same but for level compensation, which averages over the channels.
    corvanile::BlockSettings settings;
    settings.autoLevel = false;
    settings.mix = 0.7f;
    settings.outputGain = 0.5f;

    const auto stereo = render (settings, Chunk::length, Chunk::length, 2);
    const auto mono = render (settings, Chunk::length, Chunk::length, 1);

    EXPECT_EQ (stereo.left, mono.left);
    EXPECT_NE (stereo.left, stereo.right);

    for (const auto* run : { &stereo, &mono })
        for (const float sample : run->third)
            ASSERT_EQ (sample, 0.0f) << "an output channel without an input is silent";

    for (const float sample : mono.right)
        ASSERT_EQ (sample, 0.0f);
}

TEST (OutputStage, MixZeroGivesTheDryTimesTheOutputGainAndBypassTheDry)
{
    corvanile::BlockSettings settings;
    settings.mix = 0.0f;
    settings.outputGain = 0.25f;

    OutputStage stage;
    stage.prepare (rate, 0.0f, 0.25f);
    stage.reset();
    const auto chunk = chunkAt (0, 0);
    std::vector<float> left ((size_t) Chunk::length), right ((size_t) Chunk::length);
    float* channels[2]{ left.data(), right.data() };

    stage.beginBlock (settings);
    stage.process (settings, chunk, channels, 2, 2, 0, Chunk::length);

    for (size_t i = 0; i < (size_t) Chunk::length; ++i)
        ASSERT_FLOAT_EQ (left[i], 0.25f * chunk.dry[0][i]) << i;

    // The first block after a reset starts at its bypass state: the dry signal, exactly.
    settings.bypassed = true;
    stage.reset();
    stage.beginBlock (settings);
    stage.process (settings, chunk, channels, 2, 2, 0, Chunk::length);

    for (size_t i = 0; i < (size_t) Chunk::length; ++i)
        ASSERT_EQ (right[i], chunk.dry[1][i]) << i;
}
// Forces the crossovers' instruction set, which the output stage follows, for one scope.
struct ForcedInstructions
{
    explicit ForcedInstructions (corvanile::simd::Variant variant)
    {
        corvanile::simd::setForcedVariant (variant);
    }
    ~ForcedInstructions() { corvanile::simd::setForcedVariant (corvanile::simd::Variant::automatic); }
};

std::array<uint32_t, 4> bitsOf (const corvanile::BandFloats& values)
{
    std::array<uint32_t, 4> bits;
    std::memcpy (bits.data(), values.data(), sizeof (bits));
    return bits;
}

// Now and then an infinite or NaN dry sample and a NaN band sample, at positions that fall on every
// lane of a run of four and on the odd tails.
bool infiniteDryAt (int n)
{
    return n % 97 == 13;
}
bool nanDryAt (int n)
{
    return n % 101 == 50;
}
bool nanBandAt (int n)
{
    return n % 89 == 7;
}

void addNonFiniteSamples (Chunk& chunk, int, int start)
{
    for (int i = 0; i < Chunk::length; ++i)
    {
        const int n = start + i;
        auto& dry = chunk.dry[(size_t) (n % 2)][(size_t) i];

        if (infiniteDryAt (n))
            dry = std::numeric_limits<float>::infinity();
        else if (nanDryAt (n))
            dry = std::numeric_limits<float>::quiet_NaN();

        if (nanBandAt (n))
            chunk.bands[(size_t) (n % 2)][(size_t) i].band[2] = std::numeric_limits<float>::quiet_NaN();
    }
}

TEST (OutputStage, BaselineAndAvx2FormsGiveTheSameBitsForEveryLayoutAndPiece)
{
    using corvanile::simd::Variant;

    if (!corvanile::simd::avx2Supported())
        GTEST_SKIP() << "this processor has no AVX2";

    corvanile::BlockSettings settings;
    settings.mix = 0.8f;
    settings.maximumMakeup = 4.0f;

    struct Layout
    {
        int inputs, outputs;
    };

    for (const auto layout : { Layout{ 2, 2 }, Layout{ 2, 3 }, Layout{ 1, 2 }, Layout{ 0, 2 } })
        for (const int piece : { 1, 6, 31, Chunk::length })
            for (const bool nonFinite : { false, true })
            {
                SCOPED_TRACE (testing::Message()
                              << layout.inputs << " in, " << layout.outputs << " out, pieces of " << piece
                              << (nonFinite ? ", non-finite samples" : ""));
                const ChunkChange change = nonFinite ? ChunkChange (addNonFiniteSamples) : ChunkChange();
                ::Run runs[2];

                for (const auto variant : { Variant::baseline, Variant::avx2 })
                {
                    ForcedInstructions forced (variant);
                    runs[variant == Variant::avx2 ? 1 : 0] =
                        render (settings, 512, piece, layout.inputs, 3, layout.outputs, change);
                }

                const auto& [baseline, avx2] = runs;
                EXPECT_EQ (avx2.left, baseline.left);
                EXPECT_EQ (avx2.right, baseline.right);
                EXPECT_EQ (bitsOf (avx2.peaks), bitsOf (baseline.peaks));
                EXPECT_EQ (avx2.makeupDb, baseline.makeupDb);
                EXPECT_EQ (avx2.clipped, baseline.clipped);
            }
}

TEST (OutputStage, NonFiniteSamplesBecomeSilenceAndLeaveTheirNeighboursAlone)
{
    corvanile::BlockSettings settings;
    settings.autoLevel = false;
    settings.mix = 0.5f;
    settings.outputGain = 0.5f;

    for (const int piece : { 5, Chunk::length })
    {
        SCOPED_TRACE (piece);
        const auto clean = render (settings, 256, piece, 2, 1, 2);
        const auto spoiled = render (settings, 256, piece, 2, 1, 2, addNonFiniteSamples);
        ASSERT_EQ (spoiled.left.size(), clean.left.size());

        for (size_t n = 0; n < clean.left.size(); ++n)
        {
            const auto& spoiledChannel = n % 2 == 0 ? spoiled.left : spoiled.right;
            const auto& cleanChannel = n % 2 == 0 ? clean.left : clean.right;
            const int index = (int) n;

            if (infiniteDryAt (index) || nanDryAt (index) || nanBandAt (index))
                ASSERT_EQ (spoiledChannel[n], 0.0f) << n;
            else
                ASSERT_EQ (spoiledChannel[n], cleanChannel[n]) << n;

            ASSERT_TRUE (std::isfinite (n % 2 == 0 ? spoiled.right[n] : spoiled.left[n])) << n;
        }
    }
}
} // namespace
