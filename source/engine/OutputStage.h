#pragma once

#include "engine/EngineTypes.h"
#include "stage/Stage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace corvanile
{
// From the bands to the host's output: the band stage (smoothed band and shape gains, gated sum),
// level compensation, mix, output gain and the bypass crossfade, the band meters and the clip
// detector. Audio thread, except prepare.
class OutputStage
{
public:
    void prepare (double sampleRate, float mix, float outputGain) noexcept;
    void reset() noexcept;

    // Takes the block's mix, output and bypass targets (each ramps over 15 ms; the first block after
    // a reset starts at its bypass state) and clears the block's meters.
    void beginBlock (const BlockSettings& settings) noexcept;

    // Samples [start, start + length) of the output channels from the chunk. With a Stage chunk
    // (stereo input only), each gated band goes through its Stage voice before the sum.
    void process (const BlockSettings& settings, const Chunk& chunk, float* const* channels,
                  int inputChannels, int outputChannels, int start, int length,
                  const StageChunk* stage = nullptr) noexcept;

    const BandFloats& blockPeaks() const noexcept { return bandPeak; }
    bool blockClipped() const noexcept { return clipped; }
    float lastMix() const noexcept { return mixAtLastSample; }
    float makeupDb (bool autoLevel) const noexcept;

private:
    // wide: the stereo band stage may use 256-bit registers (in the AVX2 form only).
    template <int fixedChannels, bool wide = false>
    [[gnu::always_inline]] inline void run (const BlockSettings& settings, const Chunk& chunk,
                                            float* const* channels, int inputChannels, int outputChannels,
                                            int start, int length, const StageChunk* stage) noexcept;

    // The same steps compiled for AVX2 (without FMA, so every product still rounds on its own): the
    // three-operand forms of the same instructions save the register copies. x86-64 only, where the
    // crossovers run their AVX2 kernels.
    template <int fixedChannels>
    [[gnu::target ("avx2"), gnu::flatten]] void
    runWithAvx2 (const BlockSettings& settings, const Chunk& chunk, float* const* channels, int inputChannels,
                 int outputChannels, int start, int length, const StageChunk* stage) noexcept;

    // Replaces the chunk's wet sums by the sums of the bands placed on the Stage.
    void placeOnStage (const StageChunk& stage, const Chunk& chunk, int length) noexcept;

    // The recursions of the chunk in one loop: the band and shape gains, the energy averages and the
    // makeup follower; fills gated, wet and makeup.
    template <int channelCount, bool wide>
    [[gnu::always_inline]] inline void runBandsAndLevel (const BlockSettings& settings, const Chunk& chunk,
                                                         const BandFloats& weight, double inverseChannelCount,
                                                         int length) noexcept;

    // The whole runs of four samples of the stereo band stage and level compensation, both channels
    // in each 256-bit register; the same steps in the same order as the loop of runBandsAndLevel.
    // Returns the number of samples done.
    [[gnu::target ("avx2")]] int runStereoRunsWithAvx2 (const BlockSettings& settings, const Chunk& chunk,
                                                        const BandFloats& weight, double inverseChannelCount,
                                                        int length) noexcept;

    // The running band peaks over the chunk's meters contributions of `inputs` channels.
    [[gnu::always_inline]] inline void trackPeaks (const Chunk& chunk, int inputs, int length) noexcept;

    // The same peaks two samples to a 256-bit register, for the AVX2 form.
    [[gnu::target ("avx2")]] void trackPeaksWithAvx2 (const Chunk& chunk, int inputs, int length) noexcept;

    // The peaks one contribution after the other, the order that decides where NaNs are.
    void trackPeaksInOrder (const Chunk& chunk, int inputs, int length) noexcept;

    // Mix, output gain, bypass and the finite check of one channel; true if a sample reached the clip
    // threshold.
    [[gnu::always_inline]] inline bool writeChannel (const Chunk& chunk, int channel, float* destination,
                                                     int length) noexcept;

    // One chunk's intermediate values between the passes, per sample (and channel); the passes over
    // whole runs of samples read them four at a time.
    struct Passes
    {
        alignas (16) std::array<float, Chunk::length> mix{}, outputGain{}, bypassAmount{}, makeup{};
        alignas (16) std::array<float, Chunk::length> dryPart{}, wetPart{};
        alignas (16) std::array<double, Chunk::length> referenceInput{};
        alignas (16) std::array<std::array<float, Chunk::length>, 2> wet{};
        alignas (16) std::array<std::array<BandFloats, Chunk::length>, 2> gated{};
    };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother, outputSmoother, bypassSmoother;

    // Per channel, then band.
    std::array<BandFloats, 2> bandGainState{};
    std::array<BandFloats, 2> shapeGainState{};
    double referenceEnergy = 0.0;
    double shapedEnergy = 0.0;
    float makeupGain = 1.0f;
    bool firstBlock = true;

    float bandCoefficient = 0.0f;
    float makeupCoefficient = 0.0f;
    double energyCoefficient = 0.0;

    BandFloats bandPeak{};
    bool clipped = false;
    float mixAtLastSample = 0.0f;
    Passes passes;
};
} // namespace corvanile
