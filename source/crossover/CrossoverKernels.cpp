/*
 * Supplies the portable form of the crossover convolutions and spectrum products, and picks at run
 * time which table of function pointers callers get. The first request for the active table runs
 * the processor checks, holds their results in function-local statics, and falls from AVX-512 to
 * AVX2 to baseline. The chosen pointer lives in one atomic: forcing a variant overwrites it, and
 * activeKernels() reads it afresh on each call. The convolutions are instantiated for eight moving
 * masks, so whether a set is steady or gliding is a compile-time constant inside them.
 */
#include "CrossoverKernels.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The feature checks rely on GCC and Clang builtins. Other compilers and processors take the zero
// branch, where both detect functions return false and the baseline table is used.
#define CORVANILE_CHECKS_X86_FEATURES 1
#else
#define CORVANILE_CHECKS_X86_FEATURES 0
#endif

namespace corvanile::simd
{
namespace
{
constexpr int foldedPairs = 256; // taps 0..255 pair with their mirror; tap 256 is the centre
// Index of the newest sample in the 513-sample window. Tap k finds its mirror at newest - k: tap 0
// pairs window[512] with window[0], tap 255 pairs window[257] with window[255], and window[256]
// stays unpaired.
constexpr int newest = 512;

// Steps one slot back in the ring, towards older spectra. A plain modulo would not do, since in
// C++ (0 - 1) % partitions is negative rather than the last slot.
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

    // The fold is done once for the three sets. Both samples are widened to double before the
    // addition, so their sum is not rounded to float.
    for (int k = 0; k < foldedPairs; ++k)
        folded[k] = (double) window[newest - k] + (double) window[k];

    // Tap 256 is its own mirror, so it stays out of the fold; pairing it with itself would count
    // the sample twice.
    const double centre = window[foldedPairs];

