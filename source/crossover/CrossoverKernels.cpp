#include "CrossoverKernels.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANILE_HAS_AVX2_KERNELS 1
#include <immintrin.h>
#else
#define CORVANILE_HAS_AVX2_KERNELS 0
#endif

namespace corvanile::simd
{
namespace
{
constexpr int foldedPairs = 256; // taps 0..255 pair with their mirror; tap 256 is the centre
constexpr int newest = 512;

inline int previousSlot (int slot, int partitions) noexcept
{
    return slot == 0 ? partitions - 1 : slot - 1;
}

//==============================================================================
// Baseline: plain loops the compiler may vectorise for the build's own instruction set.

template <int movingMask>
void foldedConvolutionBaseline (const float* window,
                                const double* const* coefficients,
                                const double* const* deltas,
                                double progress,
                                double* lowpass)
{
    double folded[foldedPairs];

    for (int k = 0; k < foldedPairs; ++k)
        folded[k] = (double) window[newest - k] + (double) window[k];

    const double centre = window[foldedPairs];

    for (int set = 0; set < 3; ++set)
    {
        const double* c = coefficients[set];
        const bool moving = ((movingMask >> set) & 1) != 0;
        double partial[4] = {};

        if (moving)
        {
            const double* d = deltas[set];

            for (int k = 0; k < foldedPairs; k += 4)
                for (int lane = 0; lane < 4; ++lane)
                    partial[lane] += (c[k + lane] + progress * d[k + lane]) * folded[k + lane];

            partial[0] += (c[foldedPairs] + progress * d[foldedPairs]) * centre;
        }
        else
        {
            for (int k = 0; k < foldedPairs; k += 4)
                for (int lane = 0; lane < 4; ++lane)
                    partial[lane] += c[k + lane] * folded[k + lane];

            partial[0] += c[foldedPairs] * centre;
        }

        lowpass[set] = (partial[0] + partial[1]) + (partial[2] + partial[3]);
    }
}

void multiplyAccumulateBaseline (float* const* sums,
                                 const SpectrumKernel* kernels,
                                 int count,
                                 const float* history,
                                 int newestSlot,
                                 int partitions,
                                 int floatsPerPartition)
{
    const auto stride = (size_t) floatsPerPartition;

    for (int j = 0; j < count; ++j)
    {
        float* sum = sums[j];
        const auto& kernel = kernels[j];

        for (int i = 0; i < floatsPerPartition; ++i)
            sum[i] = 0.0f;

        int slot = newestSlot;

        for (int p = 0; p < partitions; ++p)
        {
            const float* x = history + (size_t) slot * stride;
            const float* a = kernel.lower + (size_t) p * stride;

            if (kernel.upper == nullptr)
            {
                for (int i = 0; i < floatsPerPartition; i += 2)
                {
                    sum[i] += x[i] * a[i] - x[i + 1] * a[i + 1];
                    sum[i + 1] += x[i] * a[i + 1] + x[i + 1] * a[i];
                }
            }
            else
            {
                const float* b = kernel.upper + (size_t) p * stride;
                const float fraction = kernel.fraction;

                for (int i = 0; i < floatsPerPartition; i += 2)
                {
                    const float re = a[i] + (b[i] - a[i]) * fraction;
                    const float im = a[i + 1] + (b[i + 1] - a[i + 1]) * fraction;
                    sum[i] += x[i] * re - x[i + 1] * im;
                    sum[i + 1] += x[i] * im + x[i + 1] * re;
                }
            }

            slot = previousSlot (slot, partitions);
        }
    }
}

void interpolateBaseline (float* destination, const float* a, const float* b, float fraction, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = a[i] + (b[i] - a[i]) * fraction;
}

constexpr Kernels baselineKernels { { foldedConvolutionBaseline<0>,
                                      foldedConvolutionBaseline<1>,
                                      foldedConvolutionBaseline<2>,
                                      foldedConvolutionBaseline<3>,
                                      foldedConvolutionBaseline<4>,
                                      foldedConvolutionBaseline<5>,
                                      foldedConvolutionBaseline<6>,
                                      foldedConvolutionBaseline<7> },
                                    multiplyAccumulateBaseline,
                                    interpolateBaseline };

#if CORVANILE_HAS_AVX2_KERNELS
//==============================================================================
// AVX2 + FMA. Only ever called after the CPU check; all loads are unaligned.

#define CORVANILE_AVX2 __attribute__ ((target ("avx2,fma")))

CORVANILE_AVX2 inline double horizontalSum (__m256d v) noexcept
{
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

// Four folded sums x[n - 512 + k] + x[n - k] for k = first .. first + 3, in double.
CORVANILE_AVX2 inline __m256d foldedQuad (const float* window, int first) noexcept
{
    const __m128 older = _mm_loadu_ps (window + first);
    __m128 newer = _mm_loadu_ps (window + newest - 3 - first);
    newer = _mm_shuffle_ps (newer, newer, _MM_SHUFFLE (0, 1, 2, 3));
    return _mm256_add_pd (_mm256_cvtps_pd (older), _mm256_cvtps_pd (newer));
}

template <bool moving>
CORVANILE_AVX2 inline __m256d coefficientQuad (const double* c,
                                               const double* d,
                                               __m256d progress,
                                               int first) noexcept
{
    if constexpr (moving)
        return _mm256_fmadd_pd (progress, _mm256_loadu_pd (d + first), _mm256_loadu_pd (c + first));
    else
        return _mm256_loadu_pd (c + first);
}

template <int movingMask>
CORVANILE_AVX2 void foldedConvolutionAvx2 (const float* window,
                                           const double* const* coefficients,
                                           const double* const* deltas,
                                           double progress,
                                           double* lowpass)
{
    constexpr bool moving0 = (movingMask & 1) != 0;
    constexpr bool moving1 = (movingMask & 2) != 0;
    constexpr bool moving2 = (movingMask & 4) != 0;

    const double* c0 = coefficients[0];
    const double* c1 = coefficients[1];
    const double* c2 = coefficients[2];
    const double* d0 = moving0 ? deltas[0] : nullptr;
    const double* d1 = moving1 ? deltas[1] : nullptr;
    const double* d2 = moving2 ? deltas[2] : nullptr;
    const __m256d t = _mm256_set1_pd (progress);

    // Two accumulators per set hide the FMA latency.
    __m256d a0 = _mm256_setzero_pd(), b0 = _mm256_setzero_pd();
    __m256d a1 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
    __m256d a2 = _mm256_setzero_pd(), b2 = _mm256_setzero_pd();

    for (int k = 0; k < foldedPairs; k += 8)
    {
        const __m256d lower = foldedQuad (window, k);
        const __m256d upper = foldedQuad (window, k + 4);

        a0 = _mm256_fmadd_pd (coefficientQuad<moving0> (c0, d0, t, k), lower, a0);
        b0 = _mm256_fmadd_pd (coefficientQuad<moving0> (c0, d0, t, k + 4), upper, b0);
        a1 = _mm256_fmadd_pd (coefficientQuad<moving1> (c1, d1, t, k), lower, a1);
        b1 = _mm256_fmadd_pd (coefficientQuad<moving1> (c1, d1, t, k + 4), upper, b1);
        a2 = _mm256_fmadd_pd (coefficientQuad<moving2> (c2, d2, t, k), lower, a2);
        b2 = _mm256_fmadd_pd (coefficientQuad<moving2> (c2, d2, t, k + 4), upper, b2);
    }

    const double centre = window[foldedPairs];
    const double centre0 = moving0 ? c0[foldedPairs] + progress * d0[foldedPairs] : c0[foldedPairs];
    const double centre1 = moving1 ? c1[foldedPairs] + progress * d1[foldedPairs] : c1[foldedPairs];
    const double centre2 = moving2 ? c2[foldedPairs] + progress * d2[foldedPairs] : c2[foldedPairs];

    lowpass[0] = horizontalSum (_mm256_add_pd (a0, b0)) + centre0 * centre;
    lowpass[1] = horizontalSum (_mm256_add_pd (a1, b1)) + centre1 * centre;
    lowpass[2] = horizontalSum (_mm256_add_pd (a2, b2)) + centre2 * centre;
}

// Complex products of interleaved (re, im) vectors without shuffling the kernel: per bin,
// straight = (xr·hr, xi·hi) and crossed = (xi·hr, xr·hi) are summed over all partitions, and only
// the final sums are combined: re = straight.even − straight.odd, im = crossed.even + crossed.odd.
struct ComplexSum
{
    __m256 straight;
    __m256 crossed;
};

CORVANILE_AVX2 inline void accumulate (ComplexSum& s, __m256 x, __m256 h) noexcept
{
    s.straight = _mm256_fmadd_ps (x, h, s.straight);
    s.crossed = _mm256_fmadd_ps (_mm256_permute_ps (x, 0xB1), h, s.crossed);
}

CORVANILE_AVX2 inline __m256 combine (const ComplexSum& s) noexcept
{
    const __m256 re = _mm256_sub_ps (s.straight, _mm256_permute_ps (s.straight, 0xB1));
    const __m256 im = _mm256_add_ps (s.crossed, _mm256_permute_ps (s.crossed, 0xB1));
    return _mm256_blend_ps (re, im, 0xAA);
}

CORVANILE_AVX2 inline __m256 interpolated (const float* a, const float* b, __m256 fraction) noexcept
{
    const __m256 lower = _mm256_loadu_ps (a);
    return _mm256_fmadd_ps (_mm256_sub_ps (_mm256_loadu_ps (b), lower), fraction, lower);
}

CORVANILE_AVX2 inline float interpolatedScalar (float a, float b, float fraction) noexcept
{
    return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (b - a), _mm_set_ss (fraction), _mm_set_ss (a)));
}

template <bool interpolate>
CORVANILE_AVX2 inline __m256 kernelVector (const float* a, const float* b, __m256 fraction) noexcept
{
    if constexpr (interpolate)
        return interpolated (a, b, fraction);
    else
        return _mm256_loadu_ps (a);
}

// Sums of products for vectors × 8 floats from offset, over all partitions, in registers.
template <bool interpolate, int vectors>
CORVANILE_AVX2 inline void binRangeProducts (float* sum,
                                             const float* history,
                                             int newestSlot,
                                             const SpectrumKernel& kernel,
                                             int partitions,
                                             size_t stride,
                                             size_t offset) noexcept
{
    const __m256 fraction = _mm256_set1_ps (kernel.fraction);
    ComplexSum s[vectors] {};
    int slot = newestSlot;

    for (int p = 0; p < partitions; ++p)
    {
        const float* x = history + (size_t) slot * stride + offset;
        const size_t h = (size_t) p * stride + offset;

        for (int v = 0; v < vectors; ++v)
            accumulate (s[v],
                        _mm256_loadu_ps (x + 8 * v),
                        kernelVector<interpolate> (kernel.lower + h + 8 * v,
                                                   interpolate ? kernel.upper + h + 8 * v : nullptr,
                                                   fraction));

        slot = previousSlot (slot, partitions);
    }

    for (int v = 0; v < vectors; ++v)
        _mm256_storeu_ps (sum + offset + 8 * (size_t) v, combine (s[v]));
}

template <int vectors>
CORVANILE_AVX2 inline void binRangeProducts (float* sum,
                                             const float* history,
                                             int newestSlot,
                                             const SpectrumKernel& kernel,
                                             int partitions,
                                             size_t stride,
                                             size_t offset) noexcept
{
    if (kernel.upper != nullptr)
        binRangeProducts<true, vectors> (sum, history, newestSlot, kernel, partitions, stride, offset);
    else
        binRangeProducts<false, vectors> (sum, history, newestSlot, kernel, partitions, stride, offset);
}

CORVANILE_AVX2 void multiplyAccumulateAvx2 (float* const* sums,
                                            const SpectrumKernel* kernels,
                                            int count,
                                            const float* history,
                                            int newestSlot,
                                            int partitions,
                                            int floatsPerPartition)
{
    const auto stride = (size_t) floatsPerPartition;
    int i = 0;

    // 32 floats (16 bins) per pass keep eight accumulators in registers across all partitions.
    for (; i + 32 <= floatsPerPartition; i += 32)
        for (int j = 0; j < count; ++j)
            binRangeProducts<4> (sums[j], history, newestSlot, kernels[j], partitions, stride, (size_t) i);

    for (; i + 8 <= floatsPerPartition; i += 8)
        for (int j = 0; j < count; ++j)
            binRangeProducts<1> (sums[j], history, newestSlot, kernels[j], partitions, stride, (size_t) i);

    // Remaining bins (the Nyquist bin for every FFT size used here).
    for (; i < floatsPerPartition; i += 2)
    {
        for (int j = 0; j < count; ++j)
        {
            const auto& kernel = kernels[j];
            float re = 0.0f, im = 0.0f;
            int slot = newestSlot;

            for (int p = 0; p < partitions; ++p)
            {
                const float* x = history + (size_t) slot * stride + (size_t) i;
                const size_t h = (size_t) p * stride + (size_t) i;
                float hRe = kernel.lower[h], hIm = kernel.lower[h + 1];

                if (kernel.upper != nullptr)
                {
                    hRe = interpolatedScalar (kernel.lower[h], kernel.upper[h], kernel.fraction);
                    hIm = interpolatedScalar (kernel.lower[h + 1], kernel.upper[h + 1], kernel.fraction);
                }

                re += x[0] * hRe - x[1] * hIm;
                im += x[0] * hIm + x[1] * hRe;
                slot = previousSlot (slot, partitions);
            }

            sums[j][i] = re;
            sums[j][i + 1] = im;
        }
    }
}

CORVANILE_AVX2 void interpolateAvx2 (float* destination,
                                     const float* a,
                                     const float* b,
                                     float fraction,
                                     int count)
{
    const __m256 f = _mm256_set1_ps (fraction);
    int i = 0;

    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (destination + i, interpolated (a + i, b + i, f));

    for (; i < count; ++i)
        destination[i] = interpolatedScalar (a[i], b[i], fraction);
}

constexpr Kernels avx2Kernels { { foldedConvolutionAvx2<0>,
                                  foldedConvolutionAvx2<1>,
                                  foldedConvolutionAvx2<2>,
                                  foldedConvolutionAvx2<3>,
                                  foldedConvolutionAvx2<4>,
                                  foldedConvolutionAvx2<5>,
                                  foldedConvolutionAvx2<6>,
                                  foldedConvolutionAvx2<7> },
                                multiplyAccumulateAvx2,
                                interpolateAvx2 };

#undef CORVANILE_AVX2
#endif

bool detectAvx2() noexcept
{
#if CORVANILE_HAS_AVX2_KERNELS
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

const Kernels* bestKernels() noexcept
{
#if CORVANILE_HAS_AVX2_KERNELS
    if (avx2Supported())
        return &avx2Kernels;
#endif
    return &baselineKernels;
}

std::atomic<const Kernels*>& activeTable() noexcept
{
    static std::atomic<const Kernels*> table { bestKernels() };
    return table;
}
} // namespace

bool avx2Supported() noexcept
{
    static const bool supported = detectAvx2();
    return supported;
}

const Kernels& kernelsFor (Variant variant) noexcept
{
    if (variant == Variant::baseline)
        return baselineKernels;

    return *bestKernels();
}

const Kernels& activeKernels() noexcept
{
    return *activeTable().load (std::memory_order_relaxed);
}

void setForcedVariant (Variant variant) noexcept
{
    activeTable().store (&kernelsFor (variant), std::memory_order_relaxed);
}

Variant activeVariant() noexcept
{
    return &activeKernels() == &baselineKernels ? Variant::baseline : Variant::avx2;
}
} // namespace corvanile::simd
