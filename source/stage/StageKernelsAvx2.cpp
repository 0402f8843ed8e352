/*
 * Computes the four Stage inner loops in wide registers: the ear convolution, the diffuse tail,
 * the held mix and the early reflections. On x86-64 the full registers are worked through first,
 * and the remainder is finished by a narrower loop or handed to the scalar form. On other
 * processors the same names forward to the scalar forms, so callers link either way. No state
 * lives here: the tail carries its low-pass state in and out through StageTailState. Caller
 * buffers are read and written with unaligned access, so a stretch may start at any sample.
 */
#include "stage/StageKernels.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace corvanile
{
#if defined(__x86_64__) || defined(_M_X64)
// Built with -mavx2 -mfma; called only after the processor check of stageConvolve().
void stageConvolveAvx2 (const float* x, const float* taps, int count, float* out, int length) noexcept
{
    // Eight outputs to a register, four registers at a time so that their FMA chains overlap; each
    // output still sums its taps in order, whichever group it falls in.
    int n = 0;
    // A length of 72 takes two rounds here, up to n = 64, and one round of the loop below.
    for (; n + 32 <= length; n += 32)
    {
        __m256 a = _mm256_setzero_ps(), b = a, c = a, d = a;
        for (int j = 0; j < count; ++j)
        {
            const __m256 tap = _mm256_set1_ps (taps[j]);
            // The input window moves on by one sample per tap, so the last tap of a round reads as
            // far as x[n + 31 + count - 1].
            const float* at = x + n + j;
            a = _mm256_fmadd_ps (tap, _mm256_loadu_ps (at), a);
            b = _mm256_fmadd_ps (tap, _mm256_loadu_ps (at + 8), b);
            c = _mm256_fmadd_ps (tap, _mm256_loadu_ps (at + 16), c);
            d = _mm256_fmadd_ps (tap, _mm256_loadu_ps (at + 24), d);
        }
        _mm256_storeu_ps (out + n, a);
        _mm256_storeu_ps (out + n + 8, b);
        _mm256_storeu_ps (out + n + 16, c);
        _mm256_storeu_ps (out + n + 24, d);
    }
    // The last group is computed whole: a length of 20 writes 24 outputs and reads up to x[23 +
    // count - 1].
    for (; n < length; n += 8)
    {
        __m256 sum = _mm256_setzero_ps();
        for (int j = 0; j < count; ++j)
            sum = _mm256_fmadd_ps (_mm256_set1_ps (taps[j]), _mm256_loadu_ps (x + n + j), sum);
        _mm256_storeu_ps (out + n, sum);
    }
}

// Makes two passes over the same slots. The first replaces each line's samples with their damped
// values; the second mixes those and writes back what enters the lines. The passes can be
// separated because a low-pass depends only on its own line's deliveries, and because count stops
// at the nearest wrap, so nothing written by the mix is delivered again within the call.
float stageTailAvx2 (StageTailState& state, const float* feed, float* outLeft, float* outRight,
                     int count) noexcept
{
    float* const l0 = state.lines[0];
    float* const l1 = state.lines[1];
    float* const l2 = state.lines[2];
    float* const l3 = state.lines[3];

    // The low-passes: one register holds the four lines' states; four samples of each line are loaded
    // and transposed so that each step is one sample of all four. Still one sample after another.
    const __m128 c = _mm_set1_ps (state.coefficient);
    __m128 damp = _mm_loadu_ps (state.damp);
    int n = 0;
    for (; n + 4 <= count; n += 4)
    {
        __m128 s0 = _mm_loadu_ps (l0 + n), s1 = _mm_loadu_ps (l1 + n), s2 = _mm_loadu_ps (l2 + n),
               s3 = _mm_loadu_ps (l3 + n);
        _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
        // Each step starts from the state the previous one left, so the four must stay in sample
        // order. With a coefficient of 0.25, state 0 and a steady input of 1, the states run 0.25,
        // 0.4375.
        damp = _mm_fmadd_ps (_mm_sub_ps (s0, damp), c, damp);
        s0 = damp;
        damp = _mm_fmadd_ps (_mm_sub_ps (s1, damp), c, damp);
        s1 = damp;
        damp = _mm_fmadd_ps (_mm_sub_ps (s2, damp), c, damp);
        s2 = damp;
        damp = _mm_fmadd_ps (_mm_sub_ps (s3, damp), c, damp);
        s3 = damp;
        // The second transpose restores one register per line, so the damped samples go back where
        // they came from.
        _MM_TRANSPOSE4_PS (s0, s1, s2, s3);
        _mm_storeu_ps (l0 + n, s0);
        _mm_storeu_ps (l1 + n, s1);
        _mm_storeu_ps (l2 + n, s2);
        _mm_storeu_ps (l3 + n, s3);
    }
    // Up to three samples are left; they use the same fused step, so the filter's arithmetic does
    // not depend on where a run is cut.
    for (; n < count; ++n)
    {
        const __m128 s = _mm_setr_ps (l0[n], l1[n], l2[n], l3[n]);
        damp = _mm_fmadd_ps (_mm_sub_ps (s, damp), c, damp);
        alignas (16) float d[4];
        _mm_store_ps (d, damp);
        l0[n] = d[0], l1[n] = d[1], l2[n] = d[2], l3[n] = d[3];
    }
    _mm_storeu_ps (state.damp, damp);

    // The mix, eight samples at a time.
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 f0 = _mm256_set1_ps (state.feedback[0]), f1 = _mm256_set1_ps (state.feedback[1]),
                 f2 = _mm256_set1_ps (state.feedback[2]), f3 = _mm256_set1_ps (state.feedback[3]);
    // Only the sign bit is set in -0.0f, so andnot with it yields the absolute value.
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    __m256 peaks = _mm256_setzero_ps();
    n = 0;
    for (; n + 8 <= count; n += 8)
    {
        // All four lines must be read before the first store, which overwrites these same slots.
        const __m256 y0 = _mm256_loadu_ps (l0 + n), y1 = _mm256_loadu_ps (l1 + n),
                     y2 = _mm256_loadu_ps (l2 + n), y3 = _mm256_loadu_ps (l3 + n);
        // Sums and differences of pairs, combined once more below, give the four Hadamard rows
        // with eight additions instead of twelve. The factor of a half keeps the energy:
        // deliveries 1, 0, 0, 0 become 0.5 four times, whose squares add up to 1.
        const __m256 a = _mm256_add_ps (y0, y1), d = _mm256_sub_ps (y0, y1), e = _mm256_add_ps (y2, y3),
                     g = _mm256_sub_ps (y2, y3);
        const __m256 in = _mm256_loadu_ps (feed + n);
        _mm256_storeu_ps (l0 + n, _mm256_fmadd_ps (f0, _mm256_mul_ps (half, _mm256_add_ps (a, e)), in));
        _mm256_storeu_ps (l1 + n, _mm256_fmadd_ps (f1, _mm256_mul_ps (half, _mm256_add_ps (d, g)), in));
        _mm256_storeu_ps (l2 + n, _mm256_fmadd_ps (f2, _mm256_mul_ps (half, _mm256_sub_ps (a, e)), in));
        _mm256_storeu_ps (l3 + n, _mm256_fmadd_ps (f3, _mm256_mul_ps (half, _mm256_sub_ps (d, g)), in));
        // The outputs come from the deliveries, not from what was just stored, so a sample fed in
        // now is heard only after it has travelled through a line.
        const __m256 left = _mm256_mul_ps (half, _mm256_add_ps (y0, y2));
        const __m256 right = _mm256_mul_ps (half, _mm256_sub_ps (y1, y3));
        _mm256_storeu_ps (outLeft + n, left);
        _mm256_storeu_ps (outRight + n, right);
        peaks = _mm256_max_ps (
            peaks, _mm256_add_ps (_mm256_andnot_ps (signBit, left), _mm256_andnot_ps (signBit, right)));
    }
    // Folds the eight lane maxima into one: the upper four onto the lower four, then two onto two,
    // then the last pair.
    const __m128 wide = _mm_max_ps (_mm256_castps256_ps128 (peaks), _mm256_extractf128_ps (peaks, 1));
    const __m128 pairs = _mm_max_ps (wide, _mm_movehl_ps (wide, wide));
    float peak = _mm_cvtss_f32 (_mm_max_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));

    // Up to seven samples are left, mixed in plain floats and carrying on from the peak found so
    // far.
    for (; n < count; ++n)
    {
        const float y0 = l0[n], y1 = l1[n], y2 = l2[n], y3 = l3[n];
        const float a = y0 + y1, d = y0 - y1, e = y2 + y3, g = y2 - y3;
        const float in = feed[n];
        l0[n] = in + state.feedback[0] * (0.5f * (a + e));
        l1[n] = in + state.feedback[1] * (0.5f * (d + g));
        l2[n] = in + state.feedback[2] * (0.5f * (a - e));
        l3[n] = in + state.feedback[3] * (0.5f * (d - g));
        const float left = 0.5f * (y0 + y2), right = 0.5f * (y1 - y3);
        outLeft[n] = left;
        outRight[n] = right;
        peak = std::max (peak, std::abs (left) + std::abs (right));
    }
    return peak;
}

