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
} // namespace corvanile
