#include "stage/StageKernels.h"

namespace corvanile
{
float stageDotScalar (const float* history, const float* taps, int count) noexcept
{
    // Eight partial sums, as the AVX2 form keeps them, so both round alike apart from the FMA.
    float partial[8] = {};
    for (int n = 0; n < count; n += 8)
        for (int lane = 0; lane < 8; ++lane)
            partial[lane] += history[n + lane] * taps[n + lane];

    return ((partial[0] + partial[4]) + (partial[1] + partial[5])) +
           ((partial[2] + partial[6]) + (partial[3] + partial[7]));
}

StageDot stageDot() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    static const StageDot chosen =
        (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")) ? &stageDotAvx2 : &stageDotScalar;
    return chosen;
#else
    return &stageDotScalar;
#endif
}
} // namespace corvanile
