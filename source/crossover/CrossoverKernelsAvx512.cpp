// The crossovers' two block kernels in AVX-512 form. This file is compiled with AVX-512F (and AVX2,
// FMA) enabled, so nothing in it may run before the processor check in CrossoverKernels.cpp; everything
// but the entry point is local to the file.
//
// The loops are the AVX2 file's (CrossoverKernelBodies.h) on wider registers. Each lane performs the
// AVX2 form's operations in the same order, so both forms give identical bits and the choice between
// them is inaudible.

#include "CrossoverKernels.h"

#if defined(__AVX512F__) && defined(__FMA__)
// GCC 12's AVX-512 intrinsics fill unused operands from a deliberately uninitialised register, which
// its own warnings then report at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "CrossoverKernelBodies.h"

namespace corvanile::simd
{
namespace
{
//==============================================================================
// Precision split: spectrum products.

// Sixteen floats (eight bins) per register.
struct ZmmBins
{
    using Vector = __m512;
    static constexpr int floats = 16;
    static constexpr bool packsPair = false;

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

// The Nyquist bin of both channels in one register: the left channel's (re, im) in the low half,
// the right channel's in the high half, each kernel's bin duplicated into both halves. Each half
// performs exactly the one-channel operations of its own channel.
struct BinPair
{
    using Vector = __m128;
    static constexpr int floats = 2;
    static constexpr bool packsPair = true;

    static Vector zero() noexcept { return _mm_setzero_ps(); }
    static Vector broadcast (float value) noexcept { return _mm_set1_ps (value); }

    static Vector load (const float* kernel) noexcept
    {
        return _mm_castpd_ps (_mm_loaddup_pd (reinterpret_cast<const double*> (kernel)));
    }

    static Vector loadBoth (const float* left, const float* right) noexcept
    {
        return _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (reinterpret_cast<const double*> (left)),
                                            reinterpret_cast<const double*> (right)));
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

// The widest passes keep 24 sums of the 32 registers in flight: four registers of bins per kernel
// for one channel, two for a pair. Then one register, four bins, and the Nyquist bin.
struct SpectrumPasses
{
    template <int channels, int count, int interpolateMask>
    static void run (float* const* const* sums, const SpectrumKernel* kernels, const float* const* histories,
                     int newestSlot, int partitions, int floatsPerPartition) noexcept
    {
        constexpr int wideVectors = channels == 1 ? 4 : 2;
        const long stride = floatsPerPartition;
        long i = 0;

        for (; i + 16 * wideVectors <= floatsPerPartition; i += 16 * wideVectors)
            binRangeProducts<ZmmBins, channels, count, interpolateMask, wideVectors> (
                sums, kernels, histories, newestSlot, partitions, stride, i);

        for (; i + 16 <= floatsPerPartition; i += 16)
            binRangeProducts<ZmmBins, channels, count, interpolateMask, 1> (
                sums, kernels, histories, newestSlot, partitions, stride, i);

        for (; i + 8 <= floatsPerPartition; i += 8)
            binRangeProducts<YmmBins, channels, count, interpolateMask, 1> (
                sums, kernels, histories, newestSlot, partitions, stride, i);

        for (; i < floatsPerPartition; i += 2)
        {
            if constexpr (channels == 2)
                binRangeProducts<BinPair, 1, count, interpolateMask, 1> (sums, kernels, histories, newestSlot,
                                                                         partitions, stride, i);
            else
                binRangeProducts<SingleBin, channels, count, interpolateMask, 1> (
                    sums, kernels, histories, newestSlot, partitions, stride, i);
        }
    }
};

void multiplyAccumulateAvx512 (float* const* sums, const SpectrumKernel* kernels, int count,
                               const float* history, int newestSlot, int partitions, int floatsPerPartition)
{
    float* const* const channelSums[1] = { sums };
    const float* const histories[1] = { history };
    multiplyAccumulateChannels<SpectrumPasses, 1> (channelSums, kernels, count, histories, newestSlot,
                                                   partitions, floatsPerPartition);
}

void multiplyAccumulatePairAvx512 (float* const* leftSums, float* const* rightSums,
                                   const SpectrumKernel* kernels, int count, const float* leftHistory,
                                   const float* rightHistory, int newestSlot, int partitions,
                                   int floatsPerPartition)
{
    float* const* const channelSums[2] = { leftSums, rightSums };
    const float* const histories[2] = { leftHistory, rightHistory };
    multiplyAccumulateChannels<SpectrumPasses, 2> (channelSums, kernels, count, histories, newestSlot,
                                                   partitions, floatsPerPartition);
}

//==============================================================================
// Legacy split, block form: eight outputs per register.

struct OctetLanes
{
    using Vector = __m512d;
    using Mask = __mmask8;
    static constexpr int width = 8;

    // Up to 24 accumulators per group without spilling: 8 registers of outputs (64, a whole chunk)
    // while all sets are steady, 4 once moving sets add their second sums and the folds stay live.
    static constexpr int registersFor (int movingMask) { return movingMask == 0 ? 8 : 4; }

    static Mask all() noexcept { return (Mask) 0xFF; }
    static Mask tail (int count) noexcept { return (Mask) ((1u << count) - 1u); }
    static Vector zero() noexcept { return _mm512_setzero_pd(); }
    static Vector broadcast (const double* value) noexcept { return _mm512_set1_pd (*value); }
    static Vector add (Vector a, Vector b) noexcept { return _mm512_add_pd (a, b); }
    static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept { return _mm512_fmadd_pd (a, b, c); }

    template <bool masked>
    static Vector load (const double* source, Mask lanes) noexcept
    {
        if constexpr (masked)
            return _mm512_maskz_loadu_pd (lanes, source);
        else
            return _mm512_loadu_pd (source);
    }

    template <bool masked>
    static void store (double* destination, Vector v, Mask lanes) noexcept
    {
        if constexpr (masked)
            _mm512_mask_storeu_pd (destination, lanes, v);
        else
            _mm512_storeu_pd (destination, v);
    }
};
} // namespace

const Kernels* avx512Kernels (const Kernels& avx2) noexcept
{
    // Built on the first call, which comes only after the processor check.
    static const Kernels table = [&avx2]
    {
        Kernels kernels = avx2;
        kernels.multiplyAccumulate = multiplyAccumulateAvx512;
        kernels.multiplyAccumulatePair = multiplyAccumulatePairAvx512;
        kernels.foldedConvolutionBlock[0] = foldedConvolutionBlock<OctetLanes, 0>;
        kernels.foldedConvolutionBlock[1] = foldedConvolutionBlock<OctetLanes, 1>;
        kernels.foldedConvolutionBlock[2] = foldedConvolutionBlock<OctetLanes, 2>;
        kernels.foldedConvolutionBlock[3] = foldedConvolutionBlock<OctetLanes, 3>;
        kernels.foldedConvolutionBlock[4] = foldedConvolutionBlock<OctetLanes, 4>;
        kernels.foldedConvolutionBlock[5] = foldedConvolutionBlock<OctetLanes, 5>;
        kernels.foldedConvolutionBlock[6] = foldedConvolutionBlock<OctetLanes, 6>;
        kernels.foldedConvolutionBlock[7] = foldedConvolutionBlock<OctetLanes, 7>;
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
