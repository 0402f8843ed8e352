/*
 * Turns the split bands and their gain targets into the host's output, and gathers the meters'
 * values on the way. beginBlock sets the ramps' targets and clears the block's peaks and clip
 * flag; process then runs chunk by chunk. Within a chunk, smoothed gains shape the bands, two
 * energy averages steer a makeup gain, and writeChannel mixes dry and wet and fades to the bypass.
 * The passes hand their results on through the member buffers in passes, so their order in run
 * matters. Gains, averages and ramps carry over from chunk to chunk, and the vector and scalar
 * forms are written to round alike.
 */
#include "engine/OutputStage.h"

#include "crossover/CrossoverKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Every pass is inlined into the two forms of the chunk loop, the baseline and the AVX2 one, so that
// each is compiled for its instruction set.
#if defined(__GNUC__)
#define CORVANILE_PASS __attribute__ ((always_inline)) inline
// A lambda takes the attribute after its parameter list and cannot carry the inline keyword, hence
// a macro of its own.
#define CORVANILE_LAMBDA __attribute__ ((always_inline))
#else
#define CORVANILE_PASS inline
#define CORVANILE_LAMBDA
#endif

#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
// The AVX2 form needs per-function instruction sets and the SSE2 helpers, so it exists only on
// x86-64 with a compiler that knows GNU attributes. Elsewhere process goes straight to the
// baseline.
#define CORVANILE_OUTPUT_AVX2 1
#include <immintrin.h>
#else
#define CORVANILE_OUTPUT_AVX2 0
#endif

namespace corvanile
{
namespace
{
// These three are one-pole time constants: after that time a step has covered about 63 % of its
// way. The ramps below are linear instead and arrive after exactly their length.
constexpr double bandSmoothingSeconds = 0.0005;
constexpr double makeupSmoothingSeconds = 0.18;
constexpr double energySmoothingSeconds = 0.35;
constexpr double rampSeconds = 0.015;
constexpr float clipThreshold = 0.999f;

// The ramp's next length values; a ramp at rest gives its target throughout, as its per-sample
// step would.
CORVANILE_PASS void fillRamp (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp,
                              float* values, int length) noexcept
{
    // Skips the per-sample calls in the common case where no parameter moves.
    if (!ramp.isSmoothing())
    {
        std::fill_n (values, length, ramp.getTargetValue());
        return;
    }

    for (int i = 0; i < length; ++i)
        values[i] = ramp.getNextValue();
}

#if defined(__SSE2__)
// The makeup targets of four samples from their energy averages (two pairs each): 1 unless both
// averages are above their floors, else sqrt (reference / shaped) as a float, at least 1 and at most
// maximumMakeup. The same operations as one sample at a time, in lanes.
CORVANILE_PASS __m128 makeupTargets (const __m128d (&references)[2], const __m128d (&shapedAverages)[2],
                                     float maximumMakeup) noexcept
{
    __m128 ratios[2], valid[2];
    const __m128d referenceFloor = _mm_set1_pd (1.0e-9);
    const __m128d shapedFloor = _mm_set1_pd (1.0e-11);

    for (int pair = 0; pair < 2; ++pair)
    {
        // The division runs in every lane, also where the shaped average is 0 and the quotient
        // becomes infinite or NaN; the valid mask later replaces those lanes by 1.
        ratios[pair] = _mm_cvtpd_ps (_mm_sqrt_pd (_mm_div_pd (references[pair], shapedAverages[pair])));
        valid[pair] = _mm_castpd_ps (_mm_and_pd (_mm_cmpgt_pd (references[pair], referenceFloor),
                                                 _mm_cmpgt_pd (shapedAverages[pair], shapedFloor)));
    }

    const __m128 one = _mm_set1_ps (1.0f);
    // The conversion to float leaves each pair in its two low lanes, so joining the low halves
    // restores the order of the four samples.
    const __m128 ratio = _mm_movelh_ps (ratios[0], ratios[1]);
    // The low half of each pair's 64-bit masks, one lane per sample.
    const __m128 enabled = _mm_shuffle_ps (valid[0], valid[1], _MM_SHUFFLE (2, 0, 2, 0));
    // minss (a, b) is a < b ? a : b, so this is std::min (ratio, maximumMakeup), NaN included.
    const __m128 limited = _mm_min_ps (_mm_set1_ps (maximumMakeup), ratio);
    // With averages 0.04 and 0.01 the ratio is 2: a maximum of 4 leaves it at 2, a maximum of 1.5
    // cuts it to 1.5. A ratio of 0.5 gives 1, so the makeup does not attenuate. A NaN ratio
    // compares false and takes the limited value.
    const __m128 belowOne = _mm_cmplt_ps (ratio, one);
    const __m128 target = _mm_or_ps (_mm_and_ps (belowOne, one), _mm_andnot_ps (belowOne, limited));
    return _mm_or_ps (_mm_and_ps (enabled, target), _mm_andnot_ps (enabled, one));
}
#endif

double onePole (double timeConstantSeconds, double sampleRate) noexcept
{
    // The share of the remaining distance covered per sample. For 0.0005 s at 48 kHz the constant
    // spans 24 samples and the result is 1 - exp (-1/24), about 0.041.
    return 1.0 - std::exp (-1.0 / (timeConstantSeconds * sampleRate));
}
} // namespace

// Derives the rate-dependent coefficients and settles the ramps, so that playback does not start
// with a glide of mix or output gain. The band gains and energy averages are not touched here;
// reset clears those.
void OutputStage::prepare (double sampleRate, float mix, float outputGain) noexcept
{
    bandCoefficient = (float) onePole (bandSmoothingSeconds, sampleRate);
    makeupCoefficient = (float) onePole (makeupSmoothingSeconds, sampleRate);
    energyCoefficient = onePole (energySmoothingSeconds, sampleRate);

    for (auto* smoother : { &mixSmoother, &outputSmoother, &bypassSmoother })
        smoother->reset (sampleRate, rampSeconds);

    // No bypass value is passed in, so the ramp settles on the target it already has; the first
    // beginBlock after a reset then sets the real one without a fade.
    bypassSmoother.setCurrentAndTargetValue (bypassSmoother.getTargetValue());
    mixSmoother.setCurrentAndTargetValue (mix);
    outputSmoother.setCurrentAndTargetValue (outputGain);
}

void OutputStage::reset() noexcept
{
    // Gains start from 0, so the bands fade in within the band smoothing time instead of stepping
    // in.
    for (auto& band : bandGainState)
        band.fill (0.0f);

    for (auto& band : shapeGainState)
        band.fill (0.0f);

    // Zero averages lie below the floors, which keeps the makeup target at 1 until both have
    // gathered some energy.
    referenceEnergy = 0.0;
    shapedEnergy = 0.0;
    makeupGain = 1.0f;
    firstBlock = true;
}

// Call it once per block before the block's chunks: process only adds to the peaks and the clip
// flag, so they would otherwise run on from the previous block.
void OutputStage::beginBlock (const BlockSettings& settings) noexcept
{
    const float bypassTarget = settings.bypassed ? 1.0f : 0.0f;

    // Directly after a reset there is no earlier output to fade from, so the bypass takes its
    // state at once; later changes ramp.
    if (firstBlock)
        bypassSmoother.setCurrentAndTargetValue (bypassTarget);
    else
        bypassSmoother.setTargetValue (bypassTarget);

    firstBlock = false;
    mixSmoother.setTargetValue (settings.mix);
    outputSmoother.setTargetValue (settings.outputGain);

    bandPeak.fill (0.0f);
    clipped = false;
    // Stands in for a block in which process gets no samples; otherwise run replaces it by the
    // last value it used.
    mixAtLastSample = mixSmoother.getCurrentValue();
}

// With auto level off the applied makeup is exactly 1, that is 0 dB, even while the internal
// follower is still on its way there. A gain of 2 reads about 6 dB, and the lower bound keeps the
// logarithm of 0 out of the result.
float OutputStage::makeupDb (bool autoLevel) const noexcept
{
    if (!autoLevel)
        return 0.0f;

    return makeupGain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (makeupGain)) : -100.0f;
}

