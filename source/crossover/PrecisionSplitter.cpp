/*
 * Splits each channel into four bands with long linear-phase low-passes, run as partitioned FFT
 * convolution with overlap-add. buildBank computes kernel spectra over a grid of cutoffs,
 * prepareBank shares them between instances, and prepare sizes the buffers before audio is
 * processed. Samples collect into a block while the previous block's results are played out; when
 * it is full, calculate or calculatePair transforms it, moves the smoothed cutoffs, multiplies
 * with the chosen spectra and overlap-adds. kernelChoices points into the bank or settledKernels,
 * so a change of bank has to be followed by reset.
 */
#include "PrecisionSplitter.h"

#include "CrossoverKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace corvanile
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double smoothingSeconds = 0.015;
constexpr double highestCutoffRatio = 0.45;
constexpr size_t cacheCapacity = 8;

struct GridRange
{
    float first, last, step;
};

// The ranges of "cut1", "cut2" and "cut3" in Hz.
constexpr std::array<GridRange, 3> gridRanges{
    { { 60.0f, 800.0f, 10.0f }, { 900.0f, 5000.0f, 25.0f }, { 5500.0f, 16000.0f, 25.0f } }
};

// Both ends belong to the grid: 60 to 800 in steps of 10 gives 75 values. Limits and steps are
// whole numbers that float holds exactly, so no rounding can drop the last one.
std::vector<float> buildGrid (const GridRange& range)
{
    std::vector<float> grid;

    // Repeated single-precision addition, exactly as the values were always produced.
    for (float value = range.first; value <= range.last; value += range.step)
        grid.push_back (value);

    return grid;
}

// The entries share ownership, so a cached bank outlives the splitters that use it and is ready
// when its rate comes back.
struct BankCache
{
    std::mutex mutex;
    std::vector<std::pair<double, std::shared_ptr<const PrecisionSplitter::Bank>>> entries;
};

BankCache& bankCache()
{
    static BankCache cache;
    return cache;
}

int floatsPerSlot (const PrecisionSplitter::Bank& bank) noexcept
{
    // A real transform of N samples has N / 2 + 1 complex values, hence N + 2 floats: 130 for a
    // size of 128.
    return bank.fftSize + 2;
}

// The four bands of count samples from the three low-passes and the delayed input: the same
// subtractions as the per-sample step, so both give identical bits.
void formBands (const float* lowpass0, const float* lowpass1, const float* lowpass2, const float* delayed,
                int count, BandSamples* output) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& bands = output[i].band;
        bands[0] = lowpass0[i];
        bands[1] = lowpass1[i] - lowpass0[i];
        bands[2] = lowpass2[i] - lowpass1[i];
        bands[3] = delayed[i] - lowpass2[i];
    }
}
} // namespace

size_t PrecisionSplitter::Bank::bytes() const noexcept
{
    size_t floats = 0;

    for (size_t j = 0; j < 3; ++j)
    {
        floats += grid[j].size();

        for (const auto& spectrum : spectra[j])
            floats += spectrum.size();
    }

    return sizeof (Bank) + floats * sizeof (float);
}