// The same bits as the scalar forms: the compiler may not fuse these functions' multiplies and adds.
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#else
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif
void stageMixHeldAvx2 (const StageHeldMix& mix, float* sumLeft, float* sumRight, int count) noexcept
{
    // Weights of the panned path and the ear products: binaural 0.25 with gain 0.8 keeps 0.75 of
    // the first and takes 0.2 of the second.
    const float keepScalar = 1.0f - mix.binaural, earsScalar = mix.binaural * mix.gain;
    const __m256 width = _mm256_set1_ps (mix.width), tone = _mm256_set1_ps (mix.tone),
                 panLeft = _mm256_set1_ps (mix.panLeft), panRight = _mm256_set1_ps (mix.panRight),
                 keep = _mm256_set1_ps (keepScalar), ears = _mm256_set1_ps (earsScalar);
    int n = 0;
    for (; n + 8 <= count; n += 8)
    {
        const __m256 mid = _mm256_loadu_ps (mix.mid + n);
        const __m256 side = _mm256_mul_ps (_mm256_loadu_ps (mix.difference + n), width);
        const __m256 l = _mm256_mul_ps (panLeft, _mm256_mul_ps (tone, _mm256_add_ps (mid, side)));
        const __m256 r = _mm256_mul_ps (panRight, _mm256_mul_ps (tone, _mm256_sub_ps (mid, side)));
        // Multiplies and adds in the scalar form's order, unfused: the same bits wherever a stretch
        // starts.
        __m256 outLeft =
            _mm256_add_ps (_mm256_mul_ps (keep, l),
                           _mm256_mul_ps (ears, _mm256_add_ps (_mm256_loadu_ps (mix.earLeft + n), side)));
        __m256 outRight =
            _mm256_add_ps (_mm256_mul_ps (keep, r),
                           _mm256_mul_ps (ears, _mm256_sub_ps (_mm256_loadu_ps (mix.earRight + n), side)));
        // Reflections go in before the tail, and the existing sum comes last; regrouping these
        // additions would change the rounding.
        outLeft = _mm256_add_ps (_mm256_add_ps (outLeft, _mm256_loadu_ps (mix.reflectionLeft + n)),
                                 _mm256_loadu_ps (mix.tailLeft + n));
        outRight = _mm256_add_ps (_mm256_add_ps (outRight, _mm256_loadu_ps (mix.reflectionRight + n)),
                                  _mm256_loadu_ps (mix.tailRight + n));
        _mm256_storeu_ps (sumLeft + n, _mm256_add_ps (_mm256_loadu_ps (sumLeft + n), outLeft));
        _mm256_storeu_ps (sumRight + n, _mm256_add_ps (_mm256_loadu_ps (sumRight + n), outRight));
    }
    if (n < count)
    {
        // The copy's pointers are moved past the finished samples, leaving the caller's struct
        // untouched. With a count of 20, n is 16 and the scalar form mixes the last 4.
        StageHeldMix rest = mix;
        for (const float** p :
             { &rest.mid, &rest.difference, &rest.earLeft, &rest.earRight, &rest.reflectionLeft,
               &rest.reflectionRight, &rest.tailLeft, &rest.tailRight })
            *p += n;
        stageMixHeldScalar (rest, sumLeft + n, sumRight + n, count - n);
    }
}