void OutputStage::process (const BlockSettings& settings, const Chunk& chunk, float* const* channels,
                           int inputChannels, int outputChannels, int start, int length,
                           const StageChunk* stage) noexcept
{
    // placeOnStage reads the gated bands of two channels, so any other input count keeps the plain
    // wet sum.
    if (inputChannels != 2)
        stage = nullptr;

    // The usual stereo case gets its own copy with the channel counts fixed, so its per-channel loops
    // unroll.
    const bool stereo = inputChannels == 2 && outputChannels == 2;
#if CORVANILE_OUTPUT_AVX2
    // The crossovers' choice of instruction set (AVX2 or wider), so that forcing the baseline forces
    // it here too.
    if (simd::activeVariant() != simd::Variant::baseline)
    {
        // The template argument 2 fixes both channel counts at compile time; 0 leaves them to the
        // run-time arguments.
        if (stereo)
            runWithAvx2<2> (settings, chunk, channels, inputChannels, outputChannels, start, length, stage);
        else
            runWithAvx2<0> (settings, chunk, channels, inputChannels, outputChannels, start, length, stage);

        return;
    }
#endif

    if (stereo)
        run<2> (settings, chunk, channels, inputChannels, outputChannels, start, length, stage);
    else
        run<0> (settings, chunk, channels, inputChannels, outputChannels, start, length, stage);
}

#if CORVANILE_OUTPUT_AVX2
template <int fixedChannels>
void OutputStage::runWithAvx2 (const BlockSettings& settings, const Chunk& chunk, float* const* channels,
                               int inputChannels, int outputChannels, int start, int length,
                               const StageChunk* stage) noexcept
{
    // The flag true makes run choose the AVX2 passes by if constexpr; the arithmetic around them
    // is the same source as the baseline's.
    run<fixedChannels, true> (settings, chunk, channels, inputChannels, outputChannels, start, length, stage);
}
#endif

