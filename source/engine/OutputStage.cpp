#include "engine/OutputStage.h"

#include <algorithm>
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

// The ramp's next length values; a ramp at rest gives its target throughout, as its per-sample
// step would.
void fillRamp (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp, float* values,
               int length) noexcept
{
    if (!ramp.isSmoothing())
    {
        std::fill_n (values, length, ramp.getTargetValue());
        return;
    }

    for (int i = 0; i < length; ++i)
        values[i] = ramp.getNextValue();
}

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
    if (!autoLevel)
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
void OutputStage::run (const BlockSettings& settings, const Chunk& chunk, float* const* channels,
                       int inputChannels, int outputChannels, int start, int length) noexcept
{
    // The chunk runs in passes, each a short loop over its samples: the ramps, the band stage of each
    // channel, level compensation, meters and the output. Every pass computes per sample exactly
    // what one loop over the samples would, so the bits do not depend on the split into passes.
    const int inputs = fixedChannels > 0 ? fixedChannels : inputChannels;
    const int outputs = fixedChannels > 0 ? fixedChannels : outputChannels;
    const double inverseChannelCount = inputChannels > 0 ? 1.0 / inputChannels : 0.0;
    const bool bypassed = settings.bypassed;
    BandFloats audibleWeight;

    for (size_t b = 0; b < (size_t) numBands; ++b)
        audibleWeight[b] = settings.bands[b].audible ? 1.0f : 0.0f;

    auto& mix = passes.mix;
    auto& outputGain = passes.outputGain;
    auto& bypassAmount = passes.bypassAmount;
    auto& makeup = passes.makeup;

    fillRamp (mixSmoother, mix.data(), length);
    fillRamp (outputSmoother, outputGain.data(), length);
    fillRamp (bypassSmoother, bypassAmount.data(), length);

    if (length > 0)
        mixAtLastSample = mix[(size_t) length - 1];

    // Band stage: the smoothed gains are a recursion over the samples, across the four bands at once.
    const std::array<const BandSamples*, 2> bandSamples{ chunk.bands[0].data(), chunk.bands[1].data() };
    const std::array<const BandFloats*, 2> gainTargets{ chunk.gainTarget[0].data(),
                                                        chunk.gainTarget[1].data() };
    const std::array<const BandFloats*, 2> shapeTargets{ chunk.shapeTarget[0].data(),
                                                         chunk.shapeTarget[1].data() };
    const std::array<BandFloats*, 2> gated{ passes.gated[0].data(), passes.gated[1].data() };
    const std::array<BandStageResult*, 2> sums{ passes.sums[0].data(), passes.sums[1].data() };

    if (inputs == 2)
        runBandStages<2> (bandSamples, gainTargets, shapeTargets, audibleWeight, bandCoefficient,
                          bandGainState, shapeGainState, gated, sums, length);
    else if (inputs == 1)
        runBandStages<1> (bandSamples, gainTargets, shapeTargets, audibleWeight, bandCoefficient,
                          bandGainState, shapeGainState, gated, sums, length);

    // Level compensation: the energy averages (double) and the makeup follower. The recursions run
    // on locals: as members, every step would wait for the previous step's store to come back.
    double reference = referenceEnergy;
    double shaped = shapedEnergy;
    float follower = makeupGain;
    const double energyStep = energyCoefficient;
    const float followerStep = makeupCoefficient;
    const bool autoLevel = settings.autoLevel;
    const float maximumMakeup = settings.maximumMakeup;

    for (int i = 0; i < length; ++i)
    {
        if (inputs > 0)
        {
            double referenceInput = 0.0, shapedInput = 0.0;

            for (int c = 0; c < inputs; ++c)
            {
                const float referenceSum = passes.sums[(size_t) c][(size_t) i].reference;
                const float shapedSum = passes.sums[(size_t) c][(size_t) i].shaped;
                referenceInput += (double) referenceSum * referenceSum;
                shapedInput += (double) shapedSum * shapedSum;
            }

            reference += (referenceInput * inverseChannelCount - reference) * energyStep;
            shaped += (shapedInput * inverseChannelCount - shaped) * energyStep;
        }

        float makeupTarget = 1.0f;

        if (autoLevel && reference > 1.0e-9 && shaped > 1.0e-11)
        {
            const float ratio = (float) std::sqrt (reference / shaped);
            makeupTarget = ratio < 1.0f ? 1.0f : std::min (ratio, maximumMakeup);
        }

        follower += (makeupTarget - follower) * followerStep;
        makeup[(size_t) i] = autoLevel ? follower : 1.0f;
    }

    referenceEnergy = reference;
    shapedEnergy = shaped;
    makeupGain = follower;

    // Meters: each band's contribution to the output as the mix and output gain weigh it, the running
    // peaks kept in a local for the same reason.
    BandFloats peaks = bandPeak;

    for (int c = 0; c < inputs; ++c)
    {
        const auto& bands = chunk.bands[(size_t) c];
        const auto& gated = passes.gated[(size_t) c];

        for (int i = 0; i < length; ++i)
        {
            const float dryPart = bypassed ? 1.0f : (1.0f - mix[(size_t) i]) * outputGain[(size_t) i];
            const float wetPart =
                bypassed ? 0.0f : mix[(size_t) i] * makeup[(size_t) i] * outputGain[(size_t) i];
            trackBandPeaks (bands[(size_t) i].band, gated[(size_t) i], dryPart, wetPart, peaks);
        }
    }

    bandPeak = peaks;

    // Mix, output gain and the bypass crossfade; the clip detector sees the output before a
    // non-finite sample is silenced.
    bool reachedThreshold = false;

    for (int c = 0; c < outputs; ++c)
    {
        float* destination = channels[c] + start;

        if (c >= inputs)
        {
            std::fill_n (destination, length, 0.0f);
            continue;
        }

        const float* dry = chunk.dry[(size_t) c].data();
        const auto& sums = passes.sums[(size_t) c];

        for (int i = 0; i < length; ++i)
        {
            const auto n = (size_t) i;
            const float drySample = dry[i];
            const float wetSample = sums[n].wet * makeup[n];
            const float processed = ((1.0f - mix[n]) * drySample + mix[n] * wetSample) * outputGain[n];
            const float faded = processed + (drySample - processed) * bypassAmount[n];
            float out = bypassAmount[n] >= 1.0f ? drySample : faded;
            reachedThreshold = reachedThreshold || std::abs (out) >= clipThreshold;
            out = std::isfinite (out) ? out : 0.0f;
            destination[i] = out;
        }
    }

    clipped = clipped || reachedThreshold;
}
} // namespace corvanile
