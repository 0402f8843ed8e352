#include "LegacySplitter.h"

#include "CrossoverKernels.h"

#include <algorithm>
#include <cmath>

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
    h[centre] = 2.0 * fc * window[centre];

    // sin (omega k) by the recurrence s(k+1) = 2 cos (omega) s(k) - s(k-1): one sine and one cosine.
    const double twoCos = 2.0 * std::cos (omega);
    double previous = 0.0;
    double sine = std::sin (omega);

    for (int k = 1; k <= centre; ++k)
    {
        const double tap = window[(size_t) (centre + k)] * sine / (pi * k);
        h[(size_t) (centre + k)] = tap;
        h[(size_t) (centre - k)] = tap;

        const double next = twoCos * sine - previous;
        previous = sine;
        sine = next;
    }

    double sum = 0.0;

    for (double tap : h)
        sum += tap;

    for (double& tap : h)
        tap /= sum;

    return h;
}

void Splitter::prepare (double rate, const std::array<double, 3>& cutoffsHz)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    glideIncrement = glideIncrementFor (sampleRate);
    designedCutoffs = cutoffsHz;

    for (size_t set = 0; set < 3; ++set)
    {
        target[set] = designBand (sampleRate, cutoffsHz[set]);
        current[set] = target[set];
        delta[set].fill (0.0);
    }

    moving = {};
    progress = { 1.0, 1.0 };
    clear();
}

void Splitter::setCutoffs (const std::array<double, 3>& cutoffsHz) noexcept
{
    if (cutoffsHz == designedCutoffs)
        return;

    // Re-base on the coefficients channel 0 is using right now, so the output continues without a
    // step; a finished glide stands exactly on its targets.
    const double t = progress[0];

    for (size_t set = 0; set < 3; ++set)
    {
        if (t >= 1.0)
            current[set] = target[set];
        else
            for (size_t k = 0; k < (size_t) taps; ++k)
                current[set][k] += t * delta[set][k];
    }

    for (size_t set = 0; set < 3; ++set)
        if (cutoffsHz[set] != designedCutoffs[set])
            target[set] = designBand (sampleRate, cutoffsHz[set]);

    for (size_t set = 0; set < 3; ++set)
    {
        bool anyChange = false;

        for (size_t k = 0; k < (size_t) taps; ++k)
        {
            delta[set][k] = target[set][k] - current[set][k];
            anyChange = anyChange || delta[set][k] != 0.0;
        }

        moving[set] = anyChange;
    }

    designedCutoffs = cutoffsHz;
    progress = { 0.0, 0.0 };
}

void Splitter::clear() noexcept
{
    for (auto& ring : history)
        ring.fill (0.0f);

    writePosition = { 0, 0 };
}

BandSamples Splitter::process (int channel, float input) noexcept
{
    const auto ch = (size_t) channel;
    auto& ring = history[ch];
    const int position = writePosition[ch];

    // Mirrored ring: the sample is stored at position and position + taps, so the last 513 samples
    // always lie contiguously in ring[position + 1 .. position + taps], oldest first.
    ring[(size_t) position] = input;
    ring[(size_t) (position + taps)] = input;
    const float* window = ring.data() + position + 1;

    const double t = progress[ch];
    const auto& kernels = simd::activeKernels();
    double lowpass[3];

    if (t < 1.0)
    {
        const double* coefficients[3] = { current[0].data(), current[1].data(), current[2].data() };
        const double* deltas[3] = { delta[0].data(), delta[1].data(), delta[2].data() };
        const int movingMask = (moving[0] ? 1 : 0) | (moving[1] ? 2 : 0) | (moving[2] ? 4 : 0);
        kernels.foldedConvolution[movingMask](window, coefficients, deltas, t, lowpass);
    }
    else
    {
        const double* coefficients[3] = { target[0].data(), target[1].data(), target[2].data() };
        kernels.foldedConvolution[0](window, coefficients, nullptr, 1.0, lowpass);
    }

    writePosition[ch] = position + 1 == taps ? 0 : position + 1;
    progress[ch] = advancedProgress (t);

    const double delayed = window[centre]; // x[n - 256]

    BandSamples bands;
    bands.band[0] = (float) lowpass[0];
    bands.band[1] = (float) (lowpass[1] - lowpass[0]);
    bands.band[2] = (float) (lowpass[2] - lowpass[1]);
    bands.band[3] = (float) (delayed - lowpass[2]);
    return bands;
}

