/*
 * Checks the gate scheduler against a slow, plain evaluation of the same settings. A GateCase is
 * turned into block settings, and compare() renders it through both, block by block and chunk by
 * chunk, counting the samples whose gain or shape targets differ in any bit. The scheduler's
 * position is carried from block to block and feeds both sides, so their clocks agree. Cases come
 * from three lists: named sounds, starts a hair from a branch point, and seeded random ones. Each
 * runs once for each instruction-set form.
 */
#include <gtest/gtest.h>

#include "crossover/CrossoverKernels.h"
#include "engine/GateScheduler.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// The scheduler's basic gates against the straightforward evaluation: every sample of every band
// located on its track on its own and its envelope evaluated, in both instruction-set forms. The
// targets must agree to the bit.
namespace
{
using namespace corvanile;

// The defaults describe a usable sound, so a case lists just what it changes. The name also
// becomes part of the test's name, so it has to be unique in its list and made of letters and
// digits.
struct GateCase
{
    std::string name;
    double sampleRate = 48000.0;
    float bpm = 120.0f;
    std::array<float, numBands> steps{ 14.0f, 20.0f, 16.0f, 12.0f };
    float stepMode = 0.0f; // 1: steps of a note value, `rate` picks it
    float rate = 2.0f;
    float numerator = 4.0f;
    double swing = 0.0;
    double stereo = 0.0; // steps
    float width = 0.65f;
    float attackMs = 4.0f;
    float releaseMs = 25.0f;
    float depth = 1.0f;
    int blockSize = 512;
    int latency = 1088;
    double seconds = 2.0;
    double startBeats = 0.0;   // input position of the first sample
    bool fullVelocity = false; // every step at 1
};

BlockSettings settingsFor (const GateCase& gateCase)
{
    BlockSettings settings;
    settings.swing = gateCase.swing;
    settings.stereo = gateCase.stereo;

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = settings.bands[(size_t) b];
        // Bands differ on purpose, so that a mix-up between them shows: phases of 0, 0.1, 0.2 and
        // 0.3 and gains of 0.5, 0.75, 1.0 and 1.25. Band 2 is made inaudible to cover that path.
        band.timing = makeBandTiming (gateCase.steps[(size_t) b], gateCase.numerator, 0.0f, gateCase.stepMode,
                                      gateCase.rate, 0.1f * (float) b, gateCase.bpm);
        band.source = b;
        band.width = gateCase.width;
        band.attackMs = gateCase.attackMs;
        band.releaseMs = gateCase.releaseMs;
        band.depth = gateCase.depth;
        band.gain = 0.5f + 0.25f * (float) b;
        band.audible = b != 2;

        // Full, quiet (the unweighted shape below 0.01) and silent steps.
        for (int j = 0; j < maxSteps; ++j)
            band.velocity[(size_t) j] = gateCase.fullVelocity ? 1.0f
                                        : j % 5 == 3          ? 0.004f
                                        : j % 7 == 6          ? 0.0f
                                                              : defaultVelocity (b, j);
    }

    // Comes last because it works from the fields filled in above. The reference later reads each
    // band's locator, shape and keepOpen, none of which is assigned in this function directly.
    deriveBandSettings (settings, gateCase.bpm);
    return settings;
}

// The unswung track q + i × advance, wrapped into the cycle, as the scheduler keeps it.
double wrapped (double start, double advance, int i, double steps)
{
    // Multiplying by i, instead of adding the advance i times, keeps rounding errors from piling
    // up. The start must not be negative, since nothing here wraps upwards. With 4 steps, a start
    // of 3.5 and an advance of 0.3, sample 2 gives 4.1 and wraps to 0.1.
    double q = start + i * advance;

    if (q >= steps)
    {
        q -= steps;

        // Still past the end after one subtraction means that more than a whole cycle went by, as
        // with very short cycles. The order matters to the last bit: the two sides have to round
        // alike.
        if (q >= steps)
            q = std::fmod (q, steps);
    }

    return q;
}

// Gains and shapes are indexed by channel, sample and band, the same layout as the chunk they are
// compared with. The track holds each band's unswung position in steps and carries over from one
// fill() to the next within a block.
struct ReferenceGates
{
    std::array<std::array<double, numBands>, 2> track{};
    std::array<double, numBands> advance{};
    std::array<std::array<BandFloats, Chunk::length>, 2> gain{}, shape{};
    std::array<int, numBands> lastStep{};

