#include "stage/StageKernels.h"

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
    for (; n + 32 <= length; n += 32)
    {
        __m256 a = _mm256_setzero_ps(), b = a, c = a, d = a;
        for (int j = 0; j < count; ++j)
        {
            const __m256 tap = _mm256_set1_ps (taps[j]);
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
    for (; n < length; n += 8)
    {
        __m256 sum = _mm256_setzero_ps();
        for (int j = 0; j < count; ++j)
            sum = _mm256_fmadd_ps (_mm256_set1_ps (taps[j]), _mm256_loadu_ps (x + n + j), sum);
        _mm256_storeu_ps (out + n, sum);
    }
}
#else
void stageConvolveAvx2 (const float* x, const float* taps, int count, float* out, int length) noexcept
{
    stageConvolveScalar (x, taps, count, out, length);
}
#endif
} // namespace corvanile