void Splitter::process (int channel, const float* input, int numSamples, BandSamples* output) noexcept
{
    for (int done = 0; done < numSamples; done += blockLength)
        processPiece (channel, input + done, std::min (blockLength, numSamples - done), output + done);
}

void Splitter::processPiece (int channel, const float* input, int numSamples, BandSamples* output) noexcept
{
    const auto ch = (size_t) channel;
    auto& ring = history[ch];
    int position = writePosition[ch];
    constexpr int older = taps - 1;

    // The window of the first output is the 512 samples before it (contiguous in the mirrored ring
    // just after the next write position) followed by the piece itself.
    auto& window = scratch.window;
    const float* last = ring.data() + position + 1;

    for (int j = 0; j < older; ++j)
        window[(size_t) j] = last[j];

    for (int i = 0; i < numSamples; ++i)
        window[(size_t) (older + i)] = input[i];

    // The same per-sample progress steps as the one-sample form: the first `gliding` outputs
    // interpolate, the rest stand on the targets.
    double t = progress[ch];
    int gliding = 0;

    for (; gliding < numSamples && t < 1.0; ++gliding)
    {
        scratch.progress[(size_t) gliding] = t;
        t = advancedProgress (t);
    }

    progress[ch] = t;

    const auto& kernels = simd::activeKernels();
    double* lowpass[3] = { scratch.lowpass[0].data(), scratch.lowpass[1].data(), scratch.lowpass[2].data() };

    if (gliding > 0)
    {
        const double* coefficients[3] = { current[0].data(), current[1].data(), current[2].data() };
        const double* deltas[3] = { delta[0].data(), delta[1].data(), delta[2].data() };
        const int movingMask = (moving[0] ? 1 : 0) | (moving[1] ? 2 : 0) | (moving[2] ? 4 : 0);
        kernels.foldedConvolutionBlock[movingMask](window.data(), gliding, coefficients, deltas,
                                                   scratch.progress.data(), lowpass);
    }

    if (gliding < numSamples)
    {
        const double* coefficients[3] = { target[0].data(), target[1].data(), target[2].data() };
        double* steady[3] = { lowpass[0] + gliding, lowpass[1] + gliding, lowpass[2] + gliding };
        kernels.foldedConvolutionBlock[0](window.data() + gliding, numSamples - gliding, coefficients,
                                          nullptr, nullptr, steady);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto n = (size_t) i;
        const double delayed = window[n + centre]; // x[n - 256]
        auto& bands = output[i].band;
        bands[0] = (float) lowpass[0][n];
        bands[1] = (float) (lowpass[1][n] - lowpass[0][n]);
        bands[2] = (float) (lowpass[2][n] - lowpass[1][n]);
        bands[3] = (float) (delayed - lowpass[2][n]);
    }

    // Into both halves of the mirrored ring, in at most two runs (before and after the wrap).
    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, taps - position);
        std::copy (input + done, input + done + run, ring.begin() + position);
        std::copy (input + done, input + done + run, ring.begin() + position + taps);
        done += run;
        position = position + run == taps ? 0 : position + run;
    }

    writePosition[ch] = position;
}

// One sample's step along the glide. Accumulated rounding must not leave the glide a sample short
// of its 15 ms end.
double Splitter::advancedProgress (double t) const noexcept
{
    const double advanced = t + glideIncrement;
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
