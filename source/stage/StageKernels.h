#pragma once

namespace corvanile
{
// The binaural convolution's inner product: sum of history[n] * taps[n] over count values. count is
// a multiple of 8. The AVX2 form (with FMA) is chosen at run time when the processor has both.
float stageDotScalar (const float* history, const float* taps, int count) noexcept;
float stageDotAvx2 (const float* history, const float* taps, int count) noexcept;

using StageDot = float (*) (const float*, const float*, int) noexcept;

// The form this processor runs.
StageDot stageDot() noexcept;
} // namespace corvanile