template <int fixedChannels, bool wide>
void OutputStage::run (const BlockSettings& settings, const Chunk& chunk, float* const* channels,
                       int inputChannels, int outputChannels, int start, int length,
                       const StageChunk* stage) noexcept
{
    // The chunk runs in passes: the ramps, one loop with every recursion, then passes over runs of
    // four samples for the meters and the output. Every pass computes per sample exactly what one loop
    // over the samples would, so the bits depend neither on the split into passes nor on the length.
    const int inputs = fixedChannels > 0 ? fixedChannels : inputChannels;
    const int outputs = fixedChannels > 0 ? fixedChannels : outputChannels;
    // Energies are means over the channels, so mono and stereo meet the same floors. The test
    // avoids a division by zero when there is no input.
    const double inverseChannelCount = inputChannels > 0 ? 1.0 / inputChannels : 0.0;
    BandFloats audibleWeight;

    // Inaudible bands count in neither energy average. This weight affects the level comparison
    // only; the wet sum follows the gain targets alone.
    for (size_t b = 0; b < (size_t) numBands; ++b)
        audibleWeight[b] = settings.bands[b].audible ? 1.0f : 0.0f;

    // The ramps move on by the chunk's length even when their values go unused, as during a full
    // bypass, so they stand at the right place when they are needed again.
    fillRamp (mixSmoother, passes.mix.data(), length);
    fillRamp (outputSmoother, passes.outputGain.data(), length);
    fillRamp (bypassSmoother, passes.bypassAmount.data(), length);

    if (length > 0)
        mixAtLastSample = passes.mix[(size_t) length - 1];

    // Turns the channel count into a template argument, so the inner loops unroll. Without input
    // the 0 form touches no band and leaves the energy averages as they are, but it still writes a
    // makeup value for each sample, as the later passes read that buffer.
    if (inputs == 2)
        runBandsAndLevel<2, wide> (settings, chunk, audibleWeight, inverseChannelCount, length);
    else if (inputs == 1)
        runBandsAndLevel<1, wide> (settings, chunk, audibleWeight, inverseChannelCount, length);
    else
        runBandsAndLevel<0, wide> (settings, chunk, audibleWeight, inverseChannelCount, length);

    // Must stand between the band pass and writeChannel: it reads the gated bands the former
    // stored and replaces the wet sums the latter reads.
    if (stage != nullptr)
        placeOnStage (*stage, chunk, length);

    // Each band's weight in the output as the mix and output gain set it, for the meters.
    const float* mix = passes.mix.data();
    const float* outputGain = passes.outputGain.data();
    const float* makeup = passes.makeup.data();
    float* dryPart = passes.dryPart.data();
    float* wetPart = passes.wetPart.data();

    // The meters switch to the plain input as soon as bypass is set, while the sound itself still
    // fades over the bypass ramp in writeChannel.
    if (settings.bypassed)
    {
        std::fill_n (dryPart, length, 1.0f);
        std::fill_n (wetPart, length, 0.0f);
    }
    else
    {
        // With mix 0.25, makeup 2 and output gain 0.5, the dry weight is 0.75 * 0.5 = 0.375 and
        // the wet weight 0.25 * 2 * 0.5 = 0.25. The vector loop multiplies in the same order as
        // the scalar one, so both round alike.
        int i = 0;
#if defined(__SSE2__)
        const __m128 one = _mm_set1_ps (1.0f);

        for (; i + 4 <= length; i += 4)
        {
            const __m128 mixes = _mm_loadu_ps (mix + i);
            const __m128 gains = _mm_loadu_ps (outputGain + i);
            _mm_storeu_ps (dryPart + i, _mm_mul_ps (_mm_sub_ps (one, mixes), gains));
            _mm_storeu_ps (wetPart + i, _mm_mul_ps (_mm_mul_ps (mixes, _mm_loadu_ps (makeup + i)), gains));
        }
#endif
        for (; i < length; ++i)
        {
            dryPart[i] = (1.0f - mix[i]) * outputGain[i];
            wetPart[i] = mix[i] * makeup[i] * outputGain[i];
        }
    }

#if CORVANILE_OUTPUT_AVX2
    // Both forms need the gated bands and the two weights, so the peaks come after those passes.
    if constexpr (wide)
        trackPeaksWithAvx2 (chunk, inputs, length);
    else
#endif
        trackPeaks (chunk, inputs, length);

    bool reachedThreshold = false;

    for (int c = 0; c < outputs; ++c)
    {
        float* destination = channels[c] + start;

        // Outputs without an input of their own are silenced rather than left with what the host's
        // buffer held. In the other branch writeChannel stands left of the ||, so a channel is
        // still written after an earlier one reached the threshold.
        if (c >= inputs)
            std::fill_n (destination, length, 0.0f);
        else
            reachedThreshold = writeChannel (chunk, c, destination, length) || reachedThreshold;
    }

    // Stays set over the remaining chunks of the block; beginBlock clears it.
    clipped = clipped || reachedThreshold;
}

void OutputStage::placeOnStage (const StageChunk& stage, const Chunk& chunk, int length) noexcept
{
    // The level tracking and the meters keep the unplaced bands; only the wet sum moves.
    auto& sum = passes.wet;
    // Drops the plain sums that runBandsAndLevel left here, so the output does not contain the
    // bands twice.
    std::fill_n (sum[0].data(), length, 0.0f);
    std::fill_n (sum[1].data(), length, 0.0f);
    // The runs below step through interleaved samples with a stride of numBands floats: band b of
    // sample n lies at n * numBands + b. Padding inside BandFloats would break that.
    static_assert (sizeof (BandFloats) == numBands * sizeof (float));

    for (int b = 0; b < numBands; ++b)
    {
        // Each pointer starts at band b of the chunk's first sample. The stage gets the smoothed,
        // gated signal, but the gain target before smoothing, and that from channel 0 only.
        const StageBandRun run{ passes.gated[0][0].data() + b,
                                passes.gated[1][0].data() + b,
                                stage.step[(size_t) b].data(),
                                chunk.gainTarget[0][0].data() + b,
                                stage.bar.data(),
                                numBands };
        stage.stage->process (*stage.block, b, run, sum[0].data(), sum[1].data(), length);
    }
}

