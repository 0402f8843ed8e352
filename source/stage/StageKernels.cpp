/*
 * Holds the plain loops behind the Stage's sound (filtering, reverberant tail, final mix and
 * echoes) and picks the version to run. Each selector returns a function pointer, to the AVX2
 * version if the processor has both AVX2 and FMA and to the scalar one here otherwise. The loops
 * keep nothing between calls except what the tail stores in its state.
 */
#include "stage/StageKernels.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
// Writes whole groups of 8: length 20 fills 24 outputs, so out needs that room and x must hold 24
// + count - 1 samples. taps[0] meets the earliest sample of each window, so a convolution needs
// its taps in reversed time order.
void stageConvolveScalar (const float* x, const float* taps, int count, float* out, int length) noexcept
{
    const int rounded = (length + 7) / 8 * 8;
    for (int n = 0; n < rounded; ++n)
    {
        float sum = 0.0f;
        for (int j = 0; j < count; ++j)
            sum += x[n + j] * taps[j];
        out[n] = sum;
    }
}

float stageTailScalar (StageTailState& state, const float* feed, float* outLeft, float* outRight,
                       int count) noexcept
{
    float* const l0 = state.lines[0];
    float* const l1 = state.lines[1];
    float* const l2 = state.lines[2];
    float* const l3 = state.lines[3];

    // The low-passes first, the four chains side by side, each line's output left in its slot.
    const float c = state.coefficient;
    float d0 = state.damp[0], d1 = state.damp[1], d2 = state.damp[2], d3 = state.damp[3];
    for (int n = 0; n < count; ++n)
    {
        d0 += (l0[n] - d0) * c;
        d1 += (l1[n] - d1) * c;
        d2 += (l2[n] - d2) * c;
        d3 += (l3[n] - d3) * c;
        l0[n] = d0;
        l1[n] = d1;
        l2[n] = d2;
        l3[n] = d3;
    }
    state.damp[0] = d0, state.damp[1] = d1, state.damp[2] = d2, state.damp[3] = d3;

    const float f0 = state.feedback[0], f1 = state.feedback[1], f2 = state.feedback[2],
                f3 = state.feedback[3];
    float peak = 0.0f;
    for (int n = 0; n < count; ++n)
    {
        // All four outputs are read before their slots are overwritten with the new line inputs.
        // The mixing matrix preserves energy: outputs 1, 0, 0, 0 become four values of 0.5, whose
        // squares sum to 1, so the decay comes from the feedback gains and the low-passes.
        const float y0 = l0[n], y1 = l1[n], y2 = l2[n], y3 = l3[n];
        const float a = y0 + y1, d = y0 - y1, e = y2 + y3, g = y2 - y3;
        const float in = feed[n];
        l0[n] = in + f0 * (0.5f * (a + e));
        l1[n] = in + f1 * (0.5f * (d + g));
        l2[n] = in + f2 * (0.5f * (a - e));
        l3[n] = in + f3 * (0.5f * (d - g));
        const float left = 0.5f * (y0 + y2), right = 0.5f * (y1 - y3);
        outLeft[n] = left;
        outRight[n] = right;
        peak = std::max (peak, std::abs (left) + std::abs (right));
    }
    return peak;
}

void stageMixHeldScalar (const StageHeldMix& mix, float* sumLeft, float* sumRight, int count) noexcept
{
    // Crossfades the panned signal with the ear signals: binaural 0.25 and gain 0.8 give keep 0.75
    // and ears 0.2. Reflections and tail are added outside this fade.
    const float keep = 1.0f - mix.binaural, ears = mix.binaural * mix.gain;
    for (int n = 0; n < count; ++n)
    {
        const float mid = mix.mid[n], side = mix.difference[n] * mix.width;
        float l = mix.panLeft * (mix.tone * (mid + side));
        float r = mix.panRight * (mix.tone * (mid - side));
        l = keep * l + ears * (mix.earLeft[n] + side);
        r = keep * r + ears * (mix.earRight[n] - side);
        l += mix.reflectionLeft[n];
        r += mix.reflectionRight[n];
        l += mix.tailLeft[n];
        r += mix.tailRight[n];
        sumLeft[n] += l;
        sumRight[n] += r;
    }
}

void stageEchoScalar (const float* older, float fraction, float gainLeft, float gainRight, float* left,
                      float* right, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        // Fraction 0 gives older[n + 1] and 1 gives older[n], so count + 1 values are read.
        const float echo = older[n + 1] + (older[n] - older[n + 1]) * fraction;
        left[n] += gainLeft * echo;
        right[n] += gainRight * echo;
    }
}

namespace
{
bool hasAvx2AndFma() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    // The processor is queried on the first call only.
    static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return has;
#else
    return false;
#endif
}
} // namespace

StageConvolve stageConvolve() noexcept
{
    return hasAvx2AndFma() ? &stageConvolveAvx2 : &stageConvolveScalar;
}

StageMixHeld stageMixHeld() noexcept
{
    return hasAvx2AndFma() ? &stageMixHeldAvx2 : &stageMixHeldScalar;
}

StageEcho stageEcho() noexcept
{
    return hasAvx2AndFma() ? &stageEchoAvx2 : &stageEchoScalar;
}

StageTail stageTail() noexcept
{
    return hasAvx2AndFma() ? &stageTailAvx2 : &stageTailScalar;
}

} // namespace corvanile
