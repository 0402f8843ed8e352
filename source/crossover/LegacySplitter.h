#pragma once

#include "CrossoverKernels.h"
#include "FftPlanner.h"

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
//
// Each low-pass runs in two parts with no added latency: taps 0..63 written out in double on the
// newest 64 samples, and taps 64..512 as a uniformly partitioned FFT convolution (overlap-save,
// eight partitions of 64) computed once per 64-sample block of each channel from the blocks before
// it. A glide is exact per sample in both parts: tap k of set b is current + t × delta, so each part
// is the convolution with current plus t times the convolution with delta.
class Splitter
{
public:
    static constexpr int taps = 513;
    static constexpr int centre = 256;
    static constexpr int latency = centre;

    using Kernel = std::array<double, taps>;

    // Normalised low-pass design (unity gain at 0 Hz); cutoff limited to 1 Hz .. 0.45 fs.
    static Kernel designBand (double sampleRate, double cutoffHz);

    // Designs all three sets, clears the rings, no glide pending. Plans the transforms.
    void prepare (double sampleRate, const std::array<double, 3>& cutoffsHz);

    // Called once per block while this crossover is selected; redesigns only the sets that moved.
    void setCutoffs (const std::array<double, 3>& cutoffsHz) noexcept;

    // Zeroes both channels' input history, write positions and running partial sums; coefficients
    // and glide stay.
    void clear() noexcept;

    BandSamples process (int channel, float input) noexcept;

    // The same split for numSamples consecutive samples of one channel: output[i] are the bands of
    // input[i]. Equal to the per-sample split up to double rounding; the two may be mixed freely.
    // When delayed is given, delayed[i] receives input[i] delayed by the latency (band 3's through
    // path), so a caller needs no delay line of its own.
    void process (int channel, const float* input, int numSamples, BandSamples* output,
                  float* delayed = nullptr) noexcept;

    static constexpr int blockLength = 64;
    static constexpr int fftSize = 2 * blockLength;
    static constexpr int spectrumFloats = fftSize + 2;
    static constexpr int partitions = (taps - simd::directTaps + blockLength - 1) / blockLength;

    double glideProgress (int channel) const noexcept { return progress[(size_t) channel]; }
    const std::array<double, 3>& cutoffs() const noexcept { return designedCutoffs; }

    // Coefficient currently used for tap k of crossover b on channel ch (tests).
    double coefficient (int crossover, int tap, int channel) const noexcept;

private:
    // Spectra of the FFT part of the sets: the targets, the glide's start and its delta.
    enum Kind
    {
        targetKind,
        currentKind,
        deltaKind,
        kinds
    };

    using DirectTaps = std::array<float, simd::directTaps>;
    using PartitionSpectra = std::array<float, partitions * spectrumFloats>;
    using ExactSpectra = std::array<double, partitions * spectrumFloats>;

    struct Channel
    {
        // The previous block and the block being collected: the overlap-save window of the next
        // transform and the input of the written-out taps.
        alignas (64) std::array<float, fftSize> window{};
        std::array<float, partitions * spectrumFloats> history{}; // one window spectrum per slot
        int newestSlot = 0;
        int position = 0; // samples of the current block collected
        // The FFT part of the current block per set: with the glide's start (or the targets), and with
        // the deltas while the block began inside a glide.
        std::array<std::array<float, blockLength>, 3> fromCoefficients{}, fromDeltas{};
        bool blockGlides = false;
        bool blockStale = true; // the FFT part must be formed before the block's next output
        std::array<float, 512> delayRing{};
        int delayWrite = 0;
    };

    void processPiece (int channel, const float* input, int numSamples, BandSamples* output,
                       float* delayed) noexcept;
    void formBlock (Channel& channel, double blockProgress) noexcept;
    void endBlock (Channel& channel) noexcept;
    void transformSet (int set) noexcept;
    void publishSpectra (int kind, int set) noexcept;
    void publishDirectTaps (int set) noexcept;
    double advancedProgress (double t) const noexcept;

    std::array<Kernel, 3> current{};
    std::array<Kernel, 3> delta{};
    std::array<Kernel, 3> target{};
    std::array<double, 2> progress{ 1.0, 1.0 };
    std::array<double, 3> designedCutoffs{};
    double sampleRate = 48000.0;
    double glideIncrement = 1.0 / (0.015 * 48000.0);
    // Per set: the running glide has a non-zero delta, so its taps need interpolating.
    std::array<bool, 3> moving{};

    // The partition spectra in double, updated with the coefficients (current + t × delta, target −
    // current) so that rounding never accumulates over glides, and the float copies the products use.
    std::array<std::array<ExactSpectra, 3>, kinds> exactSpectra{};
    std::array<std::array<PartitionSpectra, 3>, kinds> spectra{};
    // Taps 0..63 of every set in single precision, for the written-out part.
    std::array<std::array<DirectTaps, 3>, kinds> directTaps{};

    RealFft fft;
    std::array<Channel, 2> channels;

    // Working memory of the audio thread, reused by both channels in turn: the transform's buffers,
    // each output's glide progress and the three low-passes.
    struct Scratch
    {
        alignas (64) std::array<float, spectrumFloats + 14> spectrum{};
        alignas (64) std::array<float, fftSize> samples{};
        alignas (64) std::array<std::array<float, spectrumFloats + 14>, 3> sums{};
        alignas (32) std::array<float, blockLength> progress{};
        alignas (32) std::array<std::array<float, blockLength>, 3> lowpass{};
    };

    Scratch scratch;
};
} // namespace corvanile
