#include "CrossoverKernels.h"

#include <atomic>
#include <cstring>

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
void foldedConvolutionBaseline (const float* window, const double* const* coefficients,
                                const double* const* deltas, double progress, double* lowpass)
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

// Two doubles, in whatever registers the build's instruction set offers (scalar pairs where none).
typedef double DoublePair __attribute__ ((vector_size (16)));

inline DoublePair loadPair (const double* source) noexcept
{
    DoublePair pair;
    std::memcpy (&pair, source, sizeof (pair));
    return pair;
}

// Outputs first .. first + 2 × pairs - 1 of the block form, vectorised across outputs: each
// coefficient is read once for all of them, and both halves of the fold are forward reads.
template <int movingMask, int pairs>
void foldedBlockGroupBaseline (const double* window, const double* const* coefficients,
                               const double* const* deltas, const double* progress, double* const* lowpass,
                               int first)
{
    const double* w = window + first;
    DoublePair sums[3][pairs]{};
    DoublePair deltaSums[3][pairs]{};

    for (int k = 0; k <= foldedPairs; ++k)
    {
        DoublePair folded[pairs];

        for (int p = 0; p < pairs; ++p)
            folded[p] = k < foldedPairs ? loadPair (w + 2 * p + newest - k) + loadPair (w + 2 * p + k)
                                        : loadPair (w + 2 * p + foldedPairs);

        for (int set = 0; set < 3; ++set)
        {
            const double c = coefficients[set][k];

            for (int p = 0; p < pairs; ++p)
                sums[set][p] += c * folded[p];

            if (((movingMask >> set) & 1) != 0)
            {
                const double d = deltas[set][k];

                for (int p = 0; p < pairs; ++p)
                    deltaSums[set][p] += d * folded[p];
            }
        }
    }

    for (int set = 0; set < 3; ++set)
    {
        const bool moving = ((movingMask >> set) & 1) != 0;

        for (int p = 0; p < pairs; ++p)
        {
            const int n = first + 2 * p;
            const DoublePair result =
                moving ? sums[set][p] + loadPair (progress + n) * deltaSums[set][p] : sums[set][p];
            std::memcpy (lowpass[set] + n, &result, sizeof (result));
        }
    }
}

// The last output of an odd count, one tap at a time.
template <int movingMask>
void foldedBlockOutputBaseline (const double* window, const double* const* coefficients,
                                const double* const* deltas, const double* progress, double* const* lowpass,
                                int n)
{
    const double* w = window + n;

    for (int set = 0; set < 3; ++set)
    {
        const bool moving = ((movingMask >> set) & 1) != 0;
        const double* c = coefficients[set];
        double sum = c[foldedPairs] * w[foldedPairs];
        double deltaSum = moving ? deltas[set][foldedPairs] * w[foldedPairs] : 0.0;

        for (int k = 0; k < foldedPairs; ++k)
        {
            const double folded = w[newest - k] + w[k];
            sum += c[k] * folded;

            if (moving)
                deltaSum += deltas[set][k] * folded;
        }

        lowpass[set][n] = moving ? sum + progress[n] * deltaSum : sum;
    }
}

template <int movingMask>
void foldedConvolutionBlockBaseline (const double* window, int count, const double* const* coefficients,
                                     const double* const* deltas, const double* progress,
                                     double* const* lowpass)
{
    int n = 0;

    for (; n + 4 <= count; n += 4)
        foldedBlockGroupBaseline<movingMask, 2> (window, coefficients, deltas, progress, lowpass, n);

    for (; n + 2 <= count; n += 2)
        foldedBlockGroupBaseline<movingMask, 1> (window, coefficients, deltas, progress, lowpass, n);

    if (n < count)
        foldedBlockOutputBaseline<movingMask> (window, coefficients, deltas, progress, lowpass, n);
}

void multiplyAccumulateBaseline (float* const* sums, const SpectrumKernel* kernels, int count,
                                 const float* history, int newestSlot, int partitions, int floatsPerPartition)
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

