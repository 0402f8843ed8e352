#pragma once

// The two block kernels' loops, written once over a register type and included by the files compiled
// for AVX2 and for AVX-512. Each lane of a register performs the same operations in the same order
// whatever the register's width (lanes are bins of the spectrum products and consecutive outputs of
// the folded convolution, never partial sums of one result), so every width gives the same bits.
//
// Everything here lives in an anonymous namespace on purpose: each including file gets its own copy,
// compiled for its own instruction set, and the linker can never pick one file's copy for the other.
// Only files built with AVX2 and FMA enabled include it.

#include "CrossoverKernels.h"

#include <immintrin.h>

namespace corvanile::simd
{
namespace
{
constexpr int foldedPairs = 256; // taps 0..255 pair with their mirror; tap 256 is the centre
constexpr int newest = 512;

// An empty asm that claims to change v: the value must then be in a register at this point.
template <typename Vector>
inline void keepInRegister (Vector& v) noexcept
{
    asm("" : "+v"(v));
}

//==============================================================================
// Spectrum products (precision split). Each history vector is split once into its duplicated real
// parts (xr, xr) and imaginary parts (xi, xi), shared by all kernels; per kernel and bin,
// xr·h = (xr·hr, xr·hi) and xi·h = (xi·hr, xi·hi) are summed over all partitions, and only the final
// sums are combined, with one addsub: re = Σ xr·hr − Σ xi·hi, im = Σ xr·hi + Σ xi·hr.
//
// Bins: Vector, floats (per register and channel), packsPair, zero, broadcast, load, store,
// realParts, imaginaryParts, multiplyAdd, subtract, combine; with packsPair also loadBoth, storeBoth.

// Eight floats (four bins) per register.
struct YmmBins
{
    using Vector = __m256;
    static constexpr int floats = 8;
    static constexpr bool packsPair = false;

    static Vector zero() noexcept { return _mm256_setzero_ps(); }
    static Vector broadcast (float value) noexcept { return _mm256_set1_ps (value); }
    static Vector load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, Vector v) noexcept { _mm256_storeu_ps (p, v); }
    static Vector realParts (Vector v) noexcept { return _mm256_moveldup_ps (v); }
    static Vector imaginaryParts (Vector v) noexcept { return _mm256_movehdup_ps (v); }
    static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    static Vector subtract (Vector a, Vector b) noexcept { return _mm256_sub_ps (a, b); }

    static Vector combine (Vector real, Vector imaginary) noexcept
    {
        return _mm256_addsub_ps (real, _mm256_permute_ps (imaginary, 0xB1));
    }
};

// Two floats (one bin) in the low half of a register: the Nyquist bin left over by the wider passes.
struct SingleBin
{
    using Vector = __m128;
    static constexpr int floats = 2;
    static constexpr bool packsPair = false;

    static Vector zero() noexcept { return _mm_setzero_ps(); }
    static Vector broadcast (float value) noexcept { return _mm_set1_ps (value); }

    static Vector load (const float* p) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
    }

    static void store (float* p, Vector v) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
    }

    static Vector realParts (Vector v) noexcept { return _mm_moveldup_ps (v); }
    static Vector imaginaryParts (Vector v) noexcept { return _mm_movehdup_ps (v); }
    static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept { return _mm_fmadd_ps (a, b, c); }
    static Vector subtract (Vector a, Vector b) noexcept { return _mm_sub_ps (a, b); }

    static Vector combine (Vector real, Vector imaginary) noexcept
    {
        return _mm_addsub_ps (real, _mm_permute_ps (imaginary, 0xB1));
    }
};

