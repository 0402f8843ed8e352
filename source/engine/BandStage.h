#pragma once

#include "crossover/LegacySplitter.h"
#include "parameters/ParameterLayout.h"

#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanile
{
// Four band values held together, one per band; the per-sample gain stage works on all four at once.
using BandFloats = std::array<float, numBands>;

struct BandStageResult
{
    float wet = 0.0f;       // sum of the gated bands
    float reference = 0.0f; // sum of the audible bands
    float shaped = 0.0f;    // sum of the audible bands weighted by their smoothed shape gains
};

#if defined(__SSE2__)
// One sample of one channel's gate stage with the smoothed gains g and h held in registers.
inline BandStageResult bandStageStep (const BandFloats& samples, const BandFloats& gainTarget,
                                      const BandFloats& shapeTarget, __m128 w, __m128 coefficient, __m128& g,
                                      __m128& h, BandFloats& gated) noexcept
{
    // Band samples arrive from the splitter as two register halves; gathering them one by one avoids a
    // stalled 16-byte reload of two 8-byte stores.
    const __m128 x = _mm_setr_ps (samples[0], samples[1], samples[2], samples[3]);
    g = _mm_add_ps (g, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (gainTarget.data()), g), coefficient));
    h = _mm_add_ps (h, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (shapeTarget.data()), h), coefficient));

    const __m128 out = _mm_mul_ps (x, g);
    _mm_storeu_ps (gated.data(), out);

    const __m128 reference = _mm_mul_ps (w, x);
    const __m128 shaped = _mm_mul_ps (reference, h);

    // Horizontal sums of the three vectors without a trip through memory: pair them up, then fold.
    const __m128 low = _mm_unpacklo_ps (out, reference);  // o0 r0 o1 r1
    const __m128 high = _mm_unpackhi_ps (out, reference); // o2 r2 o3 r3
    const __m128 pairs = _mm_add_ps (low, high);          // o0+o2 r0+r2 o1+o3 r1+r3
    const __m128 both = _mm_add_ps (pairs, _mm_movehl_ps (pairs, pairs));
    const __m128 shapedHalves = _mm_add_ps (shaped, _mm_movehl_ps (shaped, shaped));
    const __m128 shapedSum = _mm_add_ss (shapedHalves, _mm_shuffle_ps (shapedHalves, shapedHalves, 1));

    return { _mm_cvtss_f32 (both), _mm_cvtss_f32 (_mm_shuffle_ps (both, both, 1)),
             _mm_cvtss_f32 (shapedSum) };
}
#endif

// One channel's gate stage for one sample: smooths the band and shape gains toward their targets
// (one-pole, coefficient k), gates the band samples and forms the sums for the output and for the
// level tracking. An inaudible band has a zero gain target and a zero weight. Audio thread.
inline BandStageResult runBandStage (const BandFloats& samples, const BandFloats& gainTarget,
                                     const BandFloats& shapeTarget, const BandFloats& weight, float k,
                                     BandFloats& gain, BandFloats& shape, BandFloats& gated) noexcept
{
#if defined(__SSE2__)
    __m128 g = _mm_loadu_ps (gain.data());
    __m128 h = _mm_loadu_ps (shape.data());
    const auto result = bandStageStep (samples, gainTarget, shapeTarget, _mm_loadu_ps (weight.data()),
                                       _mm_set1_ps (k), g, h, gated);
    _mm_storeu_ps (gain.data(), g);
    _mm_storeu_ps (shape.data(), h);
    return result;
#else
    BandStageResult result;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        gain[b] += (gainTarget[b] - gain[b]) * k;
        shape[b] += (shapeTarget[b] - shape[b]) * k;
        gated[b] = samples[b] * gain[b];
    }

    result.wet = (gated[0] + gated[2]) + (gated[1] + gated[3]);
    result.reference =
        (weight[0] * samples[0] + weight[2] * samples[2]) + (weight[1] * samples[1] + weight[3] * samples[3]);
    result.shaped = (weight[0] * samples[0] * shape[0] + weight[2] * samples[2] * shape[2]) +
                    (weight[1] * samples[1] * shape[1] + weight[3] * samples[3] * shape[3]);
    return result;
#endif
}

// The band stage over `length` samples of `channelCount` channels (at most 2) at once: the same
// steps as runBandStage per sample and channel, the channels' smoothing recursions interleaved so
// that they run side by side. Writes the gated bands and the three sums per sample.
template <int channelCount>
inline void runBandStages (const std::array<const BandSamples*, 2>& samples,
                           const std::array<const BandFloats*, 2>& gainTargets,
                           const std::array<const BandFloats*, 2>& shapeTargets, const BandFloats& weight,
                           float k, std::array<BandFloats, 2>& gain, std::array<BandFloats, 2>& shape,
                           const std::array<BandFloats*, 2>& gated,
                           const std::array<BandStageResult*, 2>& sums, int length) noexcept
{
#if defined(__SSE2__)
    const __m128 w = _mm_loadu_ps (weight.data());
    const __m128 coefficient = _mm_set1_ps (k);
    __m128 g[2], h[2];

    for (int c = 0; c < channelCount; ++c)
    {
        g[c] = _mm_loadu_ps (gain[(size_t) c].data());
        h[c] = _mm_loadu_ps (shape[(size_t) c].data());
    }

    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channelCount; ++c)
            sums[(size_t) c][i] =
                bandStageStep (samples[(size_t) c][i].band, gainTargets[(size_t) c][i],
                               shapeTargets[(size_t) c][i], w, coefficient, g[c], h[c], gated[(size_t) c][i]);

    for (int c = 0; c < channelCount; ++c)
    {
        _mm_storeu_ps (gain[(size_t) c].data(), g[c]);
        _mm_storeu_ps (shape[(size_t) c].data(), h[c]);
    }
#else
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channelCount; ++c)
            sums[(size_t) c][i] = runBandStage (samples[(size_t) c][i].band, gainTargets[(size_t) c][i],
                                                shapeTargets[(size_t) c][i], weight, k, gain[(size_t) c],
                                                shape[(size_t) c], gated[(size_t) c][i]);
#endif
}

// out = from + (to − from) × t for the four bands.
inline void interpolateBands (const BandFloats& from, const BandFloats& to, float t, BandFloats& out) noexcept
{
#if defined(__SSE2__)
    const __m128 a = _mm_loadu_ps (from.data());
    _mm_storeu_ps (out.data(),
                   _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (to.data()), a), _mm_set1_ps (t))));
#else
    for (size_t b = 0; b < (size_t) numBands; ++b)
        out[b] = from[b] + (to[b] - from[b]) * t;
#endif
}

// Running block peak of each band's contribution: |dryPart × band + wetPart × gated band|.
inline void trackBandPeaks (const BandFloats& samples, const BandFloats& gated, float dryPart, float wetPart,
                            BandFloats& peaks) noexcept
{
#if defined(__SSE2__)
    const __m128 x = _mm_setr_ps (samples[0], samples[1], samples[2], samples[3]);
    const __m128 level = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (dryPart), x),
                                     _mm_mul_ps (_mm_set1_ps (wetPart), _mm_loadu_ps (gated.data())));
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), level);
    _mm_storeu_ps (peaks.data(), _mm_max_ps (_mm_loadu_ps (peaks.data()), magnitude));
#else
    for (size_t b = 0; b < (size_t) numBands; ++b)
        peaks[b] = std::max (peaks[b], std::abs (dryPart * samples[b] + wetPart * gated[b]));
#endif
}
} // namespace corvanile