std::shared_ptr<const PrecisionSplitter::Bank> PrecisionSplitter::buildBank (double sampleRate)
{
    auto bank = std::make_shared<Bank>();

    // The kernel lasts about as long at every rate: half is 1024 at 48000 Hz and 941 at 44100 Hz.
    const int half = (int) std::ceil (1024.0 * sampleRate / 48000.0);
    int blockSize = 64;

    // Doubles the block until it lasts at least 1/750 s: 64 samples at 48000 Hz, 128 at 96000 Hz.
    while (sampleRate / 750.0 > (double) blockSize)
        blockSize *= 2;

    bank->blockSize = blockSize;
    bank->fftSize = 2 * blockSize;
    bank->fftOrder = juce::roundToInt (std::log2 ((double) bank->fftSize));
    bank->taps = 2 * half + 1;
    // The taps divided by the block size, rounded up: 2049 taps in blocks of 64 need (64 + 2048) /
    // 64 = 33 partitions, the last holding a single tap.
    bank->partitions = (blockSize + 2 * half) / blockSize;

    const auto taps = (size_t) bank->taps;
    const auto centre = (size_t) half;

    // Blackman window over 2L + 1 points, mirrored from its first half so every kernel is exactly
    // symmetric about tap L and the phase stays exactly linear.
    std::vector<double> window (taps);

    for (size_t n = 0; n <= centre; ++n)
    {
        const double phase = 2.0 * pi * (double) n / (double) (2 * half);
        window[n] = 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
        window[taps - 1 - n] = window[n];
    }

    // One plan for the whole bank; the upper half of the transform's input stays zero throughout.
    const RealFft fft (bank->fftOrder);
    const int floats = floatsPerSlot (*bank);
    std::vector<double> kernel (taps);
    FftAlignedFloats slice ((size_t) bank->fftSize, 0.0f);
    FftAlignedFloats spectrum ((size_t) floats);

    for (size_t j = 0; j < 3; ++j)
    {
        bank->grid[j] = buildGrid (gridRanges[j]);
        bank->spectra[j].resize (bank->grid[j].size());

        for (size_t g = 0; g < bank->grid[j].size(); ++g)
        {
            // At 32000 Hz the limit is 14400 Hz, so the grid points above it get the same kernel.
            // The grid values themselves stay unchanged, and chooseKernel needs no special case.
            const double cutoff = std::min (highestCutoffRatio * sampleRate, (double) bank->grid[j][g]);
            const double fc = cutoff / sampleRate;
            kernel[centre] = window[centre] * 2.0 * fc;

            for (size_t d = 1; d <= centre; ++d)
            {
                const double sinc = std::sin (2.0 * pi * fc * (double) d) / (pi * (double) d);
                kernel[centre + d] = window[centre + d] * sinc;
                kernel[centre - d] = window[centre - d] * sinc;
            }

            // Dividing each tap by this sum gives gain 1 at 0 Hz for every grid point. It happens
            // in double, before the taps are narrowed.
            double sum = 0.0;

            for (double tap : kernel)
                sum += tap;

            auto& spectra = bank->spectra[j][g];
            spectra.resize ((size_t) (bank->partitions * floats));

            for (int p = 0; p < bank->partitions; ++p)
            {
                // The last slice is zero past the kernel's end.
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto index = (size_t) (p * blockSize + i);
                    slice[(size_t) i] = index < taps ? (float) (kernel[index] / sum) : 0.0f;
                }

                fft.forward (slice.data(), spectrum.data());
                std::copy (spectrum.begin(), spectrum.end(), spectra.begin() + p * floats);
            }
        }
    }

    return bank;
}

std::shared_ptr<const PrecisionSplitter::Bank> PrecisionSplitter::prepareBank (double sampleRate)
{
    auto& cache = bankCache();

    // Held from lookup to insertion: a second instance preparing the same rate waits and shares.
    const std::lock_guard<std::mutex> lock (cache.mutex);

    for (const auto& entry : cache.entries)
        if (entry.first == sampleRate)
            return entry.second;

    auto bank = buildBank (sampleRate);

    // Once eight rates are cached, banks for further rates are built but not kept, so instances at
    // such a rate do not share.
    if (cache.entries.size() < cacheCapacity)
        cache.entries.emplace_back (sampleRate, bank);

    return bank;
}

int PrecisionSplitter::cachedBankCount()
{
    auto& cache = bankCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    return (int) cache.entries.size();
}