// Sums of products of `count` kernels over vectors × Bins::floats floats from offset, over all
// partitions, for `channels` histories at once (each kernel vector is loaded once for all of them).
// sums[c][k] is channel c's sum for kernel k. Bins that pack a pair hold both channels' floats in one
// register and run as one channel over the two histories and sums. Bit k of interpolateMask: kernel k is
// interpolated on the fly, as lower + (upper − lower) × fraction with one rounding of the product-sum.
template <typename Bins, int channels, int count, int interpolateMask, int vectors>
inline void binRangeProducts (float* const* const* sums, const SpectrumKernel* kernels,
                              const float* const* histories, int newestSlot, int partitions, long stride,
                              long offset) noexcept
{
    using Vector = typename Bins::Vector;
    Vector realSums[channels][count][vectors], imaginarySums[channels][count][vectors];
    Vector fractions[count];
    const float* lower[count];
    const float* upper[count];

    for (int k = 0; k < count; ++k)
    {
        for (int c = 0; c < channels; ++c)
            for (int v = 0; v < vectors; ++v)
                realSums[c][k][v] = imaginarySums[c][k][v] = Bins::zero();

        fractions[k] = Bins::broadcast (kernels[k].fraction);
        lower[k] = kernels[k].lower + offset;
        upper[k] = ((interpolateMask >> k) & 1) != 0 ? kernels[k].upper + offset : nullptr;
    }

    // Partition p reads history slot (newestSlot − p) modulo partitions: two runs of descending
    // slots, newestSlot .. 0 and then partitions − 1 .. newestSlot + 1, with no index arithmetic.
    long partitionOffset = 0;
    long runStart = (long) newestSlot * stride + offset;
    int runLength = newestSlot + 1;

    for (int run = 0; run < 2; ++run)
    {
        for (int r = 0; r < runLength; ++r)
        {
            const long slot = runStart - (long) r * stride;

            for (int v = 0; v < vectors; ++v)
            {
                Vector real[channels], imaginary[channels];

                for (int c = 0; c < channels; ++c)
                {
                    const long at = slot + Bins::floats * v;
                    Vector samples;

                    if constexpr (Bins::packsPair)
                        samples = Bins::loadBoth (histories[0] + at, histories[1] + at);
                    else
                        samples = Bins::load (histories[c] + at);

                    real[c] = Bins::realParts (samples);
                    imaginary[c] = Bins::imaginaryParts (samples);
                }

                for (int k = 0; k < count; ++k)
                {
                    const long at = partitionOffset + Bins::floats * v;
                    Vector h = Bins::load (lower[k] + at);

                    if (((interpolateMask >> k) & 1) != 0)
                        h = Bins::multiplyAdd (Bins::subtract (Bins::load (upper[k] + at), h), fractions[k],
                                               h);

                    // One load per kernel vector: left to itself the compiler folds a fresh load into
                    // every multiply-add that uses h, which makes the loop load-bound.
                    keepInRegister (h);

                    for (int c = 0; c < channels; ++c)
                    {
                        realSums[c][k][v] = Bins::multiplyAdd (real[c], h, realSums[c][k][v]);
                        imaginarySums[c][k][v] = Bins::multiplyAdd (imaginary[c], h, imaginarySums[c][k][v]);
                    }
                }
            }

            partitionOffset += stride;
        }

        runStart = (long) (partitions - 1) * stride + offset;
        runLength = partitions - 1 - newestSlot;
    }

    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < count; ++k)
            for (int v = 0; v < vectors; ++v)
            {
                const long at = offset + Bins::floats * v;
                const Vector sum = Bins::combine (realSums[c][k][v], imaginarySums[c][k][v]);

                if constexpr (Bins::packsPair)
                    Bins::storeBoth (sums[0][k] + at, sums[1][k] + at, sum);
                else
                    Bins::store (sums[c][k] + at, sum);
            }
}