    void begin (const BlockSettings& settings, const BlockClock& clock, int latency)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = settings.bands[(size_t) b];
            // Steps per sample. At 120 BPM and 48 kHz a sample is 1/24000 beat, so a cycle of 4
            // beats with 16 steps advances 1/6000 step.
            advance[(size_t) b] = clock.beatsPerSample * band.locator.inverseCycle * band.timing.steps;

            // The track starts latency samples behind the input position: 1088 samples at 120 BPM
            // and 48 kHz are about 0.045 beat. At the start of a render this is negative, and
            // unswungAt() has to bring it into the cycle. The channel's phase is added before
            // that, so it wraps as well.
            for (int c = 0; c < 2; ++c)
                track[(size_t) c][(size_t) b] = band.locator.unswungAt (
                    (clock.beatPosition - latency * clock.beatsPerSample) * band.locator.inverseCycle +
                    channelPhase (settings, b, c));
        }
    }

    // Must be called with the same lengths as the scheduler, since the track is rounded once at
    // the end of each chunk and other lengths would round differently.
    void fill (const BlockSettings& settings, int length)
    {
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < numBands; ++b)
            {
                const auto& band = settings.bands[(size_t) b];
                const double steps = band.locator.steps;
                auto& start = track[(size_t) c][(size_t) b];

                for (int i = 0; i < length; ++i)
                {
                    const double q = wrapped (start, advance[(size_t) b], i, steps);
                    // A position within a billionth of the cycle from either end counts as its
                    // very start. With 4 steps that is 4e-9 step, so 3.999999997 is taken as 0 and
                    // lands in the first step, not at the end of the last.
                    const bool nearEdge = q < steps * 1e-9 || steps - q < steps * 1e-9;
                    const auto location = band.locator.fromUnswung (nearEdge ? 0.0 : q);
                    const float velocity = band.velocity[(size_t) location.index];
                    const float envelope = band.shape.at (location.fraction * band.timing.stepSeconds);
                    const float amount = velocity * envelope;
                    // Dividing the velocity out leaves the bare envelope. Below 0.01 the amount is
                    // multiplied by 100 instead, which meets the envelope at 0.01 and fades to
                    // nothing from there: a velocity of 0.004 gives 0.4 of the envelope, and 0
                    // gives silence.
                    const float unweighted = velocity >= 0.01f ? envelope : amount * 100.0f;
                    const float audibleGain = band.audible ? band.gain : 0.0f;
                    const float audibleWeight = band.audible ? 1.0f : 0.0f;
                    // The arithmetic and its order are part of the test, as the targets are
                    // compared bit for bit. A rearrangement that is equal on paper may round
                    // differently.
                    gain[(size_t) c][(size_t) i][(size_t) b] =
                        audibleGain * (band.depth * amount + band.keepOpen);
                    shape[(size_t) c][(size_t) i][(size_t) b] =
                        audibleWeight * (band.depth * std::min (1.0f, unweighted) + band.keepOpen);

                    // The current step follows the first channel, so a stereo offset does not move
                    // it. The last sample of the chunk has the final say.
                    if (c == 0)
                        lastStep[(size_t) b] = location.index;
                }

                // Moves on after the samples are done, since each of them is placed relative to
                // the chunk's first one.
                start = wrapped (start, advance[(size_t) b], length, steps);
            }
    }
};

// A sample is counted once per channel. The text keeps the first difference alone, because later
// ones usually follow from it.
struct Disagreement
{
    int samples = 0; // samples compared
    int differing = 0;
    std::string first;
};