template <int channelCount, bool wide>
void OutputStage::runBandsAndLevel (const BlockSettings& settings, const Chunk& chunk,
                                    const BandFloats& weight, double inverseChannelCount, int length) noexcept
{
    // The energy average of the audible bands depends on no recursion: its inputs come first, as a
    // pass of its own.
    double* referenceInput = passes.referenceInput.data();
    // Where the vector loop stopped; the scalar loop below finishes the last length % 4 samples.
    int first = 0;

#if defined(__SSE2__)
    const __m128 w = _mm_loadu_ps (weight.data());
    const __m128d inverse = _mm_set1_pd (inverseChannelCount);

    // The sum of the channels' squared band sums for four samples, as two pairs of doubles, each
    // added up as 0 + channel 0 + channel 1 and then scaled by the inverse channel count.
    auto energyInputs = [inverse] (const __m128* sums, double* destination) CORVANILE_LAMBDA
    {
        // The floats are widened before squaring, as in the scalar loop, since squares taken in
        // float would round differently. The high two samples have to be moved down first because
        // the conversion reads only the low lanes.
        __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();

        for (int c = 0; c < channelCount; ++c)
        {
            const __m128d lowSums = _mm_cvtps_pd (sums[c]);
            const __m128d highSums = _mm_cvtps_pd (_mm_movehl_ps (sums[c], sums[c]));
            low = _mm_add_pd (low, _mm_mul_pd (lowSums, lowSums));
            high = _mm_add_pd (high, _mm_mul_pd (highSums, highSums));
        }

        _mm_storeu_pd (destination, _mm_mul_pd (low, inverse));
        _mm_storeu_pd (destination + 2, _mm_mul_pd (high, inverse));
    };

    for (; first + 4 <= length; first += 4)
    {
        // An array of length 0 is not allowed, so the form without channels keeps one unused
        // element.
        __m128 sums[channelCount > 0 ? channelCount : 1];

        for (int c = 0; c < channelCount; ++c)
        {
            const BandSamples* bands = chunk.bands[(size_t) c].data() + first;
            sums[c] = sumsOfBands (_mm_mul_ps (w, _mm_loadu_ps (bands[0].band.data())),
                                   _mm_mul_ps (w, _mm_loadu_ps (bands[1].band.data())),
                                   _mm_mul_ps (w, _mm_loadu_ps (bands[2].band.data())),
                                   _mm_mul_ps (w, _mm_loadu_ps (bands[3].band.data())));
        }

        energyInputs (sums, referenceInput + first);
    }
#endif

    for (int i = first; i < length; ++i)
    {
        double sum = 0.0;

        for (size_t c = 0; c < (size_t) channelCount; ++c)
        {
            // Adds bands 0 and 2, then 1 and 3, then both sums. Float addition depends on its
            // order, and this is the order in which the vector sums add; a plain left-to-right sum
            // would give the tail samples other bits.
            const auto& x = chunk.bands[c][(size_t) i].band;
            const float reference =
                (weight[0] * x[0] + weight[2] * x[2]) + (weight[1] * x[1] + weight[3] * x[3]);
            sum += (double) reference * reference;
        }

        referenceInput[i] = sum * inverseChannelCount;
    }

    int i = 0;

#if CORVANILE_OUTPUT_AVX2
    // Has to run before the locals below are loaded, because it advances the same members and
    // stores them back. It returns how many samples it finished: for a length of 10 that is 8, and
    // the one-sample loop takes the last two.
    if constexpr (wide && channelCount == 2)
        i = runStereoRunsWithAvx2 (settings, chunk, weight, inverseChannelCount, length);
#endif

    // The recursions run on locals: as members, every step would wait for the previous step's store
    // to come back. They share one loop so that their latencies overlap.
    double reference = referenceEnergy;
    double shaped = shapedEnergy;
    float follower = makeupGain;
    const double energyStep = energyCoefficient;
    const float followerStep = makeupCoefficient;
    const bool autoLevel = settings.autoLevel;
    const float maximumMakeup = settings.maximumMakeup;
    float* makeup = passes.makeup.data();

    // One sample of the level recursion, in the order the four-sample loops follow too: both
    // averages first, then the target from the new averages, then the follower.
    auto levelStep = [&] (int sample, double shapedInput) CORVANILE_LAMBDA
    {
        if constexpr (channelCount > 0)
        {
            reference += (referenceInput[sample] - reference) * energyStep;
            shaped += (shapedInput - shaped) * energyStep;
        }

        float makeupTarget = 1.0f;

        // Below the floors the quotient of two tiny averages would say little and could divide by
        // zero, so near silence the makeup heads back to 1.
        if (autoLevel && reference > 1.0e-9 && shaped > 1.0e-11)
        {
            const float ratio = (float) std::sqrt (reference / shaped);
            makeupTarget = ratio < 1.0f ? 1.0f : std::min (ratio, maximumMakeup);
        }

        // The follower keeps moving while auto level is off, then towards 1, although the output
        // gets exactly 1. Switching auto level on thus continues from the follower's present value
        // instead of an old one.
        follower += (makeupTarget - follower) * followerStep;
        makeup[sample] = autoLevel ? follower : 1.0f;
    };

#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 coefficient = _mm_set1_ps (bandCoefficient);
    // The gains stay in registers over the whole loop and return to the members after it.
    __m128 gain[2], shape[2];

    for (size_t c = 0; c < (size_t) channelCount; ++c)
    {
        gain[c] = _mm_loadu_ps (bandGainState[c].data());
        shape[c] = _mm_loadu_ps (shapeGainState[c].data());
    }

    // One sample of one channel: advances its gains, stores the gated bands and gives the audible
    // bands weighted by the shape gains.
    auto bandStep = [&] (size_t c, size_t n, __m128& gated) CORVANILE_LAMBDA
    {
        // The gain moves before it is applied: from 0 towards a target of 1 at 48 kHz, the first
        // sample is already scaled by about 0.041.
        gain[c] = smoothBands (gain[c], chunk.gainTarget[c][n], coefficient);
        shape[c] = smoothBands (shape[c], chunk.shapeTarget[c][n], coefficient);
        const __m128 x = _mm_loadu_ps (chunk.bands[c][n].band.data());
        gated = _mm_mul_ps (x, gain[c]);
        _mm_storeu_ps (passes.gated[c][n].data(), gated);
        // The shape gains never reach the output. They only yield the energy the audible bands
        // would have after shaping, which the makeup compares with their energy before it.
        return _mm_mul_ps (_mm_mul_ps (w, x), shape[c]);
    };

    for (; i + 4 <= length; i += 4)
    {
        __m128 shapedSums[channelCount > 0 ? channelCount : 1];

        // The channels share no state here, so each can run its four samples in one go.
        for (size_t c = 0; c < (size_t) channelCount; ++c)
        {
            const auto n = (size_t) i;
            __m128 gated[4], weighted[4];

            for (size_t j = 0; j < 4; ++j)
                weighted[j] = bandStep (c, n + j, gated[j]);

            _mm_storeu_ps (passes.wet[c].data() + n, sumsOfBands (gated[0], gated[1], gated[2], gated[3]));
            shapedSums[c] = sumsOfBands (weighted[0], weighted[1], weighted[2], weighted[3]);
        }

        alignas (16) double shapedInputs[4];
        energyInputs (shapedSums, shapedInputs);

        // The energy averages step by step; the makeup targets of the four samples then depend on no
        // recursion and come as vectors, without a branch, before the follower's four steps.
        __m128d references[2], shapedAverages[2];

        // Each average depends on the one before, so these steps stay scalar. They are kept in
        // pairs, because makeupTargets expects two doubles per register with the earlier sample in
        // the low lane.
        for (int pair = 0; pair < 2; ++pair)
        {
            double averages[2][2];

            for (int j = 0; j < 2; ++j)
            {
                if constexpr (channelCount > 0)
                {
                    // Pair and j together count the run's samples: pair 1 with j 0 is the third
                    // one, at i + 2.
                    reference += (referenceInput[i + 2 * pair + j] - reference) * energyStep;
                    shaped += (shapedInputs[2 * pair + j] - shaped) * energyStep;
                }

                averages[0][j] = reference;
                averages[1][j] = shaped;
            }

            references[pair] = _mm_set_pd (averages[0][1], averages[0][0]);
            shapedAverages[pair] = _mm_set_pd (averages[1][1], averages[1][0]);
        }

        alignas (16) float targets[4];
        // With auto level off the targets are all 1, the same value levelStep takes in that case.
        _mm_store_ps (targets, autoLevel ? makeupTargets (references, shapedAverages, maximumMakeup) : one);

        for (int j = 0; j < 4; ++j)
        {
            follower += (targets[j] - follower) * followerStep;
            makeup[i + j] = autoLevel ? follower : 1.0f;
        }
    }

    // Takes what the runs of four left, at most three samples, with the same operations, so a
    // chunk's length does not show in the result.
    for (; i < length; ++i)
    {
        double shapedInput = 0.0;

        for (size_t c = 0; c < (size_t) channelCount; ++c)
        {
            __m128 gated;
            const float shapedSum = sumOfBands (bandStep (c, (size_t) i, gated));
            passes.wet[c][(size_t) i] = sumOfBands (gated);
            shapedInput += (double) shapedSum * shapedSum;
        }

        levelStep (i, shapedInput * inverseChannelCount);
    }

    // The next chunk resumes from these gains; without the stores each chunk would repeat the
    // previous smoothing.
    for (size_t c = 0; c < (size_t) channelCount; ++c)
    {
        _mm_storeu_ps (bandGainState[c].data(), gain[c]);
        _mm_storeu_ps (shapeGainState[c].data(), shape[c]);
    }
#else
    // The form for targets without SSE2, one band at a time. It keeps the vector form's order of
    // operations: advance the gains, gate the band, then weight, sample and shape gain multiplied
    // from left to right.
    const float k = bandCoefficient;

    for (; i < length; ++i)
    {
        const auto n = (size_t) i;
        double shapedInput = 0.0;

        for (size_t c = 0; c < (size_t) channelCount; ++c)
        {
            const auto& x = chunk.bands[c][n].band;
            auto& gain = bandGainState[c];
            auto& shape = shapeGainState[c];
            auto& gated = passes.gated[c][n];
            BandFloats weighted;

            for (size_t b = 0; b < (size_t) numBands; ++b)
            {
                gain[b] += (chunk.gainTarget[c][n][b] - gain[b]) * k;
                shape[b] += (chunk.shapeTarget[c][n][b] - shape[b]) * k;
                gated[b] = x[b] * gain[b];
                weighted[b] = weight[b] * x[b] * shape[b];
            }

            passes.wet[c][n] = sumOfBands (gated);
            const float shapedSum = sumOfBands (weighted);
            shapedInput += (double) shapedSum * shapedSum;
        }

        levelStep (i, shapedInput * inverseChannelCount);
    }
#endif

    // The locals are the live state until here, so anything that reads these members must run
    // before the loop's locals are loaded or after this point.
    referenceEnergy = reference;
    shapedEnergy = shaped;
    makeupGain = follower;
}