// Calls Passes::run<channels, count, mask> (which covers all bins of a partition) for the usual three
// kernels through a table indexed by the interpolate mask, and one kernel at a time otherwise.
template <typename Passes, int channels>
void multiplyAccumulateChannels (float* const* const* sums, const SpectrumKernel* kernels, int count,
                                 const float* const* histories, int newestSlot, int partitions,
                                 int floatsPerPartition) noexcept
{
    using Run = void (*) (float* const* const*, const SpectrumKernel*, const float* const*, int, int, int);

    if (count == 3)
    {
        static constexpr Run threeKernels[8]{
            Passes::template run<channels, 3, 0>, Passes::template run<channels, 3, 1>,
            Passes::template run<channels, 3, 2>, Passes::template run<channels, 3, 3>,
            Passes::template run<channels, 3, 4>, Passes::template run<channels, 3, 5>,
            Passes::template run<channels, 3, 6>, Passes::template run<channels, 3, 7>
        };
        int mask = 0;

        for (int k = 0; k < 3; ++k)
            if (kernels[k].upper != nullptr)
                mask |= 1 << k;

        threeKernels[mask](sums, kernels, histories, newestSlot, partitions, floatsPerPartition);
        return;
    }

    // Fewer kernels: one at a time.
    for (int k = 0; k < count; ++k)
    {
        float* single[channels];
        float* const* kernelSums[channels];

        for (int c = 0; c < channels; ++c)
        {
            single[c] = sums[c][k];
            kernelSums[c] = &single[c];
        }

        if (kernels[k].upper != nullptr)
            Passes::template run<channels, 1, 1> (kernelSums, kernels + k, histories, newestSlot, partitions,
                                                  floatsPerPartition);
        else
            Passes::template run<channels, 1, 0> (kernelSums, kernels + k, histories, newestSlot, partitions,
                                                  floatsPerPartition);
    }
}

//==============================================================================
// Folded convolution, block form (legacy split): registers hold Lanes::width consecutive outputs
// each; a group of `registers` of them runs through all taps with every coefficient broadcast once.
// Moving sets keep Σ c·f and Σ d·f apart and combine them per output with that output's progress at
// the end. A masked group covers the last outputs without reading or writing past the window and
// the outputs.
//
// Lanes: Vector, Mask, width, all(), tail (count), zero, broadcast (const double*),
// load<masked> (p, mask), add, multiplyAdd, store<masked> (p, v, mask).

template <typename Lanes, bool moving, int registers, typename Value>
inline void accumulateTap (typename Lanes::Vector* sums, typename Lanes::Vector* deltaSums,
                           const Value* coefficient, const Value* delta,
                           const typename Lanes::Vector* folded) noexcept
{
    const auto c = Lanes::broadcast (coefficient);

    for (int r = 0; r < registers; ++r)
        sums[r] = Lanes::multiplyAdd (c, folded[r], sums[r]);

    if constexpr (moving)
    {
        const auto d = Lanes::broadcast (delta);

        for (int r = 0; r < registers; ++r)
            deltaSums[r] = Lanes::multiplyAdd (d, folded[r], deltaSums[r]);
    }
}

template <typename Lanes, int movingMask, int registers, bool masked>
inline void foldedBlockGroup (const double* window, const double* const* coefficients,
                              const double* const* deltas, const double* progress, double* const* lowpass,
                              int first, typename Lanes::Mask lanes) noexcept
{
    using Vector = typename Lanes::Vector;
    constexpr int width = Lanes::width;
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

    Vector sums[3][registers], deltaSums[3][registers];

    for (int set = 0; set < 3; ++set)
        for (int r = 0; r < registers; ++r)
            sums[set][r] = deltaSums[set][r] = Lanes::zero();

    for (int k = 0; k < foldedPairs; ++k)
    {
        if constexpr (movingMask == 0)
        {
            // Three broadcasts stay live and each fold is used at once.
            const Vector b0 = Lanes::broadcast (c0 + k);
            const Vector b1 = Lanes::broadcast (c1 + k);
            const Vector b2 = Lanes::broadcast (c2 + k);

            for (int r = 0; r < registers; ++r)
            {
                const Vector folded =
                    Lanes::add (Lanes::template load<masked> (w + width * r + newest - k, lanes),
                                Lanes::template load<masked> (w + width * r + k, lanes));
                sums[0][r] = Lanes::multiplyAdd (b0, folded, sums[0][r]);
                sums[1][r] = Lanes::multiplyAdd (b1, folded, sums[1][r]);
                sums[2][r] = Lanes::multiplyAdd (b2, folded, sums[2][r]);
            }
        }
        else
        {
            Vector folded[registers];

            for (int r = 0; r < registers; ++r)
                folded[r] = Lanes::add (Lanes::template load<masked> (w + width * r + newest - k, lanes),
                                        Lanes::template load<masked> (w + width * r + k, lanes));

            accumulateTap<Lanes, moving0, registers> (sums[0], deltaSums[0], c0 + k, d0 + k, folded);
            accumulateTap<Lanes, moving1, registers> (sums[1], deltaSums[1], c1 + k, d1 + k, folded);
            accumulateTap<Lanes, moving2, registers> (sums[2], deltaSums[2], c2 + k, d2 + k, folded);
        }
    }

    Vector centre[registers];

    for (int r = 0; r < registers; ++r)
        centre[r] = Lanes::template load<masked> (w + width * r + foldedPairs, lanes);

    accumulateTap<Lanes, moving0, registers> (sums[0], deltaSums[0], c0 + foldedPairs, d0 + foldedPairs,
                                              centre);
    accumulateTap<Lanes, moving1, registers> (sums[1], deltaSums[1], c1 + foldedPairs, d1 + foldedPairs,
                                              centre);
    accumulateTap<Lanes, moving2, registers> (sums[2], deltaSums[2], c2 + foldedPairs, d2 + foldedPairs,
                                              centre);

    for (int set = 0; set < 3; ++set)
    {
        const bool moving = ((movingMask >> set) & 1) != 0;

        for (int r = 0; r < registers; ++r)
        {
            const int n = first + width * r;
            Vector result = sums[set][r];

            if (moving)
                result = Lanes::multiplyAdd (Lanes::template load<masked> (progress + n, lanes),
                                             deltaSums[set][r], result);

            Lanes::template store<masked> (lowpass[set] + n, result, lanes);
        }
    }
}

