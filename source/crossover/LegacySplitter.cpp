/*
 * Splits each channel into four bands by taking differences between three windowed-sinc low-passes
 * and a delayed copy of the input. prepare designs the taps and plans the transform, so it comes
 * first; setCutoffs then re-bases the coefficients and starts a glide. Both process overloads feed
 * processPiece, which adds a direct sum over the newest samples to an FFT part that formBlock
 * computes from the spectrum history filled by endBlock. Designs and scratch memory are shared by
 * the channels, while history and glide progress are kept per channel.
 */
#include "LegacySplitter.h"

#include "CrossoverKernels.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

namespace corvanile
{
namespace
{
constexpr double glideSeconds = 0.015;
constexpr double highestCutoffRatio = 0.45;
constexpr double pi = 3.14159265358979323846;

// The 513-point Blackman window, built once for the whole process (thread-safe static).
const Splitter::Kernel& blackmanWindow()
{
    static const Splitter::Kernel window = []
    {
        Splitter::Kernel w{};
        const double span = (double) (Splitter::taps - 1);

        for (int n = 0; n < Splitter::taps; ++n)
        {
            const double phase = 2.0 * pi * n / span;
            w[(size_t) n] = 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
        }

        return w;
    }();

    return window;
}

double glideIncrementFor (double sampleRate)
{
    // At 48000 Hz the glide takes 0.015 * 48000 = 720 samples, so each sample adds 1/720.
    return 1.0 / (glideSeconds * sampleRate);
}
} // namespace

Splitter::Kernel Splitter::designBand (double rate, double cutoffHz)
{
    const double limited = cutoffHz < 1.0 ? 1.0 : std::min (cutoffHz, highestCutoffRatio * rate);
    const double fc = limited / rate;
    const double omega = 2.0 * pi * fc;
    const auto& window = blackmanWindow();

    Kernel h{};
    // The limit of sin (omega k) / (pi k) at k = 0 is 2 fc, written out because the formula in the
    // loop would divide by zero there.
    h[centre] = 2.0 * fc * window[centre];

    // sin (omega k) by the recurrence s(k+1) = 2 cos (omega) s(k) - s(k-1): one sine and one cosine.
    const double twoCos = 2.0 * std::cos (omega);
    double previous = 0.0;
    double sine = std::sin (omega);

    for (int k = 1; k <= centre; ++k)
    {
        // Both sides get the same value, so the taps are exactly symmetric about centre and every
        // frequency is delayed by the same 256 samples.
        const double tap = window[(size_t) (centre + k)] * sine / (pi * k);
        h[(size_t) (centre + k)] = tap;
        h[(size_t) (centre - k)] = tap;

        const double next = twoCos * sine - previous;
        previous = sine;
        sine = next;
    }

    // Truncating and windowing the sinc shifts its gain at 0 Hz. Dividing by the sum corrects
    // that, so a constant input leaves all three low-passes at its own level.
    double sum = 0.0;

    for (double tap : h)
        sum += tap;

    for (double& tap : h)
        tap /= sum;

    return h;
}

void Splitter::prepare (double rate, const std::array<double, 3>& cutoffsHz)
{
    const double newRate = rate > 0.0 ? rate : 48000.0;
    // A repeated preparation for the same rate and cutoffs keeps the designs and their spectra.
    const bool designsHold = fft.isPlanned() && newRate == sampleRate && cutoffsHz == designedCutoffs;
    // designsHold compares with the previous rate and cutoffs, so these members may be overwritten
    // only after it has been computed.
    sampleRate = newRate;
    glideIncrement = glideIncrementFor (sampleRate);
    designedCutoffs = cutoffsHz;

    if (!fft.isPlanned())
        fft = RealFft (juce::roundToInt (std::log2 ((double) fftSize)));

    for (size_t set = 0; set < 3; ++set)
    {
        // A set with moving false already has current equal to target, zero deltas and matching
        // spectra. moving stays true after a glide has ended, until the next setCutoffs or
        // prepare; such a set still stores the old start and delta and is rebuilt below.
        if (designsHold && !moving[set])
        {
            current[set] = target[set];
            continue;
        }

        target[set] = designBand (sampleRate, cutoffsHz[set]);
        current[set] = target[set];
        delta[set].fill (0.0);
        transformSet ((int) set);
        exactSpectra[currentKind][set] = exactSpectra[targetKind][set];
        exactSpectra[deltaKind][set].fill (0.0);

        for (int kind = 0; kind < kinds; ++kind)
            publishSpectra (kind, (int) set);

        publishDirectTaps ((int) set);
    }

    // Cleared after the loop, which still reads the old flags. Progress 1 puts both channels on
    // the targets.
    moving = {};
    progress = { 1.0, 1.0 };
    clear();
}

// The partition spectra of target set `set`: partition p holds taps 64 (p + 1) .. 64 (p + 2) − 1 in
// the first half of the transform's input, zeros in the second (overlap-save keeps the outputs that
// did not wrap).
void Splitter::transformSet (int set) noexcept
{
    auto& exact = exactSpectra[targetKind][(size_t) set];
    const auto& kernel = target[(size_t) set];

    for (int p = 0; p < partitions; ++p)
    {
        for (int j = 0; j < blockLength; ++j)
        {
            // Partition 7 starts at tap 64 + 7 * 64 = 512, the last one, so its other 63 inputs
            // are zero.
            const int tap = simd::directTaps + p * blockLength + j;
            scratch.samples[(size_t) j] = tap < taps ? (float) kernel[(size_t) tap] : 0.0f;
        }

        std::fill (scratch.samples.begin() + blockLength, scratch.samples.end(), 0.0f);
        fft.forward (scratch.samples.data(), scratch.spectrum.data());
        std::copy_n (scratch.spectrum.data(), spectrumFloats, exact.begin() + p * spectrumFloats);
    }
}

// Narrows the leading taps of all three kinds, so it has to follow a change to current, delta or
// target; otherwise the direct sum and the FFT part would run on different coefficients.
void Splitter::publishDirectTaps (int set) noexcept
{
    const auto b = (size_t) set;

    for (size_t k = 0; k < (size_t) simd::directTaps; ++k)
    {
        directTaps[targetKind][b][k] = (float) target[b][k];
        directTaps[currentKind][b][k] = (float) current[b][k];
        directTaps[deltaKind][b][k] = (float) delta[b][k];
    }
}

void Splitter::publishSpectra (int kind, int set) noexcept
{
    const auto& exact = exactSpectra[(size_t) kind][(size_t) set];
    std::copy (exact.begin(), exact.end(), spectra[(size_t) kind][(size_t) set].begin());
}

void Splitter::setCutoffs (const std::array<double, 3>& cutoffsHz) noexcept
{
    // Repeated calls with unchanged cutoffs must leave here, since going on would reset progress
    // and start the glide again.
    if (cutoffsHz == designedCutoffs)
        return;

    // Re-base on the coefficients channel 0 is using right now, so the output continues without a
    // step; a finished glide stands exactly on its targets. The spectra follow the same arithmetic.
    const double t = progress[0];

    for (size_t set = 0; set < 3; ++set)
    {
        // Copying the target avoids the rounding of current + 1 * delta. Sets whose cutoff stays
        // put then get deltas of exactly zero below and count as not moving.
        if (t >= 1.0)
        {
            current[set] = target[set];
            exactSpectra[currentKind][set] = exactSpectra[targetKind][set];
        }
        else
        {
            // A tap with start 0.10 and delta 0.04 at t = 0.25 gets the new start 0.11. This needs
            // the old delta, so it comes before the deltas are recomputed.
            for (size_t k = 0; k < (size_t) taps; ++k)
                current[set][k] += t * delta[set][k];

            auto& start = exactSpectra[currentKind][set];
            const auto& step = exactSpectra[deltaKind][set];

            for (size_t i = 0; i < start.size(); ++i)
                start[i] += t * step[i];
        }
    }

    for (size_t set = 0; set < 3; ++set)
        if (cutoffsHz[set] != designedCutoffs[set])
        {
            target[set] = designBand (sampleRate, cutoffsHz[set]);

            if (fft.isPlanned())
            {
                transformSet ((int) set);
                publishSpectra (targetKind, (int) set);
            }
        }

    for (size_t set = 0; set < 3; ++set)
    {
        // The flag comes from the taps, not the cutoffs: a set whose cutoff is unchanged but whose
        // glide was interrupted still has some way to go to its target.
        bool anyChange = false;

        for (size_t k = 0; k < (size_t) taps; ++k)
        {
            delta[set][k] = target[set][k] - current[set][k];
            anyChange = anyChange || delta[set][k] != 0.0;
        }

        moving[set] = anyChange;
        auto& step = exactSpectra[deltaKind][set];

        if (anyChange)
        {
            const auto& end = exactSpectra[targetKind][set];
            const auto& start = exactSpectra[currentKind][set];

            for (size_t i = 0; i < step.size(); ++i)
                step[i] = end[i] - start[i];
        }
        else
        {
            step.fill (0.0);
            exactSpectra[currentKind][set] = exactSpectra[targetKind][set];
        }

        publishSpectra (currentKind, (int) set);
        publishSpectra (deltaKind, (int) set);
        publishDirectTaps ((int) set);
    }

    designedCutoffs = cutoffsHz;
    progress = { 0.0, 0.0 };

    // The FFT part of each channel's current block was formed with the old sets.
    for (auto& channel : channels)
        channel.blockStale = true;
}

void Splitter::clear() noexcept
{
    // A fresh Channel is stale and has an empty history, so the next output forms its FFT part
    // anew instead of using results of the discarded input.
    for (auto& channel : channels)
        channel = Channel{};
}

BandSamples Splitter::process (int channel, float input) noexcept
{
    BandSamples bands;
    processPiece (channel, &input, 1, &bands, nullptr);
    return bands;
}

void Splitter::process (int channel, const float* input, int numSamples, BandSamples* output,
                        float* delayed) noexcept
{
    auto& state = channels[(size_t) channel];

    // Pieces end at the block boundaries, where the next block's FFT part becomes due.
    for (int done = 0; done < numSamples;)
    {
        // With position 50 and 100 samples the pieces are 14, 64 and 22. position is below 64
        // between pieces, so each length is at least 1 and the loop advances.
        const int length = std::min (numSamples - done, blockLength - state.position);
        processPiece (channel, input + done, length, output + done,
                      delayed != nullptr ? delayed + done : nullptr);
        done += length;
    }
}

// The FFT part of the channel's current block for every set: the sum over the partitions of each
// older window spectrum times its partition, transformed back; overlap-save keeps the second half.
void Splitter::formBlock (Channel& channel, double blockProgress) noexcept
{
    channel.blockStale = false;
    // Decided once for the whole block; if the glide ends inside it, start plus 1 * delta gives
    // the target. The history does not contain the current block, so a block made stale halfway
    // can be formed again with new coefficients.
    channel.blockGlides = blockProgress < 1.0;

    if (!fft.isPlanned())
    {
        for (auto* parts : { &channel.fromCoefficients, &channel.fromDeltas })
            for (auto& part : *parts)
                part.fill (0.0f);

        return;
    }

    const auto& kernels = simd::activeKernels();
    const float scale = fft.inverseScale();

    // Runs the products for count sets and stores result j under set sets[j]. Of the 128 inverse
    // samples, the first 64 contain wrapped-around terms and are dropped; the inverse is
    // unnormalised, so scale is applied while copying.
    const auto transformBack = [&] (const simd::SpectrumKernel* choices, const int* sets, int count,
                                    std::array<std::array<float, blockLength>, 3>& parts)
    {
        float* sums[3];

        for (int j = 0; j < count; ++j)
            sums[j] = scratch.sums[(size_t) j].data();

        kernels.multiplyAccumulate (sums, choices, count, channel.history.data(), channel.newestSlot,
                                    partitions, spectrumFloats);

        for (int j = 0; j < count; ++j)
        {
            fft.inverse (sums[j], scratch.samples.data());
            auto& part = parts[(size_t) sets[j]];

            for (int i = 0; i < blockLength; ++i)
                part[(size_t) i] = scratch.samples[(size_t) (blockLength + i)] * scale;
        }
    };

    const auto kind = channel.blockGlides ? currentKind : targetKind;
    const int allSets[3]{ 0, 1, 2 };
    simd::SpectrumKernel choices[3];

    for (size_t set = 0; set < 3; ++set)
        choices[set] = { spectra[kind][set].data(), nullptr, 0.0f };

    transformBack (choices, allSets, 3, channel.fromCoefficients);

    if (!channel.blockGlides)
        return;

    // Packs the moving sets together: with sets 1 and 2 moving, movingSets starts with 1, 2 and
    // count is 2. fromDeltas of the other sets keeps old data, which processPiece skips by testing
    // moving.
    int movingSets[3];
    int count = 0;

    for (int set = 0; set < 3; ++set)
        if (moving[(size_t) set])
        {
            choices[count] = { spectra[deltaKind][(size_t) set].data(), nullptr, 0.0f };
            movingSets[count++] = set;
        }

    if (count > 0)
        transformBack (choices, movingSets, count, channel.fromDeltas);
}

// A complete block: its window (the block and the one before) joins the spectrum history.
void Splitter::endBlock (Channel& channel) noexcept
{
    if (fft.isPlanned())
    {
        fft.forward (channel.window.data(), scratch.spectrum.data());
        // The slot after the newest is the oldest of the eight and is overwritten; slot 7 is
        // followed by slot 0.
        channel.newestSlot = channel.newestSlot + 1 == partitions ? 0 : channel.newestSlot + 1;
        std::copy_n (scratch.spectrum.data(), spectrumFloats,
                     channel.history.begin() + channel.newestSlot * spectrumFloats);
    }

    // The finished block becomes the older half of the next window, which has to wait until the
    // transform has read both halves.
    std::copy_n (channel.window.begin() + blockLength, blockLength, channel.window.begin());
    channel.position = 0;
    channel.blockStale = true;
}

// numSamples outputs of one channel within its current block.
void Splitter::processPiece (int channelIndex, const float* input, int numSamples, BandSamples* output,
                             float* delayed) noexcept
{
    const auto ch = (size_t) channelIndex;
    auto& channel = channels[ch];

    // Formed only when an output is due, so a setCutoffs call between two blocks is already taken
    // into account. It needs the progress from before this piece.
    if (channel.blockStale)
        formBlock (channel, progress[ch]);

    const int position = channel.position;
    // The input must be in the window before the convolution: output i reads up to index 64 +
    // position + i, which is input sample i itself.
    std::copy_n (input, numSamples, channel.window.begin() + blockLength + position);

    // The written-out taps of output i read window samples position + 1 + i .. position + 64 + i.
    const float* window = channel.window.data() + position + 1;

    // The same per-sample progress steps as always: the first `gliding` outputs interpolate, the rest
    // stand on the targets.
    double t = progress[ch];
    int gliding = 0;

    for (; gliding < numSamples && t < 1.0; ++gliding)
    {
        scratch.progress[(size_t) gliding] = (float) t;
        t = advancedProgress (t);
    }

    progress[ch] = t;

    const auto& kernels = simd::activeKernels();
    float* lowpass[3] = { scratch.lowpass[0].data(), scratch.lowpass[1].data(), scratch.lowpass[2].data() };
    // One bit per set picks the table entry: sets 0 and 2 moving give 1 + 4 = 5.
    const int movingMask = (moving[0] ? 1 : 0) | (moving[1] ? 2 : 0) | (moving[2] ? 4 : 0);
    const auto& startTaps = directTaps[currentKind];
    const auto& deltaTaps = directTaps[deltaKind];
    const auto& targetTaps = directTaps[targetKind];

    if (gliding > 0)
    {
        const float* coefficients[3] = { startTaps[0].data(), startTaps[1].data(), startTaps[2].data() };
        const float* deltas[3] = { deltaTaps[0].data(), deltaTaps[1].data(), deltaTaps[2].data() };
        kernels.directConvolutionBlock[movingMask](window, gliding, coefficients, deltas,
                                                   scratch.progress.data(), lowpass);
    }

    // With 64 outputs and gliding 10, the remaining 54 start at window + 10. Entry 0 takes no
    // deltas.
    if (gliding < numSamples)
    {
        const float* coefficients[3] = { targetTaps[0].data(), targetTaps[1].data(), targetTaps[2].data() };
        float* steady[3] = { lowpass[0] + gliding, lowpass[1] + gliding, lowpass[2] + gliding };
        kernels.directConvolutionBlock[0](window + gliding, numSamples - gliding, coefficients, nullptr,
                                          nullptr, steady);
    }

    // The FFT part: with the glide's deltas scaled by each output's progress (1 once it has ended).
    for (size_t set = 0; set < 3; ++set)
    {
        const float* part = channel.fromCoefficients[set].data() + position;
        float* sum = lowpass[set];

        // moving alone is not enough, as it outlasts the glide; blockGlides tells whether
        // fromCoefficients holds the start or already the targets.
        if (channel.blockGlides && moving[set])
        {
            const float* deltaPart = channel.fromDeltas[set].data() + position;

            for (int i = 0; i < numSamples; ++i)
                sum[i] += part[i] + (i < gliding ? scratch.progress[(size_t) i] : 1.0f) * deltaPart[i];
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                sum[i] += part[i];
        }
    }

    auto& ring = channel.delayRing;
    // The mask requires a power-of-two ring longer than the latency. With write = 10, (10 - 256) &
    // 511 = 266, the slot written 256 samples earlier.
    constexpr int ringMask = (int) std::tuple_size_v<std::decay_t<decltype (ring)>> - 1;
    int write = channel.delayWrite;

    for (int i = 0; i < numSamples; ++i)
    {
        ring[(size_t) write] = input[i];
        const double through = ring[(size_t) ((write - latency) & ringMask)]; // x[n - 256]
        write = (write + 1) & ringMask;

        if (delayed != nullptr)
            delayed[i] = (float) through;

        const auto n = (size_t) i;
        // Neighbouring low-passes cancel when the bands are added, leaving through. The
        // differences are taken in double and narrowed last to keep rounding small.
        const double lowpass0 = lowpass[0][n], lowpass1 = lowpass[1][n], lowpass2 = lowpass[2][n];
        auto& bands = output[i].band;
        bands[0] = (float) lowpass0;
        bands[1] = (float) (lowpass1 - lowpass0);
        bands[2] = (float) (lowpass2 - lowpass1);
        bands[3] = (float) (through - lowpass2);
    }

    channel.delayWrite = write;
    channel.position = position + numSamples;

    if (channel.position == blockLength)
        endBlock (channel);
}

// One sample's step along the glide. Accumulated rounding must not leave the glide a sample short
// of its 15 ms end.
double Splitter::advancedProgress (double t) const noexcept
{
    const double advanced = t + glideIncrement;
    // The tolerance is tiny beside a step of 1/720 at 48000 Hz, so it does not end the glide a
    // sample early. Returning exactly 1 lets the t < 1 tests switch to the targets.
    return advanced >= 1.0 - 1.0e-9 ? 1.0 : advanced;
}

double Splitter::coefficient (int crossover, int tap, int channel) const noexcept
{
    const auto set = (size_t) crossover;
    const auto k = (size_t) tap;
    const double t = progress[(size_t) channel];

    return t < 1.0 ? current[set][k] + t * delta[set][k] : target[set][k];
}
} // namespace corvanile