void PrecisionSplitter::prepare (double sampleRate, const std::array<double, 3>& cutoffsHz)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;

    bank = prepareBank (rate);

    if (fft.size() != bank->fftSize)
        fft = RealFft (bank->fftOrder);

    // The share of the remaining distance covered per block. At 48000 Hz it is 1 - exp (-64 /
    // 720), about 0.085, so the distance shrinks by a factor of e in 15 ms whatever the block
    // size.
    smoothingCoefficient = (float) (1.0 - std::exp (-(double) bank->blockSize / (smoothingSeconds * rate)));

    for (size_t j = 0; j < 3; ++j)
        targetCutoffs[j] = std::isfinite (cutoffsHz[j]) ? (float) cutoffsHz[j] : 0.0f;

    smoothedCutoffs = targetCutoffs;

    const auto fftSize = (size_t) bank->fftSize;
    const auto floats = (size_t) floatsPerSlot (*bank);
    const auto spectrumFloats = (size_t) bank->partitions * floats;
    constexpr size_t alignmentFloats = fftAlignment / sizeof (float);
    // Rounds the length of one sum up to a multiple of the alignment, so that the second and third
    // sums start as well aligned as the first; with 16 floats per unit, 130 becomes 144.
    sumStride = (floats + alignmentFloats - 1) / alignmentFloats * alignmentFloats;

    for (auto& channel : channels)
    {
        channel.inputBlock.assign (fftSize, 0.0f);
        channel.spectrumHistory.assign (spectrumFloats, 0.0f);
        channel.work.assign (floats, 0.0f);
        channel.accumulator.assign (3 * sumStride, 0.0f);
        channel.delayLine.assign ((size_t) latency() + 1, 0.0f);

        // Two blocks long: the first half is played out, the second keeps the tail for the next
        // block.
        for (auto& output : channel.outputs)
            output.assign (fftSize, 0.0f);
    }

    // Sized for a whole kernel here, so that chooseKernel can interpolate into it during
    // processing without resizing.
    for (auto& settled : settledKernels)
        settled.assign (spectrumFloats, 0.0f);

    // Has to come last: it chooses kernels from the new bank and so replaces pointers into the old
    // one.
    reset();
}

void PrecisionSplitter::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.position = 0;
        channel.historySlot = 0;

        for (auto* buffer :
             { &channel.inputBlock, &channel.spectrumHistory, &channel.work, &channel.accumulator })
            std::fill (buffer->begin(), buffer->end(), 0.0f);

        for (auto* buffer :
             { &channel.delayLine, &channel.outputs[0], &channel.outputs[1], &channel.outputs[2] })
            std::fill (buffer->begin(), buffer->end(), 0.0f);
    }

    smoothedCutoffs = targetCutoffs;
    delayWritePosition = { 0, 0 };
    // -1 matches no grid index, and NaN equals nothing, not even itself. Together they force
    // chooseKernel to look everything up again, which matters when the bank has been replaced.
    settledLower = { -1, -1, -1 };
    choiceAtRest.fill (std::numeric_limits<float>::quiet_NaN());

    if (bank != nullptr)
        for (int j = 0; j < 3; ++j)
            chooseKernel (j, false);
}

// Changes only the goal. The smoothed cutoffs follow at block ends, and results already waiting to
// be played are not affected.
void PrecisionSplitter::setTargetCutoffs (const std::array<float, 3>& cutoffsHz) noexcept
{
    // A non-finite target would poison the smoother for good.
    for (size_t j = 0; j < 3; ++j)
        targetCutoffs[j] = std::isfinite (cutoffsHz[j]) ? cutoffsHz[j] : 0.0f;
}