// Groups of Lanes::registersFor (movingMask) registers, then single registers, then the masked tail.
template <typename Lanes, int movingMask>
void foldedConvolutionBlock (const double* window, int count, const double* const* coefficients,
                             const double* const* deltas, const double* progress, double* const* lowpass)
{
    constexpr int registers = Lanes::registersFor (movingMask);
    constexpr int width = Lanes::width;
    const auto all = Lanes::all();
    int n = 0;

    for (; n + width * registers <= count; n += width * registers)
        foldedBlockGroup<Lanes, movingMask, registers, false> (window, coefficients, deltas, progress,
                                                               lowpass, n, all);

    for (; n + width <= count; n += width)
        foldedBlockGroup<Lanes, movingMask, 1, false> (window, coefficients, deltas, progress, lowpass, n,
                                                       all);

    if (n < count)
        foldedBlockGroup<Lanes, movingMask, 1, true> (window, coefficients, deltas, progress, lowpass, n,
                                                      Lanes::tail (count - n));
}

//==============================================================================
// Legacy split, the written-out first taps: Lanes as for the folded block form. Each tap loads one
// register of window samples per group register and feeds every set's sums from it.

template <typename Lanes, int movingMask, int registers, bool masked>
inline void directBlockGroup (const float* window, const float* const* coefficients,
                              const float* const* deltas, const float* progress, float* const* lowpass,
                              int first, typename Lanes::Mask lanes) noexcept
{
    using Vector = typename Lanes::Vector;
    constexpr int width = Lanes::width;
    constexpr bool moving0 = (movingMask & 1) != 0;
    constexpr bool moving1 = (movingMask & 2) != 0;
    constexpr bool moving2 = (movingMask & 4) != 0;

    const float* w = window + first + directTaps - 1;
    const float* c0 = coefficients[0];
    const float* c1 = coefficients[1];
    const float* c2 = coefficients[2];
    const float* d0 = moving0 ? deltas[0] : c0;
    const float* d1 = moving1 ? deltas[1] : c1;
    const float* d2 = moving2 ? deltas[2] : c2;

    Vector sums[3][registers], deltaSums[3][registers];

    for (int set = 0; set < 3; ++set)
        for (int r = 0; r < registers; ++r)
            sums[set][r] = deltaSums[set][r] = Lanes::zero();

    for (int k = 0; k < directTaps; ++k)
    {
        Vector samples[registers];

        for (int r = 0; r < registers; ++r)
            samples[r] = Lanes::template load<masked> (w + width * r - k, lanes);

        accumulateTap<Lanes, moving0, registers> (sums[0], deltaSums[0], c0 + k, d0 + k, samples);
        accumulateTap<Lanes, moving1, registers> (sums[1], deltaSums[1], c1 + k, d1 + k, samples);
        accumulateTap<Lanes, moving2, registers> (sums[2], deltaSums[2], c2 + k, d2 + k, samples);
    }

    for (int set = 0; set < 3; ++set)
    {
        const bool moving = ((movingMask >> set) & 1) != 0;

        for (int r = 0; r < registers; ++r)
        {
            const int n = first + width * r;
            Vector result = sums[set][r];

            if (moving)
                result = Lanes::multiplyAdd (Lanes::template load<masked> (progress + n, lanes),
                                             deltaSums[set][r], result);

            Lanes::template store<masked> (lowpass[set] + n, result, lanes);
        }
    }
}

