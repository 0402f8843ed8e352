#pragma once

#include <array>
#include <cstddef>

namespace corvanile
{
// Four bands of one input sample; they always sum to the input delayed by the splitter's latency.
struct BandSamples
{
    std::array<float, 4> band{};
};

// The low-latency crossover: three linear-phase 513-tap windowed-sinc low-passes ("cut1".."cut3"),
// bands formed as differences, so the bands sum to the input delayed by exactly 256 samples. A cutoff
// change glides the coefficients linearly over 15 ms. Audio thread, except prepare.
class Splitter
{
public:
    static constexpr int taps = 513;
    static constexpr int centre = 256;
    static constexpr int latency = centre;

    using Kernel = std::array<double, taps>;

    // Normalised low-pass design (unity gain at 0 Hz); cutoff limited to 1 Hz .. 0.45 fs.
    static Kernel designBand (double sampleRate, double cutoffHz);

    // Designs all three sets, clears the rings, no glide pending.
    void prepare (double sampleRate, const std::array<double, 3>& cutoffsHz);

    // Called once per block while this crossover is selected; redesigns only the sets that moved.
    void setCutoffs (const std::array<double, 3>& cutoffsHz) noexcept;

    // Zeroes both history rings and write positions; coefficients and glide stay.
    void clear() noexcept;

    BandSamples process (int channel, float input) noexcept;

    // The same split for numSamples consecutive samples of one channel: output[i] are the bands of
    // input[i]. Equal to the per-sample split up to double rounding; the two may be mixed freely.
    // Works through the block in pieces of up to blockLength samples.
    void process (int channel, const float* input, int numSamples, BandSamples* output) noexcept;

    static constexpr int blockLength = 64;

    double glideProgress (int channel) const noexcept { return progress[(size_t) channel]; }
    const std::array<double, 3>& cutoffs() const noexcept { return designedCutoffs; }

    // Coefficient currently used for tap k of crossover b on channel ch (tests).
    double coefficient (int crossover, int tap, int channel) const noexcept;

private:
    void processPiece (int channel, const float* input, int numSamples, BandSamples* output) noexcept;
    double advancedProgress (double t) const noexcept;

    std::array<Kernel, 3> current{};
    std::array<Kernel, 3> delta{};
    std::array<Kernel, 3> target{};
    // Each ring holds two copies of the last 513 samples so the convolution window is contiguous.
    std::array<std::array<float, 2 * taps>, 2> history{};
    std::array<int, 2> writePosition{};
    std::array<double, 2> progress{ 1.0, 1.0 };
    std::array<double, 3> designedCutoffs{};
    double sampleRate = 48000.0;
    double glideIncrement = 1.0 / (0.015 * 48000.0);
    // Per set: the running glide has a non-zero delta, so its taps need interpolating.
    std::array<bool, 3> moving{};

    // Block form working memory, reused by both channels in turn (audio thread only): the last 512
    // inputs followed by the piece, in double; each output's glide progress; the three low-passes.
    struct BlockScratch
    {
        alignas (32) std::array<double, taps - 1 + blockLength> window{};
        alignas (32) std::array<double, blockLength> progress{};
        alignas (32) std::array<std::array<double, blockLength>, 3> lowpass{};
    };

    BlockScratch scratch;
};
} // namespace corvanile