// Renders the case's duration block by block in chunks through the scheduler and the reference.
Disagreement compare (const GateCase& gateCase)
{
    const auto settings = settingsFor (gateCase);
    GateScheduler gates;
    gates.prepare (gateCase.sampleRate);
    ReferenceGates reference;
    Chunk chunk;
    EngineStatus status;
    Disagreement result;
    // Without a stereo offset the scheduler is asked for a single gate channel, yet both channels
    // are compared below, so the one result has to appear in both.
    const int gateChannels = gateCase.stereo != 0.0 ? 2 : 1;
    // At least one sample, so a case of zero seconds still renders one block. Blocks are always
    // completed: 96000 samples in blocks of 512 make 188 blocks, or 96256 samples.
    const int totalSamples = std::max (1, (int) (gateCase.seconds * gateCase.sampleRate));
    double position = gateCase.startBeats;

    for (int blockStart = 0; blockStart < totalSamples; blockStart += gateCase.blockSize)
    {
        const auto clock = resolveBlockClock (position, gateCase.bpm, nullptr, gateCase.sampleRate);
        gates.beginBlock (settings, clock, gateCase.latency, gateChannels, 2);
        reference.begin (settings, clock, gateCase.latency);
        EvolvedVelocities evolved (settings);

        for (int start = 0; start < gateCase.blockSize; start += Chunk::length)
        {
            // The last chunk of a block may be shorter, down to one sample for blocks of 1.
            const int length = std::min (Chunk::length, gateCase.blockSize - start);
            gates.fillChunk (settings, clock, evolved, length, chunk, status);
            reference.fill (settings, length);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                {
                    ++result.samples;
                    const auto& expectedGain = reference.gain[(size_t) c][(size_t) i];
                    const auto& expectedShape = reference.shape[(size_t) c][(size_t) i];

                    // Comparing bytes covers the four bands at once and is stricter than ==: 0.0
                    // and -0.0 count as different.
                    if (std::memcmp (&chunk.gainTarget[(size_t) c][(size_t) i], &expectedGain,
                                     sizeof (BandFloats)) != 0 ||
                        std::memcmp (&chunk.shapeTarget[(size_t) c][(size_t) i], &expectedShape,
                                     sizeof (BandFloats)) != 0)
                    {
                        // The increment happens in the test itself, so the count goes up each time
                        // and the text is written just for the first difference.
                        if (result.differing++ == 0)
                            result.first = "sample " + std::to_string (blockStart + start + i) + " channel " +
                                           std::to_string (c);
                    }
                }

            if (status.currentStep != reference.lastStep && result.differing++ == 0)
                result.first =
                    "current step after sample " + std::to_string (blockStart + start + length - 1);
        }

        // Taken from the scheduler, so the next block starts where it says this one ended. The
        // reference gets the same clock and cannot drift away from it.
        position = gates.position();
    }

    return result;
}

// Whether the case's targets move at all, so that a case cannot pass by holding one value.
bool gatesMove (const GateCase& gateCase)
{
    const auto settings = settingsFor (gateCase);
    GateScheduler gates;
    gates.prepare (gateCase.sampleRate);
    Chunk chunk;
    EngineStatus status;
    const auto clock = resolveBlockClock (0.0, gateCase.bpm, nullptr, gateCase.sampleRate);
    gates.beginBlock (settings, clock, gateCase.latency, 1, 2);
    EvolvedVelocities evolved (settings);
    // Both starting values lie on the wrong side of what is expected, so the first sample replaces
    // them.
    float lowest = 2.0f, highest = -1.0f;

    // Covers one second of band 0 as a single long block. That band's gain is 0.5, so a gate that
    // opens and closes fully clears the 0.1 threshold easily.
    for (int done = 0; done < (int) gateCase.sampleRate; done += Chunk::length)
    {
        gates.fillChunk (settings, clock, evolved, Chunk::length, chunk, status);

        for (const auto& target : chunk.gainTarget[0])
        {
            lowest = std::min (lowest, target[0]);
            highest = std::max (highest, target[0]);
        }
    }

    return highest - lowest > 0.1f;
}