constexpr Kernels baselineKernels{
    { foldedConvolutionBaseline<0>, foldedConvolutionBaseline<1>, foldedConvolutionBaseline<2>,
      foldedConvolutionBaseline<3>, foldedConvolutionBaseline<4>, foldedConvolutionBaseline<5>,
      foldedConvolutionBaseline<6>, foldedConvolutionBaseline<7> },
    multiplyAccumulateBaseline,
    interpolateBaseline,
    { foldedConvolutionBlockBaseline<0>, foldedConvolutionBlockBaseline<1>, foldedConvolutionBlockBaseline<2>,
      foldedConvolutionBlockBaseline<3>, foldedConvolutionBlockBaseline<4>, foldedConvolutionBlockBaseline<5>,
      foldedConvolutionBlockBaseline<6>, foldedConvolutionBlockBaseline<7> },
    multiplyAccumulateEachChannel<multiplyAccumulateBaseline>
};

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
CORVANILE_AVX2 inline __m256d coefficientQuad (const double* c, const double* d, __m256d progress,
                                               int first) noexcept
{
    if constexpr (moving)
        return _mm256_fmadd_pd (progress, _mm256_loadu_pd (d + first), _mm256_loadu_pd (c + first));
    else
        return _mm256_loadu_pd (c + first);
}

template <int movingMask>
CORVANILE_AVX2 void foldedConvolutionAvx2 (const float* window, const double* const* coefficients,
                                           const double* const* deltas, double progress, double* lowpass)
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

// Block form: registers hold 4 consecutive outputs each; a group of `registers` of them runs
// through all taps with every coefficient broadcast once. Moving sets keep Σ c·f and Σ d·f apart
// and combine them per output with that output's progress at the end. A masked group covers the
// last 1..3 outputs without reading past the window.
template <bool masked>
CORVANILE_AVX2 inline __m256d loadQuad (const double* source, __m256i lanes) noexcept
{
    if constexpr (masked)
        return _mm256_maskload_pd (source, lanes);
    else
        return _mm256_loadu_pd (source);
}

template <bool moving, int registers>
CORVANILE_AVX2 inline void accumulateTap (__m256d* sums, __m256d* deltaSums, const double* coefficient,
                                          const double* delta, const __m256d* folded) noexcept
{
    const __m256d c = _mm256_broadcast_sd (coefficient);

    for (int r = 0; r < registers; ++r)
        sums[r] = _mm256_fmadd_pd (c, folded[r], sums[r]);

    if constexpr (moving)
    {
        const __m256d d = _mm256_broadcast_sd (delta);

        for (int r = 0; r < registers; ++r)
            deltaSums[r] = _mm256_fmadd_pd (d, folded[r], deltaSums[r]);
    }
}

