#include "stage/StageKernels.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace corvanile
{
#if defined(__x86_64__) || defined(_M_X64)
// Built with -mavx2 -mfma; called only after the processor check of stageDot().
float stageDotAvx2 (const float* history, const float* taps, int count) noexcept
{
    __m256 sum = _mm256_setzero_ps();
    for (int n = 0; n < count; n += 8)
        sum = _mm256_fmadd_ps (_mm256_loadu_ps (history + n), _mm256_loadu_ps (taps + n), sum);

    const __m128 halves = _mm_add_ps (_mm256_castps256_ps128 (sum), _mm256_extractf128_ps (sum, 1));
    const __m128 pairs = _mm_add_ps (halves, _mm_movehl_ps (halves, halves));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
}
#else
float stageDotAvx2 (const float* history, const float* taps, int count) noexcept
{
    return stageDotScalar (history, taps, count);
}
#endif
} // namespace corvanile
