// The crossovers' inner loops in AVX2 + FMA form. This file is compiled with AVX2 and FMA enabled, so
// nothing in it may run before the processor check in CrossoverKernels.cpp; everything but the entry
// point is local to the file. All loads are unaligned.

#include "CrossoverKernels.h"

#if defined(__AVX2__) && defined(__FMA__)
#include "CrossoverKernelBodies.h"

namespace corvanile::simd
{
namespace
{
//==============================================================================
// Legacy split, one output sample.

inline double horizontalSum (__m256d v) noexcept
{
    // Adds the upper half to the lower, giving (v0 + v2, v1 + v3), then adds those two lanes. The
    // result is (v0 + v2) + (v1 + v3).
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

// Four folded sums x[n - 512 + k] + x[n - k] for k = first .. first + 3, in double.
inline __m256d foldedQuad (const float* window, int first) noexcept
{
    const __m128 older = _mm_loadu_ps (window + first);
    // The mirrored samples run backwards through the window, so the load starts at the lowest of
    // the four and the shuffle reverses them. For first = 0 it reads window[509..512] and turns it
    // into 512, 511, 510, 509, to line up with window[0..3].
    __m128 newer = _mm_loadu_ps (window + newest - 3 - first);
    newer = _mm_shuffle_ps (newer, newer, _MM_SHUFFLE (0, 1, 2, 3));
    return _mm256_add_pd (_mm256_cvtps_pd (older), _mm256_cvtps_pd (newer));
}

template <bool moving>
inline __m256d coefficientQuad (const double* c, const double* d, __m256d progress, int first) noexcept
{
    // The choice is made at compile time, so a steady set neither loads d nor pays for the blend.
    // That is what allows d to be null for such a set.
    if constexpr (moving)
        return _mm256_fmadd_pd (progress, _mm256_loadu_pd (d + first), _mm256_loadu_pd (c + first));
    else
        return _mm256_loadu_pd (c + first);
}

template <int movingMask>
void foldedConvolutionAvx2 (const float* window, const double* const* coefficients,
                            const double* const* deltas, double progress, double* lowpass)
{
    constexpr bool moving0 = (movingMask & 1) != 0;
    constexpr bool moving1 = (movingMask & 2) != 0;
    constexpr bool moving2 = (movingMask & 4) != 0;

    const double* c0 = coefficients[0];
    const double* c1 = coefficients[1];
    const double* c2 = coefficients[2];
    // Steady sets get null instead of reading their entry in deltas; the matching
    // coefficientQuad<false> and the centre expressions below do not dereference it.
    const double* d0 = moving0 ? deltas[0] : nullptr;
    const double* d1 = moving1 ? deltas[1] : nullptr;
    const double* d2 = moving2 ? deltas[2] : nullptr;
    const __m256d t = _mm256_set1_pd (progress);

    // Two accumulators per set hide the FMA latency.
    __m256d a0 = _mm256_setzero_pd(), b0 = _mm256_setzero_pd();
    __m256d a1 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
    __m256d a2 = _mm256_setzero_pd(), b2 = _mm256_setzero_pd();

    // Eight taps per step, four into each accumulator, make 32 steps with no remainder. The last
    // quad starts at tap 252 and pairs window[252..255] with window[257..260], so the centre
    // sample at 256 is not touched.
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
    // The centre tap has no mirror and is added as a scalar after the lanes are reduced, blended
    // by progress if its set is moving.
    const double centre0 = moving0 ? c0[foldedPairs] + progress * d0[foldedPairs] : c0[foldedPairs];
    const double centre1 = moving1 ? c1[foldedPairs] + progress * d1[foldedPairs] : c1[foldedPairs];
    const double centre2 = moving2 ? c2[foldedPairs] + progress * d2[foldedPairs] : c2[foldedPairs];

    lowpass[0] = horizontalSum (_mm256_add_pd (a0, b0)) + centre0 * centre;
    lowpass[1] = horizontalSum (_mm256_add_pd (a1, b1)) + centre1 * centre;
    lowpass[2] = horizontalSum (_mm256_add_pd (a2, b2)) + centre2 * centre;
}

//==============================================================================
// Legacy split, block form: four outputs per register.

struct QuadLanes
{
    using Vector = __m256d;
    using Mask = __m256i;
    static constexpr int width = 4;

    // Twelve accumulators per group keep both FMA pipes busy without spilling: 4 registers of
    // outputs while all sets are steady, fewer as moving sets add their second sums.
    static constexpr int registersFor (int movingMask)
    {
        // Counts one sum per set plus a second for each moving set. No moving set gives 3 × 4 = 12
        // accumulators, one gives 4 × 3 = 12, two give 5 × 2 = 10 and three give 6 × 2 = 12.
        const int streams = 3 + (movingMask & 1) + ((movingMask >> 1) & 1) + ((movingMask >> 2) & 1);
        return streams <= 3 ? 4 : (streams == 4 ? 3 : 2);
    }

    static Mask all() noexcept { return _mm256_set1_epi64x (-1); }

    static Mask tail (int count) noexcept
    {
        // Lane i is enabled when count > i: a count of 3 compares 3 with 0, 1, 2, 3 and enables
        // the first three lanes. Enabled lanes are all ones, so their top bit is set, which is the
        // bit the masked load and store test.
        return _mm256_cmpgt_epi64 (_mm256_set1_epi64x (count), _mm256_setr_epi64x (0, 1, 2, 3));
    }

    static Vector zero() noexcept { return _mm256_setzero_pd(); }
    static Vector broadcast (const double* value) noexcept { return _mm256_broadcast_sd (value); }
    static Vector add (Vector a, Vector b) noexcept { return _mm256_add_pd (a, b); }
    static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept { return _mm256_fmadd_pd (a, b, c); }

    template <bool masked>
    static Vector load (const double* source, Mask lanes) noexcept
    {
        // A masked load gives zero in disabled lanes and does not access their memory, so a tail
        // can be read at the very end of a buffer. The unmasked form ignores the mask.
        if constexpr (masked)
            return _mm256_maskload_pd (source, lanes);
        else
            return _mm256_loadu_pd (source);
    }

    template <bool masked>
    static void store (double* destination, Vector v, Mask lanes) noexcept
    {
        // Disabled lanes leave the destination as it was, so a tail does not write past the last
        // output.
        if constexpr (masked)
            _mm256_maskstore_pd (destination, lanes, v);
        else
            _mm256_storeu_pd (destination, v);
    }
};

// Legacy split, written-out taps: eight outputs per register in single precision.
struct OctoFloatLanes
{
    using Vector = __m256;
    using Mask = __m256i;
    static constexpr int width = 8;

    // As QuadLanes: twelve accumulators per group at most.
    static constexpr int registersFor (int movingMask) { return QuadLanes::registersFor (movingMask); }

    static Mask all() noexcept { return _mm256_set1_epi32 (-1); }

    static Mask tail (int count) noexcept
    {
        // Same comparison as in QuadLanes on eight 32-bit lanes: a count of 5 enables lanes 0 to
        // 4. The element width has to match the float lanes that the mask controls.
        return _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
    }

    static Vector zero() noexcept { return _mm256_setzero_ps(); }
    static Vector broadcast (const float* value) noexcept { return _mm256_broadcast_ss (value); }
    static Vector add (Vector a, Vector b) noexcept { return _mm256_add_ps (a, b); }
    static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept { return _mm256_fmadd_ps (a, b, c); }

    template <bool masked>
    static Vector load (const float* source, Mask lanes) noexcept
    {
        if constexpr (masked)
            return _mm256_maskload_ps (source, lanes);
        else
            return _mm256_loadu_ps (source);
    }

    template <bool masked>
    static void store (float* destination, Vector v, Mask lanes) noexcept
    {
        if constexpr (masked)
            _mm256_maskstore_ps (destination, lanes, v);
        else
            _mm256_storeu_ps (destination, v);
    }
};

//==============================================================================
// Precision split: spectrum products, two registers of bins per kernel (4 × count sums in flight, 12
// for the usual three kernels), then one register, then the Nyquist bin.

struct SpectrumPasses
{
    template <int channels, int count, int interpolateMask>
    static void run (float* const* const* sums, const SpectrumKernel* kernels, const float* const* histories,
                     int newestSlot, int partitions, int floatsPerPartition) noexcept
    {
        // Distance between consecutive partitions, counted in floats rather than in complex bins.
        const long stride = floatsPerPartition;
        long i = 0;

        // The index i carries on through the three loops, so they cover adjoining ranges. With 30
        // floats, the first takes 0 to 15, the second 16 to 23, and the last handles three single
        // bins at 24, 26 and 28.
        for (; i + 16 <= floatsPerPartition; i += 16)
            binRangeProducts<YmmBins, channels, count, interpolateMask, 2> (
                sums, kernels, histories, newestSlot, partitions, stride, i);

        for (; i + 8 <= floatsPerPartition; i += 8)
            binRangeProducts<YmmBins, channels, count, interpolateMask, 1> (
                sums, kernels, histories, newestSlot, partitions, stride, i);

        // Steps by one (re, im) pair; this relies on floatsPerPartition being even, or the last
        // step would reach one float past the partition.
        for (; i < floatsPerPartition; i += 2)
            binRangeProducts<SingleBin, channels, count, interpolateMask, 1> (
                sums, kernels, histories, newestSlot, partitions, stride, i);
    }
};

void multiplyAccumulateAvx2 (float* const* sums, const SpectrumKernel* kernels, int count,
                             const float* history, int newestSlot, int partitions, int floatsPerPartition)
{
    // Wraps the single channel in arrays of one, the shape that the channel-count template takes.
    float* const* const channelSums[1] = { sums };
    const float* const histories[1] = { history };
    multiplyAccumulateChannels<SpectrumPasses, 1> (channelSums, kernels, count, histories, newestSlot,
                                                   partitions, floatsPerPartition);
}

inline __m256 interpolated (const float* a, const float* b, __m256 fraction) noexcept
{
    // Computes lower + (b - lower) × fraction with the product and final addition fused, so that
    // step rounds once.
    const __m256 lower = _mm256_loadu_ps (a);
    return _mm256_fmadd_ps (_mm256_sub_ps (_mm256_loadu_ps (b), lower), fraction, lower);
}

inline float interpolatedScalar (float a, float b, float fraction) noexcept
{
    // Uses the scalar fused multiply-add rather than plain operators, so a value in the tail is
    // rounded like one in a full register and does not depend on where it falls in the array.
    return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (b - a), _mm_set_ss (fraction), _mm_set_ss (a)));
}

void interpolateAvx2 (float* destination, const float* a, const float* b, float fraction, int count)
{
    const __m256 f = _mm256_set1_ps (fraction);
    int i = 0;

    // Full registers first, then single values: a count of 19 takes 0 to 15 in two registers and
    // 16 to 18 one by one. A count below 8 uses just the scalar loop.
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (destination + i, interpolated (a + i, b + i, f));

    for (; i < count; ++i)
        destination[i] = interpolatedScalar (a[i], b[i], fraction);
}

// Being constexpr, the table is set up at compile time, so no code from here has to run at program
// start, ahead of the processor check. Entries follow the member order of Kernels, and each
// template mask equals its array index.
constexpr Kernels table{
    { foldedConvolutionAvx2<0>, foldedConvolutionAvx2<1>, foldedConvolutionAvx2<2>, foldedConvolutionAvx2<3>,
      foldedConvolutionAvx2<4>, foldedConvolutionAvx2<5>, foldedConvolutionAvx2<6>,
      foldedConvolutionAvx2<7> },
    multiplyAccumulateAvx2,
    interpolateAvx2,
    { foldedConvolutionBlock<QuadLanes, 0>, foldedConvolutionBlock<QuadLanes, 1>,
      foldedConvolutionBlock<QuadLanes, 2>, foldedConvolutionBlock<QuadLanes, 3>,
      foldedConvolutionBlock<QuadLanes, 4>, foldedConvolutionBlock<QuadLanes, 5>,
      foldedConvolutionBlock<QuadLanes, 6>, foldedConvolutionBlock<QuadLanes, 7> },
    multiplyAccumulateEachChannel<multiplyAccumulateAvx2>,
    { directConvolutionBlock<OctoFloatLanes, 0>, directConvolutionBlock<OctoFloatLanes, 1>,
      directConvolutionBlock<OctoFloatLanes, 2>, directConvolutionBlock<OctoFloatLanes, 3>,
      directConvolutionBlock<OctoFloatLanes, 4>, directConvolutionBlock<OctoFloatLanes, 5>,
      directConvolutionBlock<OctoFloatLanes, 6>, directConvolutionBlock<OctoFloatLanes, 7> }
};
} // namespace

const Kernels* avx2Kernels() noexcept
{
    // The table has static storage, so the caller may keep the pointer for the life of the
    // program.
    return &table;
}
} // namespace corvanile::simd

#else

namespace corvanile::simd
{
// Used when the file is built without AVX2 and FMA. The null makes avx2Table() fall back to the
// baseline table even on a processor that supports both.
const Kernels* avx2Kernels() noexcept
{
    return nullptr;
}
} // namespace corvanile::simd

#endif