#if CORVANILE_OUTPUT_AVX2
namespace
{
// sumsOfBands on both 128-bit halves at once: four samples of channel 0 in the low half, of channel 1
// in the high half.
[[gnu::target ("avx2")]] inline __m256 sumsOfBandsInHalves (__m256 first, __m256 second, __m256 third,
                                                            __m256 fourth) noexcept
{
    // For inputs a, b, c and d this gives a0+a2, a1+a3, b0+b2, b1+b3, and the second line does the
    // same for c and d. The last step adds the even and odd lanes, leaving one total per input in
    // the order a, b, c, d, added as the scalar sum adds them.
    const __m256 firstPair = _mm256_add_ps (_mm256_shuffle_ps (first, second, _MM_SHUFFLE (1, 0, 1, 0)),
                                            _mm256_shuffle_ps (first, second, _MM_SHUFFLE (3, 2, 3, 2)));
    const __m256 secondPair = _mm256_add_ps (_mm256_shuffle_ps (third, fourth, _MM_SHUFFLE (1, 0, 1, 0)),
                                             _mm256_shuffle_ps (third, fourth, _MM_SHUFFLE (3, 2, 3, 2)));
    return _mm256_add_ps (_mm256_shuffle_ps (firstPair, secondPair, _MM_SHUFFLE (2, 0, 2, 0)),
                          _mm256_shuffle_ps (firstPair, secondPair, _MM_SHUFFLE (3, 1, 3, 1)));
}

// Channel 0's four bands in the low half, channel 1's in the high half.
[[gnu::target ("avx2")]] inline __m256 bothChannels (const float* channel0, const float* channel1) noexcept
{
    // The cast leaves the high half undefined; the insert then fills it with channel 1.
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (channel0)), _mm_loadu_ps (channel1),
                                 1);
}
} // namespace

