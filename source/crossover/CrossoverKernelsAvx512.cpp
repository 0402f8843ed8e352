// The crossovers' two block kernels in AVX-512 form. This file alone is compiled with AVX-512F (and
// AVX2, FMA) enabled, so nothing in it may run before the processor check in CrossoverKernels.cpp:
// it includes no library header whose inline functions could be emitted here and then picked by the
// linker for ordinary code, and everything but the one entry point is local to the file.
//
// Each lane performs exactly the operations of the AVX2 form, in the same order (lanes are bins of
// the spectrum products and consecutive outputs of the folded convolution, never partial sums of one
// result), so both forms give identical bits and the choice between them is inaudible.

#include "CrossoverKernels.h"

#if defined(__AVX512F__) && defined(__FMA__)
// GCC 12's AVX-512 intrinsics fill unused operands from a deliberately uninitialised register, which
// its own warnings then report at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace corvanile::simd
{
namespace
{
constexpr int foldedPairs = 256; // taps 0..255 pair with their mirror; tap 256 is the centre
constexpr int newest = 512;

//==============================================================================
// Spectrum products (precision split). See binRangeProducts in CrossoverKernels.cpp for the scheme:
// per kernel and bin, Σ xr·h and Σ xi·h over all partitions, combined once at the end.

// Sixteen floats (eight bins) per register.
struct ZmmBins
{
    using Vector = __m512;
    static constexpr int floats = 16;

    static Vector zero() noexcept { return _mm512_setzero_ps(); }
    static Vector broadcast (float value) noexcept { return _mm512_set1_ps (value); }
    static Vector load (const float* p) noexcept { return _mm512_loadu_ps (p); }
    static void store (float* p, Vector v) noexcept { _mm512_storeu_ps (p, v); }
    static Vector realParts (Vector v) noexcept { return _mm512_moveldup_ps (v); }
    static Vector imaginaryParts (Vector v) noexcept { return _mm512_movehdup_ps (v); }
    static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept { return _mm512_fmadd_ps (a, b, c); }
    static Vector subtract (Vector a, Vector b) noexcept { return _mm512_sub_ps (a, b); }

    // addsub: even floats real − swapped, odd floats real + swapped, each rounded once.
    static Vector combine (Vector real, Vector imaginary) noexcept
    {
        const Vector swapped = _mm512_permute_ps (imaginary, 0xB1);
        return _mm512_mask_sub_ps (_mm512_add_ps (real, swapped), (__mmask16) 0x5555, real, swapped);
    }
};

// Eight floats (four bins): the AVX2 form's register.
struct YmmBins
{
    using Vector = __m256;
    static constexpr int floats = 8;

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

// Two floats (one bin) in the low half of a register: the Nyquist bin.
struct SingleBin
{
    using Vector = __m128;
    static constexpr int floats = 2;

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

// The Nyquist bin of both channels in one register: the left channel's (re, im) in the low half,
// the right channel's in the high half, each kernel's bin duplicated into both halves. Each half
// performs exactly the one-channel operations of its own channel.
struct BinPair
{
    using Vector = __m128;

    static Vector zero() noexcept { return _mm_setzero_ps(); }
    static Vector broadcast (float value) noexcept { return _mm_set1_ps (value); }

    static Vector loadBoth (const float* left, const float* right) noexcept
    {
        return _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (reinterpret_cast<const double*> (left)),
                                            reinterpret_cast<const double*> (right)));
    }

    static Vector loadKernel (const float* p) noexcept
    {
        return _mm_castpd_ps (_mm_loaddup_pd (reinterpret_cast<const double*> (p)));
    }

    static void storeBoth (float* left, float* right, Vector v) noexcept
    {
        _mm_storel_pd (reinterpret_cast<double*> (left), _mm_castps_pd (v));
        _mm_storeh_pd (reinterpret_cast<double*> (right), _mm_castps_pd (v));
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

template <typename Vector>
inline void keepInRegister (Vector& v) noexcept
{
    asm("" : "+v"(v));
}

// Sums of products of `count` kernels over vectors × Bins::floats floats from offset, over all
// partitions, for `channels` histories at once (each kernel vector is loaded once for all of them).
// sums[c][k] is channel c's sum for kernel k. Bit k of interpolateMask: kernel k is interpolated on
// the fly, as lower + (upper − lower) × fraction with one rounding of the product-sum.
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

    // Partition p reads history slot (newestSlot − p) modulo partitions: two runs of descending slots.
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
                    const Vector samples = Bins::load (histories[c] + slot + Bins::floats * v);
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

                    // One load per kernel vector; left to itself the compiler folds a fresh load into
                    // every multiply-add that uses h.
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
                Bins::store (sums[c][k] + offset + Bins::floats * v,
                             Bins::combine (realSums[c][k][v], imaginarySums[c][k][v]));
}

// The last bin (two floats at offset) of `count` kernels for both channels of a pair at once.
template <int count, int interpolateMask>
inline void lastBinOfPair (float* const* const* sums, const SpectrumKernel* kernels,
                           const float* const* histories, int newestSlot, int partitions, long stride,
                           long offset) noexcept
{
    using Vector = BinPair::Vector;
    Vector realSums[count], imaginarySums[count], fractions[count];
    const float* lower[count];
    const float* upper[count];

    for (int k = 0; k < count; ++k)
    {
        realSums[k] = imaginarySums[k] = BinPair::zero();
        fractions[k] = BinPair::broadcast (kernels[k].fraction);
        lower[k] = kernels[k].lower + offset;
        upper[k] = ((interpolateMask >> k) & 1) != 0 ? kernels[k].upper + offset : nullptr;
    }

    long partitionOffset = 0;
    long runStart = (long) newestSlot * stride + offset;
    int runLength = newestSlot + 1;

    for (int run = 0; run < 2; ++run)
    {
        for (int r = 0; r < runLength; ++r)
        {
            const long slot = runStart - (long) r * stride;
            const Vector samples = BinPair::loadBoth (histories[0] + slot, histories[1] + slot);
            const Vector real = BinPair::realParts (samples);
            const Vector imaginary = BinPair::imaginaryParts (samples);

            for (int k = 0; k < count; ++k)
            {
                Vector h = BinPair::loadKernel (lower[k] + partitionOffset);

                if (((interpolateMask >> k) & 1) != 0)
                    h = BinPair::multiplyAdd (
                        BinPair::subtract (BinPair::loadKernel (upper[k] + partitionOffset), h), fractions[k],
                        h);

                realSums[k] = BinPair::multiplyAdd (real, h, realSums[k]);
                imaginarySums[k] = BinPair::multiplyAdd (imaginary, h, imaginarySums[k]);
            }

            partitionOffset += stride;
        }

        runStart = (long) (partitions - 1) * stride + offset;
        runLength = partitions - 1 - newestSlot;
    }

    for (int k = 0; k < count; ++k)
        BinPair::storeBoth (sums[0][k] + offset, sums[1][k] + offset,
                            BinPair::combine (realSums[k], imaginarySums[k]));
}

// All bins of `count` kernels for `channels` histories: the widest passes keep 24 sums of the 32
// registers in flight (four registers of bins per kernel for one channel, two for a pair).
template <int channels, int count, int interpolateMask>
void sharedMultiplyAccumulate (float* const* const* sums, const SpectrumKernel* kernels,
                               const float* const* histories, int newestSlot, int partitions,
                               int floatsPerPartition)
{
    constexpr int wideVectors = channels == 1 ? 4 : 2;
    const long stride = floatsPerPartition;
    long i = 0;

    for (; i + 16 * wideVectors <= floatsPerPartition; i += 16 * wideVectors)
        binRangeProducts<ZmmBins, channels, count, interpolateMask, wideVectors> (
            sums, kernels, histories, newestSlot, partitions, stride, i);

    for (; i + 16 <= floatsPerPartition; i += 16)
        binRangeProducts<ZmmBins, channels, count, interpolateMask, 1> (sums, kernels, histories, newestSlot,
                                                                        partitions, stride, i);

    for (; i + 8 <= floatsPerPartition; i += 8)
        binRangeProducts<YmmBins, channels, count, interpolateMask, 1> (sums, kernels, histories, newestSlot,
                                                                        partitions, stride, i);

    for (; i < floatsPerPartition; i += 2)
    {
        if constexpr (channels == 2)
            lastBinOfPair<count, interpolateMask> (sums, kernels, histories, newestSlot, partitions, stride,
                                                   i);
        else
            binRangeProducts<SingleBin, channels, count, interpolateMask, 1> (
                sums, kernels, histories, newestSlot, partitions, stride, i);
    }
}

using SharedMultiplyAccumulate = void (*) (float* const* const*, const SpectrumKernel*, const float* const*,
                                           int, int, int);

// Three kernels, indexed by the interpolate mask.
template <int channels>
constexpr SharedMultiplyAccumulate threeKernelProducts[8]{
    sharedMultiplyAccumulate<channels, 3, 0>, sharedMultiplyAccumulate<channels, 3, 1>,
    sharedMultiplyAccumulate<channels, 3, 2>, sharedMultiplyAccumulate<channels, 3, 3>,
    sharedMultiplyAccumulate<channels, 3, 4>, sharedMultiplyAccumulate<channels, 3, 5>,
    sharedMultiplyAccumulate<channels, 3, 6>, sharedMultiplyAccumulate<channels, 3, 7>
};

template <int channels>
void multiplyAccumulateChannels (float* const* const* sums, const SpectrumKernel* kernels, int count,
                                 const float* const* histories, int newestSlot, int partitions,
                                 int floatsPerPartition)
{
    if (count == 3)
    {
        int mask = 0;

        for (int k = 0; k < 3; ++k)
            if (kernels[k].upper != nullptr)
                mask |= 1 << k;

        threeKernelProducts<channels>[mask](sums, kernels, histories, newestSlot, partitions,
                                            floatsPerPartition);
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
            sharedMultiplyAccumulate<channels, 1, 1> (kernelSums, kernels + k, histories, newestSlot,
                                                      partitions, floatsPerPartition);
        else
            sharedMultiplyAccumulate<channels, 1, 0> (kernelSums, kernels + k, histories, newestSlot,
                                                      partitions, floatsPerPartition);
    }
}

void multiplyAccumulateAvx512 (float* const* sums, const SpectrumKernel* kernels, int count,
                               const float* history, int newestSlot, int partitions, int floatsPerPartition)
{
    float* const* const channelSums[1] = { sums };
    const float* const histories[1] = { history };
    multiplyAccumulateChannels<1> (channelSums, kernels, count, histories, newestSlot, partitions,
                                   floatsPerPartition);
}

void multiplyAccumulatePairAvx512 (float* const* leftSums, float* const* rightSums,
                                   const SpectrumKernel* kernels, int count, const float* leftHistory,
                                   const float* rightHistory, int newestSlot, int partitions,
                                   int floatsPerPartition)
{
    float* const* const channelSums[2] = { leftSums, rightSums };
    const float* const histories[2] = { leftHistory, rightHistory };
    multiplyAccumulateChannels<2> (channelSums, kernels, count, histories, newestSlot, partitions,
                                   floatsPerPartition);
}

//==============================================================================
// Folded convolution, block form (legacy split): registers hold 8 consecutive outputs each; a group
// of `registers` of them runs through all taps with every coefficient broadcast once. Moving sets keep
// Σ c·f and Σ d·f apart and combine them per output with that output's progress at the end. A masked
// group covers the last 1..7 outputs without reading or writing past the window and outputs.

template <bool masked>
inline __m512d loadOctet (const double* source, __mmask8 lanes) noexcept
{
    if constexpr (masked)
        return _mm512_maskz_loadu_pd (lanes, source);
    else
        return _mm512_loadu_pd (source);
}

template <bool moving, int registers>
inline void accumulateTap (__m512d* sums, __m512d* deltaSums, const double* coefficient, const double* delta,
                           const __m512d* folded) noexcept
{
    const __m512d c = _mm512_set1_pd (*coefficient);

    for (int r = 0; r < registers; ++r)
        sums[r] = _mm512_fmadd_pd (c, folded[r], sums[r]);

    if constexpr (moving)
    {
        const __m512d d = _mm512_set1_pd (*delta);

        for (int r = 0; r < registers; ++r)
            deltaSums[r] = _mm512_fmadd_pd (d, folded[r], deltaSums[r]);
    }
}

template <int movingMask, int registers, bool masked>
inline void foldedBlockGroup (const double* window, const double* const* coefficients,
                              const double* const* deltas, const double* progress, double* const* lowpass,
                              int first, __mmask8 lanes) noexcept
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

    __m512d sums[3][registers], deltaSums[3][registers];

    for (int set = 0; set < 3; ++set)
        for (int r = 0; r < registers; ++r)
            sums[set][r] = deltaSums[set][r] = _mm512_setzero_pd();

    for (int k = 0; k < foldedPairs; ++k)
    {
        if constexpr (movingMask == 0)
        {
            // Three broadcasts stay live and each fold is used at once: 24 sums + 4 in 32 registers.
            const __m512d b0 = _mm512_set1_pd (c0[k]);
            const __m512d b1 = _mm512_set1_pd (c1[k]);
            const __m512d b2 = _mm512_set1_pd (c2[k]);

            for (int r = 0; r < registers; ++r)
            {
                const __m512d folded = _mm512_add_pd (loadOctet<masked> (w + 8 * r + newest - k, lanes),
                                                      loadOctet<masked> (w + 8 * r + k, lanes));
                sums[0][r] = _mm512_fmadd_pd (b0, folded, sums[0][r]);
                sums[1][r] = _mm512_fmadd_pd (b1, folded, sums[1][r]);
                sums[2][r] = _mm512_fmadd_pd (b2, folded, sums[2][r]);
            }
        }
        else
        {
            __m512d folded[registers];

            for (int r = 0; r < registers; ++r)
                folded[r] = _mm512_add_pd (loadOctet<masked> (w + 8 * r + newest - k, lanes),
                                           loadOctet<masked> (w + 8 * r + k, lanes));

            accumulateTap<moving0, registers> (sums[0], deltaSums[0], c0 + k, d0 + k, folded);
            accumulateTap<moving1, registers> (sums[1], deltaSums[1], c1 + k, d1 + k, folded);
            accumulateTap<moving2, registers> (sums[2], deltaSums[2], c2 + k, d2 + k, folded);
        }
    }

    __m512d centre[registers];

    for (int r = 0; r < registers; ++r)
        centre[r] = loadOctet<masked> (w + 8 * r + foldedPairs, lanes);

    accumulateTap<moving0, registers> (sums[0], deltaSums[0], c0 + foldedPairs, d0 + foldedPairs, centre);
    accumulateTap<moving1, registers> (sums[1], deltaSums[1], c1 + foldedPairs, d1 + foldedPairs, centre);
    accumulateTap<moving2, registers> (sums[2], deltaSums[2], c2 + foldedPairs, d2 + foldedPairs, centre);

    for (int set = 0; set < 3; ++set)
    {
        const bool moving = ((movingMask >> set) & 1) != 0;

        for (int r = 0; r < registers; ++r)
        {
            const int n = first + 8 * r;
            __m512d result = sums[set][r];

            if (moving)
                result = _mm512_fmadd_pd (loadOctet<masked> (progress + n, lanes), deltaSums[set][r], result);

            if constexpr (masked)
                _mm512_mask_storeu_pd (lowpass[set] + n, lanes, result);
            else
                _mm512_storeu_pd (lowpass[set] + n, result);
        }
    }
}

// Up to 24 accumulators per group without spilling: 8 registers of outputs (64, a whole chunk)
// while all sets are steady, 4 once moving sets add their second sums and the folds stay live.
constexpr int blockRegistersFor (int movingMask)
{
    return movingMask == 0 ? 8 : 4;
}

template <int movingMask>
void foldedConvolutionBlockAvx512 (const double* window, int count, const double* const* coefficients,
                                   const double* const* deltas, const double* progress,
                                   double* const* lowpass)
{
    constexpr int registers = blockRegistersFor (movingMask);
    constexpr __mmask8 all = 0xFF;
    int n = 0;

    for (; n + 8 * registers <= count; n += 8 * registers)
        foldedBlockGroup<movingMask, registers, false> (window, coefficients, deltas, progress, lowpass, n,
                                                        all);

    for (; n + 8 <= count; n += 8)
        foldedBlockGroup<movingMask, 1, false> (window, coefficients, deltas, progress, lowpass, n, all);

    if (n < count)
        foldedBlockGroup<movingMask, 1, true> (window, coefficients, deltas, progress, lowpass, n,
                                               (__mmask8) ((1u << (count - n)) - 1u));
}
} // namespace

const Kernels* avx512Kernels (const Kernels& avx2) noexcept
{
    // Built on the first call, which comes only after the processor check.
    static const Kernels table = [&avx2]
    {
        Kernels kernels = avx2;
        kernels.multiplyAccumulate = multiplyAccumulateAvx512;
        kernels.multiplyAccumulatePair = multiplyAccumulatePairAvx512;
        kernels.foldedConvolutionBlock[0] = foldedConvolutionBlockAvx512<0>;
        kernels.foldedConvolutionBlock[1] = foldedConvolutionBlockAvx512<1>;
        kernels.foldedConvolutionBlock[2] = foldedConvolutionBlockAvx512<2>;
        kernels.foldedConvolutionBlock[3] = foldedConvolutionBlockAvx512<3>;
        kernels.foldedConvolutionBlock[4] = foldedConvolutionBlockAvx512<4>;
        kernels.foldedConvolutionBlock[5] = foldedConvolutionBlockAvx512<5>;
        kernels.foldedConvolutionBlock[6] = foldedConvolutionBlockAvx512<6>;
        kernels.foldedConvolutionBlock[7] = foldedConvolutionBlockAvx512<7>;
        return kernels;
    }();

    return &table;
}
} // namespace corvanile::simd

#else

namespace corvanile::simd
{
const Kernels* avx512Kernels (const Kernels&) noexcept
{
    return nullptr;
}
} // namespace corvanile::simd

#endif