template <int movingMask, int registers, bool masked>
CORVANILE_AVX2 inline void foldedBlockGroupAvx2 (const double* window, const double* const* coefficients,
                                                 const double* const* deltas, const double* progress,
                                                 double* const* lowpass, int first, __m256i lanes) noexcept
{
    constexpr bool moving0 = (movingMask & 1) != 0;
    constexpr bool moving1 = (movingMask & 2) != 0;
    constexpr bool moving2 = (movingMask & 4) != 0;

    const double* w = window + first;
    const double* c0 = coefficients[0];
    const double* c1 = coefficients[1];
    const double* c2 = coefficients[2];
    // A steady set's delta pointer is never read; it only needs to be a valid address.
    const double* d0 = moving0 ? deltas[0] : c0;
    const double* d1 = moving1 ? deltas[1] : c1;
    const double* d2 = moving2 ? deltas[2] : c2;

    __m256d sums[3][registers], deltaSums[3][registers];

    for (int set = 0; set < 3; ++set)
        for (int r = 0; r < registers; ++r)
            sums[set][r] = deltaSums[set][r] = _mm256_setzero_pd();

    for (int k = 0; k < foldedPairs; ++k)
    {
        if constexpr (movingMask == 0)
        {
            // Three broadcasts stay live and each fold is used at once: 12 sums + 4 in 16 registers.
            const __m256d b0 = _mm256_broadcast_sd (c0 + k);
            const __m256d b1 = _mm256_broadcast_sd (c1 + k);
            const __m256d b2 = _mm256_broadcast_sd (c2 + k);

            for (int r = 0; r < registers; ++r)
            {
                const __m256d folded = _mm256_add_pd (loadQuad<masked> (w + 4 * r + newest - k, lanes),
                                                      loadQuad<masked> (w + 4 * r + k, lanes));
                sums[0][r] = _mm256_fmadd_pd (b0, folded, sums[0][r]);
                sums[1][r] = _mm256_fmadd_pd (b1, folded, sums[1][r]);
                sums[2][r] = _mm256_fmadd_pd (b2, folded, sums[2][r]);
            }
        }
        else
        {
            __m256d folded[registers];

            for (int r = 0; r < registers; ++r)
                folded[r] = _mm256_add_pd (loadQuad<masked> (w + 4 * r + newest - k, lanes),
                                           loadQuad<masked> (w + 4 * r + k, lanes));

            accumulateTap<moving0, registers> (sums[0], deltaSums[0], c0 + k, d0 + k, folded);
            accumulateTap<moving1, registers> (sums[1], deltaSums[1], c1 + k, d1 + k, folded);
            accumulateTap<moving2, registers> (sums[2], deltaSums[2], c2 + k, d2 + k, folded);
        }
    }

    __m256d centre[registers];

    for (int r = 0; r < registers; ++r)
        centre[r] = loadQuad<masked> (w + 4 * r + foldedPairs, lanes);

    accumulateTap<moving0, registers> (sums[0], deltaSums[0], c0 + foldedPairs, d0 + foldedPairs, centre);
    accumulateTap<moving1, registers> (sums[1], deltaSums[1], c1 + foldedPairs, d1 + foldedPairs, centre);
    accumulateTap<moving2, registers> (sums[2], deltaSums[2], c2 + foldedPairs, d2 + foldedPairs, centre);

    for (int set = 0; set < 3; ++set)
    {
        const bool moving = ((movingMask >> set) & 1) != 0;

        for (int r = 0; r < registers; ++r)
        {
            const int n = first + 4 * r;
            __m256d result = sums[set][r];

            if (moving)
                result = _mm256_fmadd_pd (loadQuad<masked> (progress + n, lanes), deltaSums[set][r], result);

            if constexpr (masked)
                _mm256_maskstore_pd (lowpass[set] + n, lanes, result);
            else
                _mm256_storeu_pd (lowpass[set] + n, result);
        }
    }
}

// Twelve accumulators per group keep both FMA pipes busy without spilling: 4 registers of outputs
// while all sets are steady, fewer as moving sets add their second sums.
constexpr int blockRegistersFor (int movingMask)
{
    const int streams = 3 + (movingMask & 1) + ((movingMask >> 1) & 1) + ((movingMask >> 2) & 1);
    return streams <= 3 ? 4 : (streams == 4 ? 3 : 2);
}

template <int movingMask>
CORVANILE_AVX2 void
foldedConvolutionBlockAvx2 (const double* window, int count, const double* const* coefficients,
                            const double* const* deltas, const double* progress, double* const* lowpass)
{
    constexpr int registers = blockRegistersFor (movingMask);
    const __m256i all = _mm256_set1_epi64x (-1);
    int n = 0;

    for (; n + 4 * registers <= count; n += 4 * registers)
        foldedBlockGroupAvx2<movingMask, registers, false> (window, coefficients, deltas, progress, lowpass,
                                                            n, all);

    for (; n + 4 <= count; n += 4)
        foldedBlockGroupAvx2<movingMask, 1, false> (window, coefficients, deltas, progress, lowpass, n, all);

    if (n < count)
    {
        const __m256i lane = _mm256_setr_epi64x (0, 1, 2, 3);
        const __m256i active = _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count - n), lane);
        foldedBlockGroupAvx2<movingMask, 1, true> (window, coefficients, deltas, progress, lowpass, n,
                                                   active);
    }
}