int OutputStage::runStereoRunsWithAvx2 (const BlockSettings& settings, const Chunk& chunk,
                                        const BandFloats& weight, double inverseChannelCount,
                                        int length) noexcept
{
    // Only whole runs of four are handled; the caller finishes the rest from the returned index.
    const int runs = length / 4;
    // The same four weights serve both channels, one copy in each half.
    const __m256 w = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (weight.data()));
    const __m256 coefficient = _mm256_set1_ps (bandCoefficient);
    const __m256d inverse = _mm256_set1_pd (inverseChannelCount);
    const __m256d referenceFloor = _mm256_set1_pd (1.0e-9);
    const __m256d shapedFloor = _mm256_set1_pd (1.0e-11);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 maximumMakeup = _mm_set1_ps (settings.maximumMakeup);
    const bool autoLevel = settings.autoLevel;
    const double energyStep = energyCoefficient;
    const float followerStep = makeupCoefficient;
    const double* referenceInput = passes.referenceInput.data();
    float* makeup = passes.makeup.data();

    __m256 gain = bothChannels (bandGainState[0].data(), bandGainState[1].data());
    __m256 shape = bothChannels (shapeGainState[0].data(), shapeGainState[1].data());
    double reference = referenceEnergy;
    double shaped = shapedEnergy;
    float follower = makeupGain;

    // Three stages, each a run of four samples behind the one before: the bands, the energy averages
    // with the makeup targets, the follower. Each stage then finds its inputs computed long before
    // (the division and square root above all), so the recursions advance side by side.
    alignas (32) double shapedInputs[4];
    // These two buffers link the stages: the band stage fills shapedInputs and the energy stage
    // fills targets, each for the following turn.
    alignas (16) float targets[4];

    // Two extra turns drain the stages. With two runs, turn 0 does the bands of run 0; turn 1 the
    // energies of run 0 and the bands of run 1; turn 2 the follower of run 0 and the energies of
    // run 1; turn 3 the follower of run 1. The stages stand in reverse order in the body so that
    // each reads its buffer before the stage ahead of it overwrites it.
    for (int run = 0; run < runs + 2; ++run)
    {
        if (run >= 2)
        {
            const auto first = (size_t) (4 * (run - 2));

            for (size_t j = 0; j < 4; ++j)
            {
                follower += (targets[j] - follower) * followerStep;
                makeup[first + j] = autoLevel ? follower : 1.0f;
            }
        }

        // Skips turn 0, when no shaped energy exists yet, and the last turn, when the final run
        // has already been averaged.
        if (run >= 1 && run <= runs)
        {
            const auto first = (size_t) (4 * (run - 1));
            double references[4], shapedAverages[4];

            for (size_t j = 0; j < 4; ++j)
            {
                reference += (referenceInput[first + j] - reference) * energyStep;
                shaped += (shapedInputs[j] - shaped) * energyStep;
                references[j] = reference;
                shapedAverages[j] = shaped;
            }

            if (autoLevel)
            {
                // Gathered from registers: a wide load of four separate stores would wait for them.
                const __m256d referenceAverages =
                    _mm256_set_pd (references[3], references[2], references[1], references[0]);
                const __m256d shapedValues = _mm256_set_pd (shapedAverages[3], shapedAverages[2],
                                                            shapedAverages[1], shapedAverages[0]);
                const __m128 ratio =
                    _mm256_cvtpd_ps (_mm256_sqrt_pd (_mm256_div_pd (referenceAverages, shapedValues)));
                // The ordered comparison is false for NaN, so such an average selects a target of
                // 1, as the scalar test does.
                const __m256 valid = _mm256_castpd_ps (
                    _mm256_and_pd (_mm256_cmp_pd (referenceAverages, referenceFloor, _CMP_GT_OQ),
                                   _mm256_cmp_pd (shapedValues, shapedFloor, _CMP_GT_OQ)));
                // Takes the low 32 bits of each 64-bit mask, which gives one float lane per
                // sample.
                const __m128 enabled =
                    _mm_shuffle_ps (_mm256_castps256_ps128 (valid), _mm256_extractf128_ps (valid, 1),
                                    _MM_SHUFFLE (2, 0, 2, 0));
                // The maximum has to be the first operand: the instruction returns its second one
                // when either is NaN, and that matches std::min (ratio, maximumMakeup) in
                // levelStep.
                const __m128 limited = _mm_min_ps (maximumMakeup, ratio);
                const __m128 belowOne = _mm_cmplt_ps (ratio, one);
                const __m128 target =
                    _mm_or_ps (_mm_and_ps (belowOne, one), _mm_andnot_ps (belowOne, limited));
                _mm_store_ps (targets,
                              _mm_or_ps (_mm_and_ps (enabled, target), _mm_andnot_ps (enabled, one)));
            }
            else
            {
                _mm_store_ps (targets, one);
            }
        }

        // The bands have no more runs in the last two turns; only the later stages still work
        // then.
        if (run < runs)
        {
            const auto first = (size_t) (4 * run);
            __m256 gated[4], weighted[4];

            for (size_t j = 0; j < 4; ++j)
            {
                const auto n = first + j;
                // Multiplication and addition are separate steps on purpose of equal results: a
                // fused one would round once instead of twice and part from the baseline's bits.
                gain = _mm256_add_ps (
                    gain, _mm256_mul_ps (_mm256_sub_ps (bothChannels (chunk.gainTarget[0][n].data(),
                                                                      chunk.gainTarget[1][n].data()),
                                                        gain),
                                         coefficient));
                shape = _mm256_add_ps (
                    shape, _mm256_mul_ps (_mm256_sub_ps (bothChannels (chunk.shapeTarget[0][n].data(),
                                                                       chunk.shapeTarget[1][n].data()),
                                                         shape),
                                          coefficient));
                const __m256 x = bothChannels (chunk.bands[0][n].band.data(), chunk.bands[1][n].band.data());
                gated[j] = _mm256_mul_ps (x, gain);
                // The peak meters and placeOnStage read the gated bands from here, so they are
                // stored as well as summed.
                _mm_storeu_ps (passes.gated[0][n].data(), _mm256_castps256_ps128 (gated[j]));
                _mm_storeu_ps (passes.gated[1][n].data(), _mm256_extractf128_ps (gated[j], 1));
                weighted[j] = _mm256_mul_ps (_mm256_mul_ps (w, x), shape);
            }

            const __m256 wet = sumsOfBandsInHalves (gated[0], gated[1], gated[2], gated[3]);
            _mm_storeu_ps (passes.wet[0].data() + first, _mm256_castps256_ps128 (wet));
            _mm_storeu_ps (passes.wet[1].data() + first, _mm256_extractf128_ps (wet, 1));

            // 0 + channel 0 squared + channel 1 squared, then the inverse channel count, as one sample
            // at a time adds them.
            const __m256 shapedSums =
                sumsOfBandsInHalves (weighted[0], weighted[1], weighted[2], weighted[3]);
            const __m256d left = _mm256_cvtps_pd (_mm256_castps256_ps128 (shapedSums));
            const __m256d right = _mm256_cvtps_pd (_mm256_extractf128_ps (shapedSums, 1));
            _mm256_store_pd (
                shapedInputs,
                _mm256_mul_pd (_mm256_add_pd (_mm256_add_pd (_mm256_setzero_pd(), _mm256_mul_pd (left, left)),
                                              _mm256_mul_pd (right, right)),
                               inverse));
        }
    }

    // Until here the members hold the state from before the call; the remaining samples in
    // runBandsAndLevel start from these stores.
    _mm_storeu_ps (bandGainState[0].data(), _mm256_castps256_ps128 (gain));
    _mm_storeu_ps (bandGainState[1].data(), _mm256_extractf128_ps (gain, 1));
    _mm_storeu_ps (shapeGainState[0].data(), _mm256_castps256_ps128 (shape));
    _mm_storeu_ps (shapeGainState[1].data(), _mm256_extractf128_ps (shape, 1));
    referenceEnergy = reference;
    shapedEnergy = shaped;
    makeupGain = follower;
    return 4 * runs;
}
#endif