// Points the crossover's choice at one spectrum set or, while the cutoff moves between two grid
// points, at two to blend. A cutoff resting between grid points gets one interpolated copy in
// settledKernels, so the blending is not repeated.
void PrecisionSplitter::chooseKernel (int crossover, bool cutoffMoved) noexcept
{
    const auto j = (size_t) crossover;
    const float cutoff = smoothedCutoffs[j];

    if (!cutoffMoved && choiceAtRest[j] == cutoff)
        return;

    // NaN marks the choice as provisional: the first block at rest must come through here once
    // more, even at the same cutoff, to replace a blended pair by a settled kernel.
    choiceAtRest[j] = cutoffMoved ? std::numeric_limits<float>::quiet_NaN() : cutoff;
    const auto& grid = bank->grid[j];
    const auto& spectra = bank->spectra[j];

    const int last = (int) grid.size() - 1;
    const auto firstNotBelow = std::lower_bound (grid.begin(), grid.end(), cutoff) - grid.begin();
    // A cutoff of 133 Hz in the first grid finds 140 as upper and 130 as lower, with a fraction of
    // about 0.3. Exactly 130 becomes the upper point with fraction 1. Below the grid both indices
    // are 0; above it the clamp selects the last point.
    const int upper = std::min ((int) firstNotBelow, last);
    const int lower = upper > 0 ? upper - 1 : 0;
    const float lowerHz = grid[(size_t) lower];
    const float upperHz = grid[(size_t) upper];
    const float fraction =
        upper == lower ? 0.0f : std::clamp ((cutoff - lowerHz) / (upperHz - lowerHz), 0.0f, 1.0f);

    auto& choice = kernelChoices[j];
    choice.upper = nullptr;
    choice.fraction = fraction;

    if (fraction <= 0.0f)
    {
        choice.lower = spectra[(size_t) lower].data();
        return;
    }

    if (fraction >= 1.0f)
    {
        choice.lower = spectra[(size_t) upper].data();
        return;
    }

    auto& settled = settledKernels[j];

    // Within one bank the settled copy depends on these two values alone, so a match saves the
    // interpolation even while the cutoff is moving.
    if (settledLower[j] == lower && settledFraction[j] == fraction)
    {
        choice.lower = settled.data();
        return;
    }

    if (!cutoffMoved)
    {
        // The cutoff has come to rest between two grid points: interpolate once, reuse every block.
        simd::activeKernels().interpolate (settled.data(), spectra[(size_t) lower].data(),
                                           spectra[(size_t) upper].data(), fraction, (int) settled.size());
        settledLower[j] = lower;
        settledFraction[j] = fraction;
        choice.lower = settled.data();
        return;
    }

    choice.lower = spectra[(size_t) lower].data();
    choice.upper = spectra[(size_t) upper].data();
}

BandSamples PrecisionSplitter::process (int channelIndex, float input) noexcept
{
    // Without a bank the input goes undelayed into band 3, so the bands still add up to it.
    if (bank == nullptr)
        return { { 0.0f, 0.0f, 0.0f, input } };

    auto& channel = channels[(size_t) channelIndex];
    const auto position = (size_t) channel.position;

    // These results belong to the previous block. They have to be read before calculate, which
    // overwrites outputs when this sample completes the block.
    const float lowpass0 = channel.outputs[0][position];
    const float lowpass1 = channel.outputs[1][position];
    const float lowpass2 = channel.outputs[2][position];

    // Through path: a ring of latency + 1 samples; the slot after the one just written is the
    // input from exactly latency samples ago.
    auto& write = delayWritePosition[(size_t) channelIndex];
    channel.delayLine[(size_t) write] = input;
    write = write + 1 == (int) channel.delayLine.size() ? 0 : write + 1;
    const float delayed = channel.delayLine[(size_t) write];

    channel.inputBlock[position] = input;

    if (++channel.position == bank->blockSize)
    {
        calculate (channel, channelIndex);
        channel.position = 0;
    }

    return { { lowpass0, lowpass1 - lowpass0, lowpass2 - lowpass1, delayed - lowpass2 } };
}