// Complex products of interleaved (re, im) vectors without shuffling the kernel. Each history
// vector is split once into its duplicated real parts (xr, xr) and imaginary parts (xi, xi), shared
// by all kernels; per kernel and bin, xr·h = (xr·hr, xr·hi) and xi·h = (xi·hr, xi·hi) are summed
// over all partitions, and only the final sums are combined, with one addsub:
// re = Σ xr·hr − Σ xi·hi, im = Σ xr·hi + Σ xi·hr.
CORVANILE_AVX2 inline __m256 interpolated (const float* a, const float* b, __m256 fraction) noexcept
{
    const __m256 lower = _mm256_loadu_ps (a);
    return _mm256_fmadd_ps (_mm256_sub_ps (_mm256_loadu_ps (b), lower), fraction, lower);
}

CORVANILE_AVX2 inline float interpolatedScalar (float a, float b, float fraction) noexcept
{
    return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (b - a), _mm_set_ss (fraction), _mm_set_ss (a)));
}

// An empty asm that claims to change v: the value must then be in a register at this point.
template <typename Vector>
CORVANILE_AVX2 inline void keepInRegister (Vector& v) noexcept
{
    asm("" : "+x"(v));
}

// Eight floats (four bins) per register.
struct WideBins
{
    using Vector = __m256;
    static constexpr int floats = 8;

    CORVANILE_AVX2 static Vector zero() noexcept { return _mm256_setzero_ps(); }
    CORVANILE_AVX2 static Vector broadcast (float value) noexcept { return _mm256_set1_ps (value); }
    CORVANILE_AVX2 static Vector load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    CORVANILE_AVX2 static void store (float* p, Vector v) noexcept { _mm256_storeu_ps (p, v); }
    CORVANILE_AVX2 static Vector realParts (Vector v) noexcept { return _mm256_moveldup_ps (v); }
    CORVANILE_AVX2 static Vector imaginaryParts (Vector v) noexcept { return _mm256_movehdup_ps (v); }
    CORVANILE_AVX2 static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept
    {
        return _mm256_fmadd_ps (a, b, c);
    }
    CORVANILE_AVX2 static Vector subtract (Vector a, Vector b) noexcept { return _mm256_sub_ps (a, b); }

    CORVANILE_AVX2 static Vector combine (Vector real, Vector imaginary) noexcept
    {
        return _mm256_addsub_ps (real, _mm256_permute_ps (imaginary, 0xB1));
    }
};

// Two floats (one bin) in the low half of a register: the Nyquist bin left over by WideBins.
struct SingleBin
{
    using Vector = __m128;
    static constexpr int floats = 2;

    CORVANILE_AVX2 static Vector zero() noexcept { return _mm_setzero_ps(); }
    CORVANILE_AVX2 static Vector broadcast (float value) noexcept { return _mm_set1_ps (value); }

    CORVANILE_AVX2 static Vector load (const float* p) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
    }

    CORVANILE_AVX2 static void store (float* p, Vector v) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
    }

    CORVANILE_AVX2 static Vector realParts (Vector v) noexcept { return _mm_moveldup_ps (v); }
    CORVANILE_AVX2 static Vector imaginaryParts (Vector v) noexcept { return _mm_movehdup_ps (v); }
    CORVANILE_AVX2 static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept
    {
        return _mm_fmadd_ps (a, b, c);
    }
    CORVANILE_AVX2 static Vector subtract (Vector a, Vector b) noexcept { return _mm_sub_ps (a, b); }

    CORVANILE_AVX2 static Vector combine (Vector real, Vector imaginary) noexcept
    {
        return _mm_addsub_ps (real, _mm_permute_ps (imaginary, 0xB1));
    }
};