// Finds, for each band, the largest magnitude of its contribution to the output: the dry weight
// times the band plus the wet weight times the gated band. The result grows over the block's
// chunks.
void OutputStage::trackPeaks (const Chunk& chunk, int inputs, int length) noexcept
{
    if (inputs <= 0 || length <= 0)
        return;

    const float* dryPart = passes.dryPart.data();
    const float* wetPart = passes.wetPart.data();

#if defined(__SSE2__)
    // Four running maxima per band, one per sample of a run of four, so that no step waits for the
    // previous one. The max of x86 keeps a NaN only until the next value, an order the split cannot
    // follow: the sum of the contributions shows whether there was one, and then the chunk runs again
    // one sample after the other.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 previous = _mm_loadu_ps (bandPeak.data());
    // The peaks so far seed just one of the four maxima, which is enough because all four are
    // merged at the end.
    __m128 runningPeaks[4]{ previous, _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
    __m128 probe = _mm_setzero_ps();
    // Rounds down to a multiple of four, for example 10 to 8.
    const int fullRuns = length & ~3;

    for (size_t c = 0; c < (size_t) inputs; ++c)
    {
        const auto& bands = chunk.bands[c];
        const auto& gated = passes.gated[c];

        for (int i = 0; i < fullRuns; i += 4)
        {
            const __m128 dry = _mm_loadu_ps (dryPart + i);
            const __m128 wet = _mm_loadu_ps (wetPart + i);
            // Each shuffle spreads one sample's weight over four lanes, as the four bands of a
            // sample share it.
            const __m128 dryParts[4]{ _mm_shuffle_ps (dry, dry, 0x00), _mm_shuffle_ps (dry, dry, 0x55),
                                      _mm_shuffle_ps (dry, dry, 0xaa), _mm_shuffle_ps (dry, dry, 0xff) };
            const __m128 wetParts[4]{ _mm_shuffle_ps (wet, wet, 0x00), _mm_shuffle_ps (wet, wet, 0x55),
                                      _mm_shuffle_ps (wet, wet, 0xaa), _mm_shuffle_ps (wet, wet, 0xff) };

            for (size_t j = 0; j < 4; ++j)
            {
                const auto n = (size_t) i + j;
                const __m128 level =
                    _mm_add_ps (_mm_mul_ps (dryParts[j], _mm_loadu_ps (bands[n].band.data())),
                                _mm_mul_ps (wetParts[j], _mm_loadu_ps (gated[n].data())));
                // A NaN stays in the sum once added. Infinities of opposite sign also make a NaN
                // here; that only costs the slower pass, not a different result.
                probe = _mm_add_ps (probe, level);
                runningPeaks[j] = _mm_max_ps (runningPeaks[j], _mm_andnot_ps (signBit, level));
            }
        }

        for (int i = fullRuns; i < length; ++i)
        {
            const auto n = (size_t) i;
            const __m128 level =
                _mm_add_ps (_mm_mul_ps (_mm_set1_ps (dryPart[i]), _mm_loadu_ps (bands[n].band.data())),
                            _mm_mul_ps (_mm_set1_ps (wetPart[i]), _mm_loadu_ps (gated[n].data())));
            probe = _mm_add_ps (probe, level);
            runningPeaks[0] = _mm_max_ps (runningPeaks[0], _mm_andnot_ps (signBit, level));
        }
    }

    // A value is unordered with itself only if it is NaN, so a zero mask means that no lane met
    // one.
    if (_mm_movemask_ps (_mm_cmpunord_ps (probe, probe)) == 0)
    {
        _mm_storeu_ps (bandPeak.data(), _mm_max_ps (_mm_max_ps (runningPeaks[0], runningPeaks[1]),
                                                    _mm_max_ps (runningPeaks[2], runningPeaks[3])));
        return;
    }
#endif

    // Reached after a NaN, or without SSE2. bandPeak has not been written yet, so the pass in
    // order starts from the same peaks.
    trackPeaksInOrder (chunk, inputs, length);
}

// The reference order for the peaks: channel by channel, and within a channel sample by sample,
// starting from the peaks of the earlier chunks.
void OutputStage::trackPeaksInOrder (const Chunk& chunk, int inputs, int length) noexcept
{
    BandFloats peaks = bandPeak;

    for (size_t c = 0; c < (size_t) inputs; ++c)
        for (size_t i = 0; i < (size_t) length; ++i)
            trackBandPeaks (chunk.bands[c][i].band, passes.gated[c][i], passes.dryPart[i], passes.wetPart[i],
                            peaks);

    bandPeak = peaks;
}

#if CORVANILE_OUTPUT_AVX2
void OutputStage::trackPeaksWithAvx2 (const Chunk& chunk, int inputs, int length) noexcept
{
    if (inputs <= 0 || length <= 0)
        return;

    // As in trackPeaks: running maxima side by side, and the contributions' sum as the NaN probe; a
    // NaN among the previous peaks sends the chunk the sequential way as well.
    const __m128 previous = _mm_loadu_ps (bandPeak.data());
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    // Each register holds two samples of four bands, so a sample's weight has to fill one half:
    // lowPair spreads weights 0 and 1, highPair weights 2 and 3.
    const __m256i lowPair = _mm256_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i highPair = _mm256_setr_epi32 (2, 2, 2, 2, 3, 3, 3, 3);
    __m256 runningPeaks[2]{ _mm256_setzero_ps(), _mm256_setzero_ps() };
    // Seeds the probe with the earlier peaks. They join the maxima only at the very end here, not
    // at the start as in trackPeaks, so a NaN among them would come out differently without the
    // pass in order.
    __m256 probe = _mm256_insertf128_ps (_mm256_setzero_ps(), previous, 0);
    const int fullRuns = length & ~3;

    for (size_t c = 0; c < (size_t) inputs; ++c)
    {
        const float* bands = chunk.bands[c][0].band.data();
        const float* gated = passes.gated[c][0].data();
        int i = 0;

        for (; i < fullRuns; i += 4)
        {
            // The high half is undefined after the cast, but the permutations read only lanes 0 to
            // 3.
            const __m256 dry = _mm256_castps128_ps256 (_mm_loadu_ps (passes.dryPart.data() + i));
            const __m256 wet = _mm256_castps128_ps256 (_mm_loadu_ps (passes.wetPart.data() + i));
            const __m256 dryParts[2]{ _mm256_permutevar8x32_ps (dry, lowPair),
                                      _mm256_permutevar8x32_ps (dry, highPair) };
            const __m256 wetParts[2]{ _mm256_permutevar8x32_ps (wet, lowPair),
                                      _mm256_permutevar8x32_ps (wet, highPair) };

            for (int pair = 0; pair < 2; ++pair)
            {
                // An index in floats, four per sample: for i = 8 and pair 1 it is 40, band 0 of
                // sample 10.
                const int n = 4 * (i + 2 * pair);
                const __m256 level =
                    _mm256_add_ps (_mm256_mul_ps (dryParts[pair], _mm256_loadu_ps (bands + n)),
                                   _mm256_mul_ps (wetParts[pair], _mm256_loadu_ps (gated + n)));
                probe = _mm256_add_ps (probe, level);
                runningPeaks[pair] = _mm256_max_ps (runningPeaks[pair], _mm256_andnot_ps (signBit, level));
            }
        }

        for (; i < length; ++i)
        {
            const __m128 level = _mm_add_ps (
                _mm_mul_ps (_mm_set1_ps (passes.dryPart[(size_t) i]), _mm_loadu_ps (bands + 4 * i)),
                _mm_mul_ps (_mm_set1_ps (passes.wetPart[(size_t) i]), _mm_loadu_ps (gated + 4 * i)));
            // A single sample fills only the low half; the zeros above it change neither the probe
            // nor the maxima.
            probe = _mm256_add_ps (probe, _mm256_insertf128_ps (_mm256_setzero_ps(), level, 0));
            runningPeaks[0] = _mm256_max_ps (
                runningPeaks[0],
                _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_andnot_ps (_mm_set1_ps (-0.0f), level), 0));
        }
    }

    // Adding the halves keeps a NaN from either one, so a single four-lane test covers both.
    const __m128 probeHalves = _mm_add_ps (_mm256_castps256_ps128 (probe), _mm256_extractf128_ps (probe, 1));

    if (_mm_movemask_ps (_mm_cmpunord_ps (probeHalves, probeHalves)) != 0)
    {
        trackPeaksInOrder (chunk, inputs, length);
        return;
    }

    // Merges the two registers, then their halves, then the peaks of the earlier chunks.
    const __m256 both = _mm256_max_ps (runningPeaks[0], runningPeaks[1]);
    const __m128 halves = _mm_max_ps (_mm256_castps256_ps128 (both), _mm256_extractf128_ps (both, 1));
    _mm_storeu_ps (bandPeak.data(), _mm_max_ps (previous, halves));
}
#endif

