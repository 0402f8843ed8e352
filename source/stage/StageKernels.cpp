#include "stage/StageKernels.h"

namespace corvanile
{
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

namespace
{
bool hasAvx2AndFma() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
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

} // namespace corvanile