// Handles a segment within the current block: position + length must not exceed blockSize. It
// advances position but leaves the calculation and the reset to the caller, so processPair can
// collect both channels first.
void PrecisionSplitter::collect (int channelIndex, const float* input, int length, BandSamples* output,
                                 float* delayed) noexcept
{
    auto& channel = channels[(size_t) channelIndex];
    auto& write = delayWritePosition[(size_t) channelIndex];
    const int ringLength = (int) channel.delayLine.size();
    float* ring = channel.delayLine.data();
    const int position = channel.position;
    const float* lowpass0 = channel.outputs[0].data() + position;
    const float* lowpass1 = channel.outputs[1].data() + position;
    const float* lowpass2 = channel.outputs[2].data() + position;

    // Sample i of the segment reads ring slot write + 1 + i before slot write + i + 1 is written: the
    // ring (latency + 1 > block size) still holds its old value there, so every read of the segment
    // may come before any write. Reads wrap at most once.
    const int firstRead = write + 1 == ringLength ? 0 : write + 1;
    // With ringLength 10, write 7 and length 4, the reads take slots 8, 9, 0, 1 and the writes
    // below take 7, 8, 9, 0, leaving write at 1.
    const int beforeWrap = std::min (length, ringLength - firstRead);
    formBands (lowpass0, lowpass1, lowpass2, ring + firstRead, beforeWrap, output);
    formBands (lowpass0 + beforeWrap, lowpass1 + beforeWrap, lowpass2 + beforeWrap, ring, length - beforeWrap,
               output + beforeWrap);

    // Copied before the writes below replace these slots. input goes into the ring only
    // afterwards, so delayed and input must not overlap.
    if (delayed != nullptr)
    {
        std::copy_n (ring + firstRead, beforeWrap, delayed);
        std::copy_n (ring, length - beforeWrap, delayed + beforeWrap);
    }

    const int untilEnd = std::min (length, ringLength - write);
    std::copy_n (input, untilEnd, ring + write);
    std::copy_n (input + untilEnd, length - untilEnd, ring);
    write = (write + length) % ringLength;

    std::copy_n (input, length, channel.inputBlock.data() + position);
    channel.position = position + length;
}

void PrecisionSplitter::process (int channelIndex, const float* input, int numSamples, BandSamples* output,
                                 float* delayed) noexcept
{
    if (bank == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            output[i] = { { 0.0f, 0.0f, 0.0f, input[i] } };

        if (delayed != nullptr)
            std::copy_n (input, numSamples, delayed);

        return;
    }

    auto& channel = channels[(size_t) channelIndex];

    // Segments end at the next block boundary, where calculate runs exactly as in the per-sample step.
    while (numSamples > 0)
    {
        // At least 1, since position is back at 0 after each full block. From position 50 with a
        // block of 64, 100 samples run as 14, 64 and 22.
        const int length = std::min (numSamples, bank->blockSize - channel.position);
        collect (channelIndex, input, length, output, delayed);

        if (channel.position == bank->blockSize)
        {
            calculate (channel, channelIndex);
            channel.position = 0;
        }

        input += length;
        output += length;
        numSamples -= length;

        if (delayed != nullptr)
            delayed += length;
    }
}

// Gives both channels the same segments, so that their blocks fill together and calculatePair can
// do their products in one call.
void PrecisionSplitter::processPair (const float* left, const float* right, int numSamples,
                                     BandSamples* leftOutput, BandSamples* rightOutput, float* leftDelayed,
                                     float* rightDelayed) noexcept
{
    auto& first = channels[0];
    auto& second = channels[1];

    // Channels out of step (only after one-channel calls of different lengths) run one after the other.
    if (bank == nullptr || first.position != second.position || first.historySlot != second.historySlot)
    {
        // Channel 0 runs first because its calculate is the one that advances the cutoffs.
        process (0, left, numSamples, leftOutput, leftDelayed);
        process (1, right, numSamples, rightOutput, rightDelayed);
        return;
    }

    while (numSamples > 0)
    {
        const int length = std::min (numSamples, bank->blockSize - first.position);
        collect (0, left, length, leftOutput, leftDelayed);
        collect (1, right, length, rightOutput, rightDelayed);

        if (first.position == bank->blockSize)
        {
            calculatePair();
            first.position = 0;
            second.position = 0;
        }

        left += length;
        right += length;
        leftOutput += length;
        rightOutput += length;
        numSamples -= length;

        if (leftDelayed != nullptr)
            leftDelayed += length;

        if (rightDelayed != nullptr)
            rightDelayed += length;
    }
}