// Sums of products of `count` kernels over vectors × Bins::floats floats from offset, over all
// partitions, in registers. Bit k of interpolateMask: kernel k is interpolated on the fly, as
// lower + (upper − lower) × fraction with one rounding of the product-sum, like interpolateAvx2.
template <typename Bins, int count, int interpolateMask, int vectors>
CORVANILE_AVX2 inline void binRangeProducts (float* const* sums, const SpectrumKernel* kernels,
                                             const float* history, int newestSlot, int partitions,
                                             size_t stride, size_t offset) noexcept
{
    using Vector = typename Bins::Vector;
    Vector realSums[count][vectors], imaginarySums[count][vectors];
    Vector fractions[count];
    const float* lower[count];
    const float* upper[count];

    for (int k = 0; k < count; ++k)
    {
        for (int v = 0; v < vectors; ++v)
            realSums[k][v] = imaginarySums[k][v] = Bins::zero();

        fractions[k] = Bins::broadcast (kernels[k].fraction);
        lower[k] = kernels[k].lower + offset;
        upper[k] = ((interpolateMask >> k) & 1) != 0 ? kernels[k].upper + offset : nullptr;
    }

    // Partition p reads history slot (newestSlot − p) modulo partitions: two runs of descending
    // slots, newestSlot .. 0 and then partitions − 1 .. newestSlot + 1, with no index arithmetic.
    size_t partitionOffset = 0;
    const float* runStart = history + (size_t) newestSlot * stride + offset;
    int runLength = newestSlot + 1;

    for (int run = 0; run < 2; ++run)
    {
        for (int r = 0; r < runLength; ++r)
        {
            const float* x = runStart - (size_t) r * stride;

            for (int v = 0; v < vectors; ++v)
            {
                const Vector samples = Bins::load (x + Bins::floats * v);
                const Vector real = Bins::realParts (samples);
                const Vector imaginary = Bins::imaginaryParts (samples);

                for (int k = 0; k < count; ++k)
                {
                    const size_t at = partitionOffset + (size_t) (Bins::floats * v);
                    Vector h = Bins::load (lower[k] + at);

                    if (((interpolateMask >> k) & 1) != 0)
                        h = Bins::multiplyAdd (Bins::subtract (Bins::load (upper[k] + at), h), fractions[k],
                                               h);

                    // One load per kernel vector: left to itself the compiler folds a fresh load
                    // into both multiply-adds that use h, which makes the loop load-bound.
                    keepInRegister (h);

                    realSums[k][v] = Bins::multiplyAdd (real, h, realSums[k][v]);
                    imaginarySums[k][v] = Bins::multiplyAdd (imaginary, h, imaginarySums[k][v]);
                }
            }

            partitionOffset += stride;
        }

        runStart = history + (size_t) (partitions - 1) * stride + offset;
        runLength = partitions - 1 - newestSlot;
    }

    for (int k = 0; k < count; ++k)
        for (int v = 0; v < vectors; ++v)
            Bins::store (sums[k] + offset + (size_t) (Bins::floats * v),
                         Bins::combine (realSums[k][v], imaginarySums[k][v]));
}

// All bins of `count` kernels, each stretch of history read once for all of them. Two registers of
// bins per kernel keep 4 × count independent sums in flight (12 for the usual three kernels).
template <int count, int interpolateMask>
CORVANILE_AVX2 void sharedMultiplyAccumulate (float* const* sums, const SpectrumKernel* kernels,
                                              const float* history, int newestSlot, int partitions,
                                              int floatsPerPartition)
{
    const auto stride = (size_t) floatsPerPartition;
    int i = 0;

    for (; i + 16 <= floatsPerPartition; i += 16)
        binRangeProducts<WideBins, count, interpolateMask, 2> (sums, kernels, history, newestSlot, partitions,
                                                               stride, (size_t) i);

    for (; i + 8 <= floatsPerPartition; i += 8)
        binRangeProducts<WideBins, count, interpolateMask, 1> (sums, kernels, history, newestSlot, partitions,
                                                               stride, (size_t) i);

    for (; i < floatsPerPartition; i += 2)
        binRangeProducts<SingleBin, count, interpolateMask, 1> (sums, kernels, history, newestSlot,
                                                                partitions, stride, (size_t) i);
}

using SharedMultiplyAccumulate = void (*) (float* const*, const SpectrumKernel*, const float*, int, int, int);

// Indexed by the interpolate mask.
constexpr SharedMultiplyAccumulate threeKernelProducts[8]{
    sharedMultiplyAccumulate<3, 0>, sharedMultiplyAccumulate<3, 1>, sharedMultiplyAccumulate<3, 2>,
    sharedMultiplyAccumulate<3, 3>, sharedMultiplyAccumulate<3, 4>, sharedMultiplyAccumulate<3, 5>,
    sharedMultiplyAccumulate<3, 6>, sharedMultiplyAccumulate<3, 7>
};