    for (int set = 0; set < 3; ++set)
    {
        const double* c = coefficients[set];
        const bool moving = ((movingMask >> set) & 1) != 0;
        // Four running sums with their own taps (partial[1] takes taps 1, 5, 9 and so on) spell
        // out an addition order that fits vector lanes, so the compiler need not reorder
        // floating-point sums. 256 divides by 4, so no tap is left over.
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
    // Copying through memcpy allows a source aligned only for double, which the sliding window
    // offsets need; dereferencing a DoublePair pointer would demand 16-byte alignment.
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
    // Kept apart from sums because progress differs per output while the taps are shared. The sum
    // of (c + t × d) × x equals the sum of c × x plus t times the sum of d × x, so progress is
    // applied once per output at the end instead of once per tap.
    DoublePair deltaSums[3][pairs]{};

    // Runs to 256 inclusive, so the centre tap takes the same path with its sample unfolded. With
    // first = 4, two pairs and k = 1, window[515..518] is added to window[5..8], serving outputs 4
    // to 7.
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
            // Pair p holds outputs n and n + 1, so progress is loaded and the result stored at the
            // same offset. Steady sets skip the progress load.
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
        // A steady set must not touch deltas[set], so its delta sum is a constant zero that is not
        // used below.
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

    // The widest groups go first and the remainder shrinks: a count of 7 gives outputs 0 to 3
    // together, 4 and 5 as a pair, and 6 alone. A count of zero writes nothing.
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

        // Clearing first makes the call overwrite whatever the sums held before; the partitions
        // then accumulate into them.
        for (int i = 0; i < floatsPerPartition; ++i)
            sum[i] = 0.0f;

        // Kernel partition 0 meets the newest spectrum and later partitions meet older ones. With
        // 4 partitions and newestSlot 1, the slots visited are 1, 0, 3, 2. newestSlot must lie in
        // 0 .. partitions - 1, because the step back wraps only at zero.
        int slot = newestSlot;

        for (int p = 0; p < partitions; ++p)
        {
            const float* x = history + (size_t) slot * stride;
            const float* a = kernel.lower + (size_t) p * stride;

            if (kernel.upper == nullptr)
            {
                for (int i = 0; i < floatsPerPartition; i += 2)
                {
                    // Complex product on (re, im) pairs: x = (1, 2) and a = (3, 4) add 3 - 8 = -5
                    // to the real part and 4 + 6 = 10 to the imaginary part.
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
                    // The spectrum is blended before the multiplication, with the expression
                    // interpolateBaseline uses, so the kernel need not be interpolated into a
                    // buffer first.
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

// Four floats, in whatever registers the build's instruction set offers.
typedef float FloatQuad __attribute__ ((vector_size (16)));

inline FloatQuad loadQuad (const float* source) noexcept
{
    FloatQuad quad;
    std::memcpy (&quad, source, sizeof (quad));
    return quad;
}

// Outputs first .. first + 3 of the written-out taps, vectorised across outputs: every lane sums
// its taps in the same order as the one-output form below, so both give the same bits.
template <int movingMask>
void directQuadBaseline (const float* window, const float* const* coefficients, const float* const* deltas,
                         const float* progress, float* const* lowpass, int first) noexcept
{
    // Newest sample of output first; tap k lies k places before it. For first = 0 this is
    // window[63], and tap 63 reaches back to window[0].
    const float* newestFirst = window + first + directTaps - 1;
    FloatQuad sums[3]{}, deltaSums[3]{};

    for (int k = 0; k < directTaps; ++k)
    {
        // One load holds tap k's sample for four adjacent outputs, because moving on by one output
        // moves the window by one sample.
        const FloatQuad samples = loadQuad (newestFirst - k);

        for (int set = 0; set < 3; ++set)
        {
            sums[set] += coefficients[set][k] * samples;

            if (((movingMask >> set) & 1) != 0)
                deltaSums[set] += deltas[set][k] * samples;
        }
    }

    for (int set = 0; set < 3; ++set)
    {
        FloatQuad result = sums[set];

        if (((movingMask >> set) & 1) != 0)
            result += loadQuad (progress + first) * deltaSums[set];

        std::memcpy (lowpass[set] + first, &result, sizeof (result));
    }
}

template <int movingMask>
void directConvolutionBlockBaseline (const float* window, int count, const float* const* coefficients,
                                     const float* const* deltas, const float* progress, float* const* lowpass)
{
    int n = 0;

    for (; n + 4 <= count; n += 4)
        directQuadBaseline<movingMask> (window, coefficients, deltas, progress, lowpass, n);

    // Up to three outputs remain. The delta sum is again scaled once at the end, in the same order
    // of operations as the quad form.
    for (; n < count; ++n)
    {
        const float* newestFirst = window + n + directTaps - 1;

        for (int set = 0; set < 3; ++set)
        {
            const float* c = coefficients[set];
            float sum = 0.0f;

            if (((movingMask >> set) & 1) != 0)
            {
                const float* d = deltas[set];
                float deltaSum = 0.0f;

                for (int k = 0; k < directTaps; ++k)
                {
                    sum += c[k] * newestFirst[-k];
                    deltaSum += d[k] * newestFirst[-k];
                }

                sum += progress[n] * deltaSum;
            }
            else
            {
                for (int k = 0; k < directTaps; ++k)
                    sum += c[k] * newestFirst[-k];
            }

            lowpass[set][n] = sum;
        }
    }
}

void interpolateBaseline (float* destination, const float* a, const float* b, float fraction, int count)
{
    for (int i = 0; i < count; ++i)
        destination[i] = a[i] + (b[i] - a[i]) * fraction;
}

// Entries are positional, so they must follow the member order of Kernels. Within each array the
// template argument must equal the index, since the index is the moving mask: entry 5 treats sets
// 0 and 2 as moving.
constexpr Kernels baselineKernels{
    { foldedConvolutionBaseline<0>, foldedConvolutionBaseline<1>, foldedConvolutionBaseline<2>,
      foldedConvolutionBaseline<3>, foldedConvolutionBaseline<4>, foldedConvolutionBaseline<5>,
      foldedConvolutionBaseline<6>, foldedConvolutionBaseline<7> },
    multiplyAccumulateBaseline,
    interpolateBaseline,
    { foldedConvolutionBlockBaseline<0>, foldedConvolutionBlockBaseline<1>, foldedConvolutionBlockBaseline<2>,
      foldedConvolutionBlockBaseline<3>, foldedConvolutionBlockBaseline<4>, foldedConvolutionBlockBaseline<5>,
      foldedConvolutionBlockBaseline<6>, foldedConvolutionBlockBaseline<7> },
    multiplyAccumulateEachChannel<multiplyAccumulateBaseline>,
    { directConvolutionBlockBaseline<0>, directConvolutionBlockBaseline<1>, directConvolutionBlockBaseline<2>,
      directConvolutionBlockBaseline<3>, directConvolutionBlockBaseline<4>, directConvolutionBlockBaseline<5>,
      directConvolutionBlockBaseline<6>, directConvolutionBlockBaseline<7> }
};

bool detectAvx2() noexcept
{
#if CORVANILE_CHECKS_X86_FEATURES
    // Fills the feature data that __builtin_cpu_supports reads. It matters when detection runs
    // before the program's constructors have, and repeating it does no harm.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

// The compiler's check includes the operating system's support for the AVX-512 register state.
bool detectAvx512() noexcept
{
#if CORVANILE_CHECKS_X86_FEATURES
    __builtin_cpu_init();
    // AVX2 is required as well because the AVX-512 table is built from the AVX2 one.
    return avx2Supported() && __builtin_cpu_supports ("avx512f");
#else
    return false;
#endif
}

const Kernels* avx2Table() noexcept
{
    // The support test must come before avx2Kernels(), which may be called only on a processor
    // that has AVX2. Null, from either cause, becomes the baseline table, so callers can
    // dereference the result.
    static const Kernels* const table = avx2Supported() ? avx2Kernels() : nullptr;
    return table != nullptr ? table : &baselineKernels;
}

const Kernels* avx512Table() noexcept
{
    static const Kernels* const table = avx512Supported() ? avx512Kernels (*avx2Table()) : nullptr;
    return table != nullptr ? table : avx2Table();
}

std::atomic<const Kernels*>& activeTable() noexcept
{
    // The initialiser resolves the tables before the first load can return, so relaxed ordering is
    // enough for later reads and writes of the pointer. C++ runs this initialisation once even if
    // several threads arrive together.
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
            // Both cases leave the switch for the common return, since avx512Table() already
            // yields the best table available below AVX-512.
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

    // Tables are told apart by address, and the order of the tests matters: without AVX2,
    // avx2Table() is also the baseline table, which would then be reported as avx2.
    if (active == &baselineKernels)
        return Variant::baseline;

    return active == avx2Table() ? Variant::avx2 : Variant::avx512;
}
} // namespace corvanile::simd
