#pragma once

namespace corvanile::simd
{
// The crossovers' inner loops, each in a portable baseline form and, on x86-64, an AVX2+FMA form.
// The best supported table is chosen once at run time; no instruction set is assumed at build time.
// Where AVX-512 is available its table replaces the two block kernels (spectrum products and the
// folded block convolution) with forms that give the AVX2 table's bits exactly, twice as wide.
enum class Variant
{
    automatic,
    baseline,
    avx2,
    avx512
};

// Legacy split, one output sample: window holds the last 513 input samples, oldest first, so
// window[512] is the newest. coefficients[b] and deltas[b] hold taps 0..256 of each symmetric set
// (tap k pairs with x[n - k] + x[n - 512 + k], tap 256 with x[n - 256]). The three sets share one
// pass over the folded input sums; a set flagged as moving uses coefficients + progress × deltas
// per tap, any other set uses its coefficients as they are and its deltas are not read.
using FoldedConvolution = void (*) (const float* window, const double* const* coefficients,
                                    const double* const* deltas, double progress, double* lowpass);

// Legacy split, count consecutive output samples at once: window holds count + 512 input samples
// in double, oldest first, and output n uses window[n .. n + 512] exactly as the one-sample form
// uses its 513 (window[n + 512] is that output's newest sample). A set flagged as moving uses
// coefficients + progress[n] × deltas for output n; other sets use their coefficients, and their
// deltas (and progress, when no set moves) are not read. lowpass[b][n] receives low-pass b of output n.
using FoldedConvolutionBlock = void (*) (const double* window, int count, const double* const* coefficients,
                                         const double* const* deltas, const double* progress,
                                         double* const* lowpass);

// Legacy split, the first taps of the three sets written out (not folded: the FFT partitions hold
// the rest of each set): window holds count + directTaps − 1 input samples, oldest first, and output
// n takes tap k times window[n + directTaps − 1 − k] for k < directTaps. Moving sets, progress and
// lowpass as in FoldedConvolutionBlock. Single precision: these taps lie at the window's ends, four
// orders below the centre tap, so their rounding stays far below the transforms' of the rest.
constexpr int directTaps = 64;

using DirectConvolutionBlock = void (*) (const float* window, int count, const float* const* coefficients,
                                         const float* const* deltas, const float* progress,
                                         float* const* lowpass);

// Precision split: one kernel of the sum of products, its partition spectra used as they are
// (upper null) or interpolated per float as lower + (upper − lower) × fraction on the fly.
struct SpectrumKernel
{
    const float* lower = nullptr;
    const float* upper = nullptr;
    float fraction = 0.0f;
};

// For each of the count kernels (up to 3, one per crossover): sums[j] = Σ over p < partitions of
// history[slot(p)] × kernel j's partition p, complex per bin, slot(p) = (newestSlot − p) modulo
// partitions. Spectra are interleaved (re, im) pairs, floatsPerPartition (even) floats per history
// slot and per kernel partition. Overwrites the first floatsPerPartition floats of every sum. All
// kernels run over one bin range before the next, so that stretch of history is read from cache.
using SpectrumMultiplyAccumulate = void (*) (float* const* sums, const SpectrumKernel* kernels, int count,
                                             const float* history, int newestSlot, int partitions,
                                             int floatsPerPartition);

// The same products for the two channels of a stereo splitter at once, on the same kernels and the
// same newest slot: each channel's sums are the bits the one-channel form gives for it, but each
// stretch of kernel spectra is read once for both.
using SpectrumMultiplyAccumulatePair = void (*) (float* const* leftSums, float* const* rightSums,
                                                 const SpectrumKernel* kernels, int count,
                                                 const float* leftHistory, const float* rightHistory,
                                                 int newestSlot, int partitions, int floatsPerPartition);

// destination[i] = a[i] + (b[i] − a[i]) × fraction, rounded exactly as the interpolated accumulate.
using Interpolate = void (*) (float* destination, const float* a, const float* b, float fraction, int count);

struct Kernels
{
    // Indexed by the moving mask: bit b set when set b is gliding.
    FoldedConvolution foldedConvolution[8];
    SpectrumMultiplyAccumulate multiplyAccumulate;
    Interpolate interpolate;
    // Indexed by the moving mask, like foldedConvolution.
    FoldedConvolutionBlock foldedConvolutionBlock[8];
    SpectrumMultiplyAccumulatePair multiplyAccumulatePair;
    // Indexed by the moving mask, like foldedConvolution.
    DirectConvolutionBlock directConvolutionBlock[8];
};

// A pair form that runs the one-channel form once per channel.
template <SpectrumMultiplyAccumulate single>
void multiplyAccumulateEachChannel (float* const* leftSums, float* const* rightSums,
                                    const SpectrumKernel* kernels, int count, const float* leftHistory,
                                    const float* rightHistory, int newestSlot, int partitions,
                                    int floatsPerPartition)
{
    single (leftSums, kernels, count, leftHistory, newestSlot, partitions, floatsPerPartition);
    single (rightSums, kernels, count, rightHistory, newestSlot, partitions, floatsPerPartition);
}

// True when this processor runs AVX2 and FMA (checked once).
bool avx2Supported() noexcept;

// True when it also runs AVX-512F and the operating system keeps its registers (checked once).
bool avx512Supported() noexcept;

// The table of one variant; automatic gives the best supported one, and a variant the processor
// lacks falls back to the best one below it.
const Kernels& kernelsFor (Variant variant) noexcept;

// The table the splitters use. Audio thread: one relaxed atomic load.
const Kernels& activeKernels() noexcept;

// Tests and benchmarks: pin the splitters to one variant (automatic restores the choice by CPU).
// Not meant to be called while audio runs.
void setForcedVariant (Variant variant) noexcept;

// The variant activeKernels() currently returns: baseline, avx2 or avx512.
Variant activeVariant() noexcept;

// The AVX2 table (defined in the file compiled for AVX2); null where the build has no AVX2 form.
// Call only once avx2Supported() holds.
const Kernels* avx2Kernels() noexcept;

// The AVX-512 table built from the AVX2 one (defined in the file compiled for AVX-512); null where
// the build has no AVX-512 form. Call only once avx512Supported() holds.
const Kernels* avx512Kernels (const Kernels& avx2) noexcept;
} // namespace corvanile::simd