CORVANILE_AVX2 void multiplyAccumulateAvx2 (float* const* sums, const SpectrumKernel* kernels, int count,
                                            const float* history, int newestSlot, int partitions,
                                            int floatsPerPartition)
{
    if (count == 3)
    {
        int mask = 0;

        for (int k = 0; k < 3; ++k)
            if (kernels[k].upper != nullptr)
                mask |= 1 << k;

        threeKernelProducts[mask](sums, kernels, history, newestSlot, partitions, floatsPerPartition);
        return;
    }

    // Fewer kernels: one at a time.
    for (int k = 0; k < count; ++k)
    {
        if (kernels[k].upper != nullptr)
            sharedMultiplyAccumulate<1, 1> (sums + k, kernels + k, history, newestSlot, partitions,
                                            floatsPerPartition);
        else
            sharedMultiplyAccumulate<1, 0> (sums + k, kernels + k, history, newestSlot, partitions,
                                            floatsPerPartition);
    }
}

CORVANILE_AVX2 void interpolateAvx2 (float* destination, const float* a, const float* b, float fraction,
                                     int count)
{
    const __m256 f = _mm256_set1_ps (fraction);
    int i = 0;

    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (destination + i, interpolated (a + i, b + i, f));

    for (; i < count; ++i)
        destination[i] = interpolatedScalar (a[i], b[i], fraction);
}

constexpr Kernels avx2Kernels{ { foldedConvolutionAvx2<0>, foldedConvolutionAvx2<1>, foldedConvolutionAvx2<2>,
                                 foldedConvolutionAvx2<3>, foldedConvolutionAvx2<4>, foldedConvolutionAvx2<5>,
                                 foldedConvolutionAvx2<6>, foldedConvolutionAvx2<7> },
                               multiplyAccumulateAvx2,
                               interpolateAvx2,
                               { foldedConvolutionBlockAvx2<0>, foldedConvolutionBlockAvx2<1>,
                                 foldedConvolutionBlockAvx2<2>, foldedConvolutionBlockAvx2<3>,
                                 foldedConvolutionBlockAvx2<4>, foldedConvolutionBlockAvx2<5>,
                                 foldedConvolutionBlockAvx2<6>, foldedConvolutionBlockAvx2<7> },
                               multiplyAccumulateEachChannel<multiplyAccumulateAvx2> };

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

// The compiler's check includes the operating system's support for the AVX-512 register state.
bool detectAvx512() noexcept
{
#if CORVANILE_HAS_AVX2_KERNELS
    __builtin_cpu_init();
    return avx2Supported() && __builtin_cpu_supports ("avx512f");
#else
    return false;
#endif
}

const Kernels* avx2Table() noexcept
{
#if CORVANILE_HAS_AVX2_KERNELS
    if (avx2Supported())
        return &avx2Kernels;
#endif
    return &baselineKernels;
}

const Kernels* avx512Table() noexcept
{
    static const Kernels* const table = avx512Supported() ? avx512Kernels (*avx2Table()) : nullptr;
    return table != nullptr ? table : avx2Table();
}

std::atomic<const Kernels*>& activeTable() noexcept
{
    static std::atomic<const Kernels*> table{ avx512Table() };
    return table;
}
} // namespace

bool avx2Supported() noexcept
{
    static const bool supported = detectAvx2();
    return supported;
}

bool avx512Supported() noexcept
{
    static const bool supported = detectAvx512();
    return supported;
}

const Kernels& kernelsFor (Variant variant) noexcept
{
    switch (variant)
    {
        case Variant::baseline:
            return baselineKernels;
        case Variant::avx2:
            return *avx2Table();
        case Variant::automatic:
        case Variant::avx512:
            break;
    }

    return *avx512Table();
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
    const auto* active = &activeKernels();

    if (active == &baselineKernels)
        return Variant::baseline;

#if CORVANILE_HAS_AVX2_KERNELS
    if (active == &avx2Kernels)
        return Variant::avx2;
#endif

    return Variant::avx512;
}
} // namespace corvanile::simd