// Adds to both channels without clearing them, so several reflections can be accumulated by
// repeated calls. It reads count + 1 values from older, one more than it writes to each output.
void stageEchoAvx2 (const float* older, float fraction, float gainLeft, float gainRight, float* left,
                    float* right, int count) noexcept
{
    const __m256 f = _mm256_set1_ps (fraction), gl = _mm256_set1_ps (gainLeft),
                 gr = _mm256_set1_ps (gainRight);
    int n = 0;
    for (; n + 8 <= count; n += 8)
    {
        // Two loads one sample apart supply both neighbours. With b = 1, a = 3 and f = 0.25 the
        // echo is 3 + (1 - 3) * 0.25 = 2.5.
        const __m256 b = _mm256_loadu_ps (older + n), a = _mm256_loadu_ps (older + n + 1);
        const __m256 echo = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), f));
        _mm256_storeu_ps (left + n, _mm256_add_ps (_mm256_loadu_ps (left + n), _mm256_mul_ps (gl, echo)));
        _mm256_storeu_ps (right + n, _mm256_add_ps (_mm256_loadu_ps (right + n), _mm256_mul_ps (gr, echo)));
    }
    if (n < count)
        stageEchoScalar (older + n, fraction, gainLeft, gainRight, left + n, right + n, count - n);
}
#ifdef __clang__
#pragma STDC FP_CONTRACT ON
#else
#pragma GCC pop_options
#endif
#else
void stageConvolveAvx2 (const float* x, const float* taps, int count, float* out, int length) noexcept
{
    stageConvolveScalar (x, taps, count, out, length);
}

void stageMixHeldAvx2 (const StageHeldMix& mix, float* sumLeft, float* sumRight, int count) noexcept
{
    stageMixHeldScalar (mix, sumLeft, sumRight, count);
}

void stageEchoAvx2 (const float* older, float fraction, float gainLeft, float gainRight, float* left,
                    float* right, int count) noexcept
{
    stageEchoScalar (older, fraction, gainLeft, gainRight, left, right, count);
}

// The state is passed on by reference, so the lines and damp are updated for the next call here
// too.
float stageTailAvx2 (StageTailState& state, const float* feed, float* outLeft, float* outRight,
                     int count) noexcept
{
    return stageTailScalar (state, feed, outLeft, outRight, count);
}
#endif
} // namespace corvanile