bool OutputStage::writeChannel (const Chunk& chunk, int channel, float* destination, int length) noexcept
{
    // The clip detector sees the output before a non-finite sample is silenced.
    const float* dry = chunk.dry[(size_t) channel].data();
    const float* wet = passes.wet[(size_t) channel].data();
    const float* mix = passes.mix.data();
    const float* outputGain = passes.outputGain.data();
    const float* bypassAmount = passes.bypassAmount.data();
    const float* makeup = passes.makeup.data();
    bool reachedThreshold = false;
    int i = 0;

#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 threshold = _mm_set1_ps (clipThreshold);
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    __m128 reached = _mm_setzero_ps();

    for (; i + 4 <= length; i += 4)
    {
        const __m128 drySamples = _mm_loadu_ps (dry + i);
        const __m128 mixes = _mm_loadu_ps (mix + i);
        const __m128 bypass = _mm_loadu_ps (bypassAmount + i);
        // Makeup scales the wet part only. With dry 0.4, made-up wet 0.8, mix 0.25 and output gain
        // 0.5, the processed sample is (0.3 + 0.2) * 0.5 = 0.25; a bypass amount of 0.5 then fades
        // it halfway to the dry sample, 0.325.
        const __m128 wetSamples = _mm_mul_ps (_mm_loadu_ps (wet + i), _mm_loadu_ps (makeup + i));
        const __m128 processed = _mm_mul_ps (
            _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, mixes), drySamples), _mm_mul_ps (mixes, wetSamples)),
            _mm_loadu_ps (outputGain + i));
        const __m128 faded = _mm_add_ps (processed, _mm_mul_ps (_mm_sub_ps (drySamples, processed), bypass));
        // At full bypass the dry sample is selected rather than computed, since processed + (dry -
        // processed) can round away from it and would pass on a NaN of the wet path.
        const __m128 fullyBypassed = _mm_cmpge_ps (bypass, one);
        const __m128 out =
            _mm_or_ps (_mm_and_ps (fullyBypassed, drySamples), _mm_andnot_ps (fullyBypassed, faded));
        const __m128 magnitude = _mm_andnot_ps (signBit, out);
        // An infinite sample counts as reaching the threshold; a NaN compares false and does not.
        // The masks are collected without a branch and read once after the loop.
        reached = _mm_or_ps (reached, _mm_cmpge_ps (magnitude, threshold));
        // The magnitude is below infinity only for finite samples, so the mask turns infinities
        // and NaN into 0.
        _mm_storeu_ps (destination + i, _mm_and_ps (out, _mm_cmplt_ps (magnitude, infinity)));
    }

    reachedThreshold = _mm_movemask_ps (reached) != 0;
#endif

    for (; i < length; ++i)
    {
        const float drySample = dry[i];
        const float wetSample = wet[i] * makeup[i];
        const float processed = ((1.0f - mix[i]) * drySample + mix[i] * wetSample) * outputGain[i];
        const float faded = processed + (drySample - processed) * bypassAmount[i];
        float out = bypassAmount[i] >= 1.0f ? drySample : faded;
        // Continues from the vector loop's result, so one early hit holds for the whole channel.
        // The test comes before the next line, which would hide an infinite sample from it.
        reachedThreshold = reachedThreshold || std::abs (out) >= clipThreshold;
        out = std::isfinite (out) ? out : 0.0f;
        destination[i] = out;
    }

    return reachedThreshold;
}
} // namespace corvanile
