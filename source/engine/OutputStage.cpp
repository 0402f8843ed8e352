#include "engine/OutputStage.h"

#include <cmath>

namespace corvanile
{
namespace
{
constexpr double bandSmoothingSeconds = 0.0005;
constexpr double makeupSmoothingSeconds = 0.18;
constexpr double energySmoothingSeconds = 0.35;
constexpr double rampSeconds = 0.015;
constexpr float clipThreshold = 0.999f;

double onePole (double timeConstantSeconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (timeConstantSeconds * sampleRate));
}
} // namespace

void OutputStage::prepare (double sampleRate, float mix, float outputGain) noexcept
{
    bandCoefficient = (float) onePole (bandSmoothingSeconds, sampleRate);
    makeupCoefficient = (float) onePole (makeupSmoothingSeconds, sampleRate);
    energyCoefficient = onePole (energySmoothingSeconds, sampleRate);

    for (auto* smoother : { &mixSmoother, &outputSmoother, &bypassSmoother })
        smoother->reset (sampleRate, rampSeconds);

    bypassSmoother.setCurrentAndTargetValue (bypassSmoother.getTargetValue());
    mixSmoother.setCurrentAndTargetValue (mix);
    outputSmoother.setCurrentAndTargetValue (outputGain);
}

void OutputStage::reset() noexcept
{
    for (auto& band : bandGainState)
        band.fill (0.0f);

    for (auto& band : shapeGainState)
        band.fill (0.0f);

    referenceEnergy = 0.0;
    shapedEnergy = 0.0;
    makeupGain = 1.0f;
    firstBlock = true;
}

void OutputStage::beginBlock (const BlockSettings& settings) noexcept
{
    const float bypassTarget = settings.bypassed ? 1.0f : 0.0f;

    if (firstBlock)
        bypassSmoother.setCurrentAndTargetValue (bypassTarget);
    else
        bypassSmoother.setTargetValue (bypassTarget);

    firstBlock = false;
    mixSmoother.setTargetValue (settings.mix);
    outputSmoother.setTargetValue (settings.outputGain);

    bandPeak.fill (0.0f);
    clipped = false;
    mixAtLastSample = mixSmoother.getCurrentValue();
}

float OutputStage::makeupDb (bool autoLevel) const noexcept
{
    if (! autoLevel)
        return 0.0f;

    return makeupGain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (makeupGain)) : -100.0f;
}

void OutputStage::process (const BlockSettings& settings, const Chunk& chunk, float* const* channels,
                           int inputChannels, int outputChannels, int start, int length) noexcept
{
    // The usual stereo case gets its own copy with the channel counts fixed, so its per-channel loops
    // unroll.
    if (inputChannels == 2 && outputChannels == 2)
        run<2> (settings, chunk, channels, inputChannels, outputChannels, start, length);
    else
        run<0> (settings, chunk, channels, inputChannels, outputChannels, start, length);
}

template <int fixedChannels>
void OutputStage::run (const BlockSettings& settings, const Chunk& chunk, float* const* channels, int inputChannels,
                       int outputChannels, int start, int length) noexcept
{
    const int inputs = fixedChannels > 0 ? fixedChannels : inputChannels;
    const int outputs = fixedChannels > 0 ? fixedChannels : outputChannels;
    const double inverseChannelCount = inputChannels > 0 ? 1.0 / inputChannels : 0.0;
    const bool bypassed = settings.bypassed;
    BandFloats audibleWeight;

    for (size_t b = 0; b < (size_t) numBands; ++b)
        audibleWeight[b] = settings.bands[b].audible ? 1.0f : 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const int n = start + i;
        const float mix = mixSmoother.getNextValue();
        const float outputGain = outputSmoother.getNextValue();
        mixAtLastSample = mix;

        std::array<float, 2> wet {}, referenceSum {}, shapedSum {};
        std::array<BandFloats, 2> gatedSample {};

        for (int c = 0; c < inputs; ++c)
        {
            const auto sums = runBandStage (chunk.bands[(size_t) c][(size_t) i].band,
                                            chunk.gainTarget[(size_t) c][(size_t) i],
                                            chunk.shapeTarget[(size_t) c][(size_t) i], audibleWeight, bandCoefficient,
                                            bandGainState[(size_t) c], shapeGainState[(size_t) c],
                                            gatedSample[(size_t) c]);
            wet[(size_t) c] = sums.wet;
            referenceSum[(size_t) c] = sums.reference;
            shapedSum[(size_t) c] = sums.shaped;
        }

        // Level compensation.
        if (inputs > 0)
        {
            double referenceInput = 0.0, shapedInput = 0.0;

            for (int c = 0; c < inputs; ++c)
            {
                referenceInput += (double) referenceSum[(size_t) c] * referenceSum[(size_t) c];
                shapedInput += (double) shapedSum[(size_t) c] * shapedSum[(size_t) c];
            }

            referenceEnergy += (referenceInput * inverseChannelCount - referenceEnergy) * energyCoefficient;
            shapedEnergy += (shapedInput * inverseChannelCount - shapedEnergy) * energyCoefficient;
        }

        float makeupTarget = 1.0f;

        if (settings.autoLevel && referenceEnergy > 1.0e-9 && shapedEnergy > 1.0e-11)
        {
            const float ratio = (float) std::sqrt (referenceEnergy / shapedEnergy);
            makeupTarget = ratio < 1.0f ? 1.0f : std::min (ratio, settings.maximumMakeup);
        }

        makeupGain += (makeupTarget - makeupGain) * makeupCoefficient;
        const float appliedMakeup = settings.autoLevel ? makeupGain : 1.0f;

        for (int c = 0; c < inputs; ++c)
            wet[(size_t) c] *= appliedMakeup;

        // Meters, bypass and output.
        const float dryPart = bypassed ? 1.0f : (1.0f - mix) * outputGain;
        const float wetPart = bypassed ? 0.0f : mix * appliedMakeup * outputGain;

        for (int c = 0; c < inputs; ++c)
            trackBandPeaks (chunk.bands[(size_t) c][(size_t) i].band, gatedSample[(size_t) c], dryPart, wetPart,
                            bandPeak);

        const float bypassAmount = bypassSmoother.getNextValue();

        for (int c = 0; c < outputs; ++c)
        {
            const float drySample = c < inputs ? chunk.dry[(size_t) c][(size_t) i] : 0.0f;
            const float wetSample = c < inputs ? wet[(size_t) c] : 0.0f;
            float out;

            if (bypassAmount >= 1.0f)
            {
                out = drySample;
            }
            else
            {
                const float processed = ((1.0f - mix) * drySample + mix * wetSample) * outputGain;
                out = processed + (drySample - processed) * bypassAmount;
            }

            if (std::abs (out) >= clipThreshold)
                clipped = true;

            if (! std::isfinite (out))
                out = 0.0f;

            channels[c][n] = out;
        }
    }
}
} // namespace corvanile