inline float horizontalSum (__m256 v) noexcept
{
    const __m128 pair = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    const __m128 two = _mm_add_ps (pair, _mm_movehl_ps (pair, pair));
    return _mm_cvtss_f32 (_mm_add_ss (two, _mm_movehdup_ps (two)));
}

// One output of the written-out taps: window[0 .. 63] oldest first, tap k times window[63 - k].
template <int movingMask>
inline void directOutputAcrossTaps (const float* window, const float* const* coefficients,
                                    const float* const* deltas, float progress, float* const* lowpass,
                                    int n) noexcept
{
    const __m256i reverse = _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0);
    __m256 samples[directTaps / 8];

    // Register q holds taps 8q .. 8q + 7, paired with window[63 - 8q] down to window[56 - 8q].
    for (int q = 0; q < directTaps / 8; ++q)
        samples[q] = _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + directTaps - 8 - 8 * q), reverse);

    for (int set = 0; set < 3; ++set)
    {
        const float* c = coefficients[set];
        __m256 even = _mm256_setzero_ps(), odd = _mm256_setzero_ps();

        for (int q = 0; q < directTaps / 8; q += 2)
        {
            even = _mm256_fmadd_ps (_mm256_loadu_ps (c + 8 * q), samples[q], even);
            odd = _mm256_fmadd_ps (_mm256_loadu_ps (c + 8 * q + 8), samples[q + 1], odd);
        }

        float sum = horizontalSum (_mm256_add_ps (even, odd));

        if (((movingMask >> set) & 1) != 0)
        {
            const float* d = deltas[set];
            __m256 deltaEven = _mm256_setzero_ps(), deltaOdd = _mm256_setzero_ps();

            for (int q = 0; q < directTaps / 8; q += 2)
            {
                deltaEven = _mm256_fmadd_ps (_mm256_loadu_ps (d + 8 * q), samples[q], deltaEven);
                deltaOdd = _mm256_fmadd_ps (_mm256_loadu_ps (d + 8 * q + 8), samples[q + 1], deltaOdd);
            }

            sum += progress * horizontalSum (_mm256_add_ps (deltaEven, deltaOdd));
        }

        lowpass[set][n] = sum;
    }
}

template <typename Lanes, int movingMask>
void directConvolutionBlock (const float* window, int count, const float* const* coefficients,
                             const float* const* deltas, const float* progress, float* const* lowpass)
{
    constexpr int registers = Lanes::registersFor (movingMask);
    constexpr int width = Lanes::width;
    const auto all = Lanes::all();
    int n = 0;

    for (; n + width * registers <= count; n += width * registers)
        directBlockGroup<Lanes, movingMask, registers, false> (window, coefficients, deltas, progress,
                                                               lowpass, n, all);

    for (; n + width <= count; n += width)
        directBlockGroup<Lanes, movingMask, 1, false> (window, coefficients, deltas, progress, lowpass, n,
                                                       all);

    // The last outputs (all of them in the per-sample split) one at a time across the taps: in a
    // register of outputs each sum would be one chain of 64 dependent multiply-adds.
    for (; n < count; ++n)
        directOutputAcrossTaps<movingMask> (window + n, coefficients, deltas,
                                            movingMask != 0 ? progress[n] : 0.0f, lowpass, n);
}
} // namespace
} // namespace corvanile::simd
