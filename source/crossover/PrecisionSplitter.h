#pragma once

#include "CrossoverKernels.h"
#include "FftPlanner.h"
#include "LegacySplitter.h"

#include <array>
#include <memory>
#include <vector>

namespace corvanile
{
// The long linear-phase crossover (about 42.7 ms filters at any rate), run as a uniformly partitioned
// FFT convolution from a process-wide bank of precomputed kernel spectra. Audio thread, except
// prepare and prepareBank.
class PrecisionSplitter
{
public:
    struct Bank
    {
        int blockSize = 0;
        int fftSize = 0;
        int fftOrder = 0;
        int taps = 0;
        int partitions = 0;
        std::array<std::vector<float>, 3> grid;
        // spectra[j][g]: partitions × (fftSize + 2) floats for grid point g of crossover j.
        std::array<std::vector<std::vector<float>>, 3> spectra;

        int latency() const noexcept { return taps / 2 + blockSize; }
        size_t bytes() const noexcept;
    };

    struct Channel
    {
        int position = 0;
        int historySlot = 0;
        // fftSize: the block being collected, then blockSize zeros that are never written, so the
        // forward transform reads its zero-padded input straight from here.
        FftAlignedFloats inputBlock;
        FftAlignedFloats spectrumHistory;          // partitions × (fftSize + 2): one input spectrum per slot
        FftAlignedFloats work;                     // fftSize + 2: the newest input spectrum, then each
                                                   // crossover's inverse transform in turn
        FftAlignedFloats accumulator;              // 3 × sumStride: per crossover the sum of products, which
                                                   // its inverse transform consumes
        std::vector<float> delayLine;              // latency + 1: the through path
        std::array<std::vector<float>, 3> outputs; // fftSize each: this block's output, then the tail
    };

    // From the cache (at most 8 rates, never evicted) or newly built. Thread-safe.
    static std::shared_ptr<const Bank> prepareBank (double sampleRate);
    static int cachedBankCount();

    // Designs a bank for this rate without touching the cache (prepareBank's builder).
    static std::shared_ptr<const Bank> buildBank (double sampleRate);

    void prepare (double sampleRate, const std::array<double, 3>& cutoffsHz);
    void reset() noexcept;

    // Written once per block while this crossover is selected (Hz).
    void setTargetCutoffs (const std::array<float, 3>& cutoffsHz) noexcept;

    BandSamples process (int channel, float input) noexcept;

    // The same step for numSamples consecutive samples of one channel: output[i] are the bits the
    // per-sample step gives for input[i] in the same call order; the two may be mixed freely. Calls
    // of at most blockSize samples (64 at any rate) per channel in turn keep channel 1 on the kernels
    // channel 0 chose in the same sample.
    // When delayed is given, delayed[i] receives input[i] delayed by the latency (band 3's through
    // path), so a caller needs no delay line of its own.
    void process (int channel, const float* input, int numSamples, BandSamples* output,
                  float* delayed = nullptr) noexcept;

    // Both channels over the same numSamples: the bits of the one-channel form called for channel 0
    // and then channel 1, with each block's spectrum products formed for both channels at once.
    void processPair (const float* left, const float* right, int numSamples, BandSamples* leftOutput,
                      BandSamples* rightOutput, float* leftDelayed = nullptr,
                      float* rightDelayed = nullptr) noexcept;

    int latency() const noexcept { return bank != nullptr ? bank->latency() : 0; }
    int filterLength() const noexcept { return bank != nullptr ? bank->taps : 0; }
    const Bank* currentBank() const noexcept { return bank.get(); }
    const std::array<float, 3>& currentCutoffs() const noexcept { return smoothedCutoffs; }

private:
    // The samples of one channel up to a block boundary (at most the rest of the current block): the
    // bands from the previous block's outputs, the through path, and the block being collected.
    void collect (int channelIndex, const float* input, int length, BandSamples* output,
                  float* delayed) noexcept;
    void transformInput (Channel& channel) noexcept;
    void advanceCutoffs() noexcept;
    void inverseTransforms (Channel& channel, float* const* sums) noexcept;
    float* const* sumsOf (Channel& channel, std::array<float*, 3>& sums) const noexcept;
    void calculate (Channel& channel, int channelIndex) noexcept;
    void calculatePair() noexcept;
    void chooseKernel (int crossover, bool cutoffMoved) noexcept;

    std::shared_ptr<const Bank> bank;
    RealFft fft;
    size_t sumStride = 0; // floats between the crossovers' sums, a whole number of alignments
    std::array<Channel, 2> channels;
    std::array<float, 3> targetCutoffs{};
    std::array<float, 3> smoothedCutoffs{};
    float smoothingCoefficient = 0.0f;
    std::array<int, 2> delayWritePosition{};

    // Per crossover, the kernel of the current block: a stored spectrum set used as it is (a grid
    // kernel or the settled interpolation), or two grid kernels interpolated on the fly while the
    // cutoff moves. Chosen by channel 0's block, reused by channel 1's in the same sample.
    std::array<simd::SpectrumKernel, 3> kernelChoices{};
    // Per crossover, the interpolated kernel of a settled cutoff between two grid points, and the
    // lower grid index and fraction it was built for (-1: none).
    std::array<std::vector<float>, 3> settledKernels;
    std::array<int, 3> settledLower{ -1, -1, -1 };
    std::array<float, 3> settledFraction{};
    // Per crossover, the cutoff (Hz) the current choice was made for while at rest, so a resting cutoff
    // keeps its choice without searching the grid each block; NaN while none is.
    std::array<float, 3> choiceAtRest{};
};
} // namespace corvanile
