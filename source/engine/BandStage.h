#pragma once

#include "crossover/LegacySplitter.h"
#include "parameters/ParameterLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanile
{
// Four band values held together, one per band; the per-sample gain stage works on all four at once.
using BandFloats = std::array<float, numBands>;

// The sum of a sample's four band values, always added as (b0 + b2) + (b1 + b3): the band stage, the
// level tracking and the output all depend on that order, in every form below.
inline float sumOfBands (const BandFloats& bands) noexcept
{
    return (bands[0] + bands[2]) + (bands[1] + bands[3]);
}

#if defined(__SSE2__)
// One sample's four bands in one register, summed in the order above.
inline float sumOfBands (__m128 bands) noexcept
{
    const __m128 halves = _mm_add_ps (bands, _mm_movehl_ps (bands, bands)); // b0+b2 b1+b3
    return _mm_cvtss_f32 (_mm_add_ss (halves, _mm_shuffle_ps (halves, halves, 1)));
}

// Four consecutive samples' bands (one register each) to their four sums, one lane per sample, in the
// same order and with the same operands first as the single-sample form.
inline __m128 sumsOfBands (__m128 first, __m128 second, __m128 third, __m128 fourth) noexcept
{
    const __m128 firstPair = _mm_add_ps (_mm_movelh_ps (first, second), _mm_movehl_ps (second, first));
    const __m128 secondPair = _mm_add_ps (_mm_movelh_ps (third, fourth), _mm_movehl_ps (fourth, third));
    // Each pair now holds, per sample, b0+b2 then b1+b3.
    const __m128 evens = _mm_shuffle_ps (firstPair, secondPair, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 odds = _mm_shuffle_ps (firstPair, secondPair, _MM_SHUFFLE (3, 1, 3, 1));
    return _mm_add_ps (evens, odds);
}

// One step of the one-pole smoothing of four band gains: state + (target − state) × coefficient.
inline __m128 smoothBands (__m128 state, const BandFloats& target, __m128 coefficient) noexcept
{
    return _mm_add_ps (state, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (target.data()), state), coefficient));
}
#endif

// Running block peak of each band's contribution: |dryPart × band + wetPart × gated band|. With SSE, a
// NaN contribution becomes the peak and the next contribution replaces it.
inline void trackBandPeaks (const BandFloats& samples, const BandFloats& gated, float dryPart, float wetPart,
                            BandFloats& peaks) noexcept
{
#if defined(__SSE2__)
    const __m128 level = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (dryPart), _mm_loadu_ps (samples.data())),
                                     _mm_mul_ps (_mm_set1_ps (wetPart), _mm_loadu_ps (gated.data())));
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), level);
    _mm_storeu_ps (peaks.data(), _mm_max_ps (_mm_loadu_ps (peaks.data()), magnitude));
#else
    for (size_t b = 0; b < (size_t) numBands; ++b)
        peaks[b] = std::max (peaks[b], std::abs (dryPart * samples[b] + wetPart * gated[b]));
#endif
}
} // namespace corvanile