std::vector<GateCase> namedCases()
{
    std::vector<GateCase> cases;
    cases.push_back ({ "defaultSound" });

    // Swing works on pairs of steps, so odd counts of 7, 9 and 3 leave a last step without a
    // partner.
    auto swung = GateCase{ "swingWithOddStepCounts" };
    swung.swing = 0.6;
    swung.steps = { 7.0f, 9.0f, 16.0f, 3.0f };
    cases.push_back (swung);

    auto fullSwing = GateCase{ "fullSwingStereoOffset" };
    fullSwing.swing = 1.0;
    fullSwing.stereo = 0.5;
    cases.push_back (fullSwing);

    // 750 BPM at 48 kHz: a beat is 3840 samples, so quarter-note steps begin exactly on chunk
    // boundaries and the track arrives at each step edge a rounding error either side of it.
    auto onEdges = GateCase{ "stepEdgesOnChunkBoundaries" };
    onEdges.bpm = 750.0f;
    onEdges.stepMode = 1.0f;
    onEdges.rate = 0.0f;
    onEdges.steps = { 4.0f, 8.0f, 3.0f, 16.0f };
    onEdges.latency = 0;
    onEdges.blockSize = 256;
    onEdges.width = 1.0f;
    cases.push_back (onEdges);

    // Copied after onEdges is complete, so it keeps the tempo, step counts and block size and
    // differs in its swing alone.
    auto swungEdges = onEdges;
    swungEdges.name = "swungStepEdgesOnChunkBoundaries";
    swungEdges.swing = 0.5;
    cases.push_back (swungEdges);

    // The shortest gate at the fastest steps: attack and release scaled into a gate of a few
    // samples, several steps and a cycle wrap within one chunk.
    auto shortGate = GateCase{ "veryShortGatesAtFastSteps" };
    shortGate.bpm = 999.0f;
    shortGate.stepMode = 1.0f;
    shortGate.rate = 3.0f;
    shortGate.steps = { 1.0f, 2.0f, 3.0f, 5.0f };
    shortGate.width = 0.05f;
    shortGate.swing = 0.3;
    shortGate.blockSize = 100;
    cases.push_back (shortGate);

    // Blocks of 37 samples seldom fit the chunk length, and the long release of 200 ms overlaps
    // the steps that follow.
    auto halfDepth = GateCase{ "halfDepthOddBlocks" };
    halfDepth.depth = 0.5f;
    halfDepth.blockSize = 37;
    halfDepth.attackMs = 0.5f;
    halfDepth.releaseMs = 200.0f;
    halfDepth.sampleRate = 96000.0;
    cases.push_back (halfDepth);

    // Each sample is a block of its own here, so the track is set up anew every time: half a
    // second at 48 kHz makes 24000 blocks.
    auto singleSamples = GateCase{ "singleSampleBlocksSwung" };
    singleSamples.blockSize = 1;
    singleSamples.swing = 0.8;
    singleSamples.seconds = 0.5;
    cases.push_back (singleSamples);

    return cases;
}

// Blocks whose eleventh sample lies a hair either side of a point where the evaluation takes
// another branch: a step edge (with a gate as long as the step, so that both sides of it are
// heard), the end of a shorter gate, the swing's split of a pair and the end of the cycle. Band 0
// has four steps of a beat and no phase, so these points lie at whole and known beats.
std::vector<GateCase> hairlineCases()
{
    // The distances are in beats, which are steps here, and fall on both sides of the limits used
    // for rounding. For the end of a 4-step cycle that limit is 4e-9, so even 3e-9 early counts as
    // the start.
    constexpr double offsets[]{ -3e-9, -8e-10, -2e-10, -1e-12, 0.0, 1e-12, 2e-10, 8e-10, 3e-9 };
    constexpr int samplesBefore = 10;
    // A step lasts one beat. Half a gate from beat 1 ends at 1.5. With a swing of 0.5 the pair
    // from beat 2 to beat 4 splits at 3.25 instead of 3, while beat 2 itself, where the pair
    // begins, does not move.
    const struct
    {
        const char* name;
        double beats, swing;
        float width;
    } points[]{ { "stepEdge", 1.0, 0.0, 1.0f },
                { "swungStepEdge", 2.0, 0.5, 1.0f },
                { "gateEnd", 1.5, 0.0, 0.5f },
                { "swingSplit", 3.25, 0.5, 0.9f },
                { "cycleEnd", 4.0, 0.0, 1.0f } };
    std::vector<GateCase> cases;

    for (const auto& point : points)
        for (size_t n = 0; n < std::size (offsets); ++n)
        {
            GateCase gateCase;
            gateCase.name = std::string (point.name) + std::to_string (n);
            gateCase.stepMode = 1.0f;
            gateCase.rate = 0.0f;
            gateCase.steps = { 4.0f, 4.0f, 4.0f, 4.0f };
            gateCase.width = point.width;
            gateCase.attackMs = 0.5f;
            gateCase.swing = point.swing;
            gateCase.latency = 0;
            gateCase.blockSize = Chunk::length;
            // Zero seconds renders exactly one block, and that block is one chunk long.
            gateCase.seconds = 0.0;
            // Ten samples at 120 BPM and 48 kHz are 10/24000 beat, so the step edge case starts
            // near 0.99958 and its sample with index 10 falls on beat 1 plus the offset. This
            // relies on the latency of 0 set above.
            gateCase.startBeats =
                point.beats - samplesBefore * gateCase.bpm / 60.0 / gateCase.sampleRate + offsets[n];
            gateCase.fullVelocity = true;
            cases.push_back (gateCase);
        }

    return cases;
}

