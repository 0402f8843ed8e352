#pragma once

#include "LegacySplitter.h"

#include <juce_dsp/juce_dsp.h>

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
        std::vector<float> inputBlock;
        std::vector<float> spectrumHistory;
        std::vector<float> work;
        std::vector<float> accumulator;
        std::vector<float> delayLine;
        std::array<std::vector<float>, 3> outputs;
    };

    // From the cache (at most 8 rates, never evicted) or newly built. Thread-safe.
    static std::shared_ptr<const Bank> prepareBank (double sampleRate);
    static int cachedBankCount();

    void prepare (double sampleRate, const std::array<double, 3>& cutoffsHz);
    void reset() noexcept;

    // Written once per block while this crossover is selected (Hz).
    void setTargetCutoffs (const std::array<float, 3>& cutoffsHz) noexcept { targetCutoffs = cutoffsHz; }

    BandSamples process (int channel, float input) noexcept;

    int latency() const noexcept { return bank != nullptr ? bank->latency() : 0; }
    int filterLength() const noexcept { return bank != nullptr ? bank->taps : 0; }
    const Bank* currentBank() const noexcept { return bank.get(); }
    const std::array<float, 3>& currentCutoffs() const noexcept { return smoothedCutoffs; }

private:
    void calculate (Channel& channel, int channelIndex) noexcept;

    std::shared_ptr<const Bank> bank;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::array<Channel, 2> channels;
    std::array<float, 3> targetCutoffs {};
    std::array<float, 3> smoothedCutoffs {};
    float smoothingCoefficient = 0.0f;
    std::array<int, 2> delayWritePosition {};
};
} // namespace corvanile
