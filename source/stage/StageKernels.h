#pragma once

namespace corvanile
{
// The binaural convolution over a run: out[n] = sum of x[n + j] * taps[j], j < count, for n < length
// rounded up to a multiple of 8 (out and x must have room for it). The AVX2 form (with FMA) is chosen
// at run time when the processor has both; each output is summed in tap order in both.
void stageConvolveScalar (const float* x, const float* taps, int count, float* out, int length) noexcept;
void stageConvolveAvx2 (const float* x, const float* taps, int count, float* out, int length) noexcept;

using StageConvolve = void (*) (const float*, const float*, int, float*, int) noexcept;
StageConvolve stageConvolve() noexcept;

// The diffuse tail's four delay lines over `count` samples, in place: lines[i][n] holds what line i
// delivers at sample n and is overwritten with what goes into it there, so count must not reach past
// any line's wrap. Each line's output passes a one-pole low-pass (damp[i] is its state, kept across
// calls; coefficient is its step toward the input); the four are mixed by a scaled Hadamard matrix,
// scaled by feedback[i] and added to feed[n]. Lines 0 + 2 go to outLeft[n], lines 1 - 3 to outRight[n]
// (halved). Returns the largest |left| + |right|.
constexpr int stageTailLines = 4;
struct StageTailState
{
    float* lines[stageTailLines];
    float damp[stageTailLines];
    float feedback[stageTailLines];
    float coefficient;
};
float stageTailScalar (StageTailState& state, const float* feed, float* outLeft, float* outRight,
                       int count) noexcept;
float stageTailAvx2 (StageTailState& state, const float* feed, float* outLeft, float* outRight,
                     int count) noexcept;

using StageTail = float (*) (StageTailState&, const float*, float*, float*, int) noexcept;
StageTail stageTail() noexcept;

// A held binaural band with its room, over count samples: from the band's mid and half difference,
// side = difference * width, and
//   sumLeft[n]  += (1 - b) * pan * tone * (mid + side) + b * gain * (earLeft[n] + side) + room[n]
//   sumRight[n] += ...                        (mid - side)             (earRight[n] - side)
// where room is the early reflections plus the tail, left and right.
struct StageHeldMix
{
    const float* mid;
    const float* difference;
    const float* earLeft;
    const float* earRight;
    const float* reflectionLeft;
    const float* reflectionRight;
    const float* tailLeft;
    const float* tailRight;
    float width, tone, panLeft, panRight, binaural, gain;
};
void stageMixHeldScalar (const StageHeldMix& mix, float* sumLeft, float* sumRight, int count) noexcept;
void stageMixHeldAvx2 (const StageHeldMix& mix, float* sumLeft, float* sumRight, int count) noexcept;

using StageMixHeld = void (*) (const StageHeldMix&, float*, float*, int) noexcept;
StageMixHeld stageMixHeld() noexcept;

// One early reflection over count samples: echo[n] = older[n + 1] + (older[n] - older[n + 1]) * fraction
// (older[n + 1] is the delay's whole samples back), added to left[n] and right[n] with its gains.
void stageEchoScalar (const float* older, float fraction, float gainLeft, float gainRight, float* left,
                      float* right, int count) noexcept;
void stageEchoAvx2 (const float* older, float fraction, float gainLeft, float gainRight, float* left,
                    float* right, int count) noexcept;

using StageEcho = void (*) (const float*, float, float, float, float*, float*, int) noexcept;
StageEcho stageEcho() noexcept;
} // namespace corvanile