// Random sounds across the parameters' ranges, fixed by the seed.
std::vector<GateCase> randomCases()
{
    // All the cases draw from this one generator, so adding, removing or reordering a draw changes
    // every case after it.
    std::mt19937 generator (13);
    const auto uniform = [&generator] (double low, double high)
    { return std::uniform_real_distribution<double> (low, high) (generator); };
    const auto whole = [&generator] (int low, int high)
    { return std::uniform_int_distribution<int> (low, high) (generator); };
    constexpr double rates[]{ 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    constexpr int blocks[]{ 1, 16, 64, 100, 441, 512, 1024 };
    std::vector<GateCase> cases;

    for (int n = 0; n < 40; ++n)
    {
        GateCase gateCase;
        gateCase.name = "random" + std::to_string (n);
        gateCase.sampleRate = rates[whole (0, 4)];
        gateCase.bpm = (float) uniform (30.0, 999.0);

        for (auto& steps : gateCase.steps)
            steps = (float) whole (1, maxSteps);

        gateCase.stepMode = (float) whole (0, 1);
        gateCase.rate = (float) whole (0, 5);
        gateCase.numerator = (float) whole (1, 16);
        // About one case in three has no swing, and likewise no stereo offset, because an exact
        // zero would practically never come out of the continuous range. Zero stereo is what
        // selects the single gate channel in compare().
        gateCase.swing = whole (0, 2) == 0 ? 0.0 : uniform (0.0, 1.0);
        gateCase.stereo = whole (0, 2) == 0 ? 0.0 : uniform (-1.0, 1.0);
        gateCase.width = (float) uniform (0.05, 1.0);
        gateCase.attackMs = (float) uniform (0.5, 50.0);
        gateCase.releaseMs = (float) uniform (0.5, 200.0);
        gateCase.depth = (float) uniform (0.0, 1.0);
        gateCase.blockSize = blocks[whole (0, 6)];
        gateCase.latency = whole (0, 4096);
        gateCase.seconds = 0.5;
        cases.push_back (gateCase);
    }

    return cases;
}

// Holds nothing of its own; it ties the test body to the three lists of cases below.
class BasicGates : public testing::TestWithParam<GateCase>
{
};

TEST_P (BasicGates, TargetsMatchThePerSampleEvaluationInBothForms)
{
    namespace simd = corvanile::simd;

    for (const auto variant : { simd::Variant::baseline, simd::Variant::automatic })
    {
        // Forced before compare() builds its scheduler, so the whole render uses one form. The
        // setting outlasts the call, so it is put back to automatic before the checks, and later
        // tests are not left with the baseline.
        simd::setForcedVariant (variant);
        const auto result = compare (GetParam());
        simd::setForcedVariant (simd::Variant::automatic);
        // Guards against a case that renders nothing and would therefore agree without having been
        // compared.
        EXPECT_GT (result.samples, 0);
        EXPECT_EQ (result.differing, 0) << (variant == simd::Variant::baseline ? "baseline" : "processor's")
                                        << " form, first at " << result.first;
    }
}

INSTANTIATE_TEST_SUITE_P (NamedSounds, BasicGates, testing::ValuesIn (namedCases()),
                          [] (const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P (HairlineStarts, BasicGates, testing::ValuesIn (hairlineCases()),
                          [] (const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P (RandomSounds, BasicGates, testing::ValuesIn (randomCases()),
                          [] (const auto& info) { return info.param.name; });

// Agreement alone would also hold for targets that never move, so the named sounds must show a
// real swing in gain. The other two lists are not held to this: a hairline case is one chunk long,
// and a random depth can be close to zero.
TEST (BasicGatesCases, NamedSoundsOpenAndCloseTheirGates)
{
    for (const auto& gateCase : namedCases())
        EXPECT_TRUE (gatesMove (gateCase)) << gateCase.name;
}

} // namespace