// Stores the spectrum of a full block in historySlot, replacing the oldest one. The slot index
// moves on later, in inverseTransforms, because the products still need it.
void PrecisionSplitter::transformInput (Channel& channel) noexcept
{
    const int floats = floatsPerSlot (*bank);

    // The input block's upper half is the zero padding: the forward transform leaves it as it is.
    fft.forward (channel.inputBlock.data(), channel.work.data());
    std::copy_n (channel.work.data(), floats,
                 channel.spectrumHistory.data() + (size_t) channel.historySlot * (size_t) floats);
}

void PrecisionSplitter::advanceCutoffs() noexcept
{
    // Once per block, before either channel's products; both channels then use the same kernels.
    for (size_t j = 0; j < 3; ++j)
    {
        // With a coefficient of 0.085, a step from 1000 to 2000 Hz reaches 1085 in the first
        // block. The cutoff counts as at rest once an update no longer changes the float, which
        // may be slightly short of the target.
        const float previous = smoothedCutoffs[j];
        smoothedCutoffs[j] += (targetCutoffs[j] - smoothedCutoffs[j]) * smoothingCoefficient;
        chooseKernel ((int) j, smoothedCutoffs[j] != previous);
    }
}

// Fills the caller's array with pointers to the three sums and returns that array's data, so the
// array has to outlive the use of the result.
float* const* PrecisionSplitter::sumsOf (Channel& channel, std::array<float*, 3>& sums) const noexcept
{
    for (size_t j = 0; j < 3; ++j)
        sums[j] = channel.accumulator.data() + j * sumStride;

    return sums.data();
}

void PrecisionSplitter::inverseTransforms (Channel& channel, float* const* sums) noexcept
{
    const int blockSize = bank->blockSize;
    float* work = channel.work.data();

    // The inverse transform is unnormalised; its 1 / fftSize is applied in the overlap-add.
    const float scale = fft.inverseScale();

    // A block convolved with a partition spans two blocks. The first half is added to the tail
    // kept from last time and becomes the output; the second half is the new tail. tail[i] must be
    // read before it is replaced.
    for (size_t j = 0; j < 3; ++j)
    {
        fft.inverse (sums[j], work);

        float* output = channel.outputs[j].data();
        float* tail = output + blockSize;
        const float* block = work;
        const float* nextTail = work + blockSize;

        for (int i = 0; i < blockSize; ++i)
        {
            output[i] = block[i] * scale + tail[i];
            tail[i] = nextTail[i] * scale;
        }
    }

    // Advanced once per channel and block, after the products; with 33 partitions, slot 32 is
    // followed by 0.
    channel.historySlot = channel.historySlot + 1 == bank->partitions ? 0 : channel.historySlot + 1;
}

// The order matters: the new spectrum must be in the history and the kernels chosen before the
// products, and the products read historySlot before inverseTransforms moves it.
void PrecisionSplitter::calculate (Channel& channel, int channelIndex) noexcept
{
    transformInput (channel);

    // The smoother runs once per block on channel 0; channel 1 follows in the same sample.
    if (channelIndex == 0)
        advanceCutoffs();

    std::array<float*, 3> sums;
    simd::activeKernels().multiplyAccumulate (sumsOf (channel, sums), kernelChoices.data(), 3,
                                              channel.spectrumHistory.data(), channel.historySlot,
                                              bank->partitions, floatsPerSlot (*bank));
    inverseTransforms (channel, sums.data());
}

// Takes the same steps as calculate for both channels, with the cutoffs advanced once. One
// historySlot serves both histories, which holds because processPair checked that the channels are
// in step.
void PrecisionSplitter::calculatePair() noexcept
{
    auto& first = channels[0];
    auto& second = channels[1];
    transformInput (first);
    transformInput (second);
    advanceCutoffs();

    std::array<float*, 3> firstSums, secondSums;
    simd::activeKernels().multiplyAccumulatePair (sumsOf (first, firstSums), sumsOf (second, secondSums),
                                                  kernelChoices.data(), 3, first.spectrumHistory.data(),
                                                  second.spectrumHistory.data(), first.historySlot,
                                                  bank->partitions, floatsPerSlot (*bank));
    inverseTransforms (first, firstSums.data());
    inverseTransforms (second, secondSums.data());
}
} // namespace corvanile
