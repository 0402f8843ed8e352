/*
 * Checks the convolution and spectrum kernels of each instruction-set variant against plain
 * double-precision sums, and the variants against each other. availableVariants limits the loops
 * to what the processor supports, and kernelsFor hands out the kernel table of one variant, so the
 * kernel tests do not depend on the active choice. The splitter test does depend on it and uses
 * ForcedVariant to set it and put it back. Random data comes from generators with fixed seeds, so
 * a failure can be repeated. Reference sums are matched within a tolerance, while forms that must
 * be interchangeable are matched to the last bit.
 */
#include <crossover/CrossoverKernels.h>
#include <crossover/LegacySplitter.h>
#include <crossover/PrecisionSplitter.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace simd = corvanile::simd;

namespace
{
// The generator is taken by reference and moves on with each call, so successive calls give
// different data. Adding or reordering calls changes the data of everything drawn after them.
template <typename Value>
std::vector<Value> randomValues (size_t count, std::mt19937& generator)
{
    std::uniform_real_distribution<Value> distribution (-1, 1);
    std::vector<Value> values (count);

    for (auto& value : values)
        value = distribution (generator);

    return values;
}

// Three random sets of the 257 stored taps of a symmetric filter, with their glide deltas, as the
// pointer tables the folded convolutions take.
struct RandomSets
{
    // 257 values are enough for 513 symmetric taps: 256 mirrored pairs and the centre tap, index
    // 256.
    explicit RandomSets (std::mt19937& generator)
    {
        for (size_t set = 0; set < 3; ++set)
        {
            values[set] = randomValues<double> (257, generator);
            deltaValues[set] = randomValues<double> (257, generator);
            coefficients[set] = values[set].data();
            deltas[set] = deltaValues[set].data();
        }
    }

    std::array<std::vector<double>, 3> values, deltaValues;
    // These point into the vectors above. A copy of the struct would still point into the
    // original's vectors, so it is built once and passed around by its tables.
    const double* coefficients[3]{};
    const double* deltas[3]{};
};

// The support checks guard the callers: running a kernel whose instructions the processor lacks
// would end the whole test program, not just fail one test.
std::vector<simd::Variant> availableVariants()
{
    std::vector<simd::Variant> variants{ simd::Variant::baseline };

    if (simd::avx2Supported())
        variants.push_back (simd::Variant::avx2);

    if (simd::avx512Supported())
        variants.push_back (simd::Variant::avx512);

    return variants;
}

const char* nameOf (simd::Variant variant)
{
    switch (variant)
    {
        case simd::Variant::avx2:
            return "avx2";
        case simd::Variant::avx512:
            return "avx512";
        default:
            return "baseline";
    }
}

// Restores the automatic choice whatever the test does.
struct ForcedVariant
{
    // The choice is shared by the whole program, so it has to be undone on each way out, including
    // the early return of a failed ASSERT. The object needs a name, because an unnamed temporary
    // would restore the choice at the end of its own statement.
    explicit ForcedVariant (simd::Variant variant) { simd::setForcedVariant (variant); }
    ~ForcedVariant() { simd::setForcedVariant (simd::Variant::automatic); }
};
} // namespace

// Each of the eight masks selects its own function. Bit s says that set s is gliding and adds
// progress times its delta; mask 5, for example, moves sets 0 and 2 and leaves set 1 at its stored
// taps.
TEST (CrossoverKernels, FoldedConvolutionMatchesTheFull513TapSumForEveryMovingMask)
{
    std::mt19937 generator (21);
    const auto window = randomValues<float> (513, generator);
    const RandomSets sets (generator);
    const auto& c = sets.coefficients;
    const auto& d = sets.deltas;
    constexpr double progress = 0.37;

    for (auto variant : availableVariants())
    {
        SCOPED_TRACE (nameOf (variant));
        const auto& kernels = simd::kernelsFor (variant);

        for (int mask = 0; mask < 8; ++mask)
        {
            double lowpass[3]{};
            kernels.foldedConvolution[mask](window.data(), c, d, progress, lowpass);

            for (size_t set = 0; set < 3; ++set)
            {
                // The reference ignores the deltas of a set whose bit is clear. The deltas are
                // still random and not zero, so a kernel that applied them by mistake would miss
                // the tolerance.
                const bool moving = ((mask >> set) & 1) != 0;
                double expected = 0.0;

                // Tap j of the symmetric 513-tap set is tap min (j, 512 - j) of the stored half.
                for (size_t j = 0; j < 513; ++j)
                {
                    // Tap 300, for example, is stored tap 212, and 256 is the only one without a
                    // mirror. The window is read backwards, so tap 0 meets its last sample.
                    const size_t k = std::min (j, 512 - j);
                    expected += (c[set][k] + (moving ? progress * d[set][k] : 0.0)) * window[512 - j];
                }

                EXPECT_NEAR (lowpass[set], expected, 1.0e-12) << "mask " << mask << " set " << set;
            }
        }
    }
}

// The block form computes count outputs in one call, each with its own progress value, and has to
// equal the sum evaluated separately for each output.
TEST (CrossoverKernels, FoldedBlockConvolutionMatchesTheFullSumPerOutputForEveryMovingMask)
{
    std::mt19937 generator (24);
    const RandomSets sets (generator);
    const auto& c = sets.coefficients;
    const auto& d = sets.deltas;

    // Counts covering whole register groups, single quads and the masked 1..3-output tail.
    for (int count : { 1, 3, 4, 13, 31, 64 })
    {
        SCOPED_TRACE (count);
        // Output n reads window[n] to window[n + 512], so count outputs need 512 samples beyond
        // the count.
        const auto window = randomValues<double> ((size_t) count + 512, generator);
        std::vector<double> progress (count);

        // Progress differs from output to output, so a kernel that applied one value to a whole
        // register would fail from the second output on whenever a set is moving.
        for (size_t n = 0; n < progress.size(); ++n)
            progress[n] = 0.9 * (double) n / count;

        for (auto variant : availableVariants())
        {
            SCOPED_TRACE (nameOf (variant));
            const auto& kernels = simd::kernelsFor (variant);

            for (int mask = 0; mask < 8; ++mask)
            {
                // One slot past the end of each output catches stores beyond count.
                std::array<std::vector<double>, 3> lowpass;

                // The fill also shows that results are stored and not added to what was there,
                // since -7 would shift each sum.
                for (auto& l : lowpass)
                    l.assign ((size_t) count + 1, -7.0);

                double* out[3] = { lowpass[0].data(), lowpass[1].data(), lowpass[2].data() };
                kernels.foldedConvolutionBlock[mask](window.data(), count, c, d, progress.data(), out);

                for (size_t set = 0; set < 3; ++set)
                {
                    const bool moving = ((mask >> set) & 1) != 0;

                    for (size_t n = 0; n < (size_t) count; ++n)
                    {
                        double expected = 0.0;

                        for (size_t j = 0; j < 513; ++j)
                        {
                            const size_t k = std::min (j, 512 - j);
                            const double coefficient = c[set][k] + (moving ? progress[n] * d[set][k] : 0.0);
                            expected += coefficient * window[n + 512 - j];
                        }

                        // ASSERT stops at the first wrong output; one faulty kernel would
                        // otherwise print thousands of failures.
                        ASSERT_NEAR (lowpass[set][n], expected, 1.0e-12)
                            << "mask " << mask << " set " << set << " n " << n;
                    }

                    EXPECT_EQ (lowpass[set][(size_t) count], -7.0) << "mask " << mask << " set " << set;
                }
            }
        }
    }
}

// This form works in single precision and has no symmetry to fold: each of the directTaps taps is
// stored and used once. The reference is still summed in double precision, so the tolerance has to
// cover the rounding of the kernel only.
TEST (CrossoverKernels, DirectBlockConvolutionMatchesTheFirstTapsSumPerOutputForEveryMovingMask)
{
    std::mt19937 generator (31);
    std::array<std::vector<float>, 3> values, deltaValues;
    const float* c[3]{};
    const float* d[3]{};

    for (size_t set = 0; set < 3; ++set)
    {
        values[set] = randomValues<float> (simd::directTaps, generator);
        deltaValues[set] = randomValues<float> (simd::directTaps, generator);
        c[set] = values[set].data();
        d[set] = deltaValues[set].data();
    }

    // Whole groups of two or four registers, single registers of eight and the masked tail.
    for (int count : { 1, 7, 8, 13, 31, 64 })
    {
        SCOPED_TRACE (count);
        // Output n reads directTaps samples from window[n] on, so the last of count outputs ends
        // exactly at the end of this window.
        const auto window = randomValues<float> ((size_t) (count + simd::directTaps - 1), generator);
        std::vector<float> progress ((size_t) count);

        for (size_t n = 0; n < progress.size(); ++n)
            progress[n] = 0.9f * (float) n / (float) count;

        for (auto variant : availableVariants())
        {
            SCOPED_TRACE (nameOf (variant));
            const auto& kernels = simd::kernelsFor (variant);

            for (int mask = 0; mask < 8; ++mask)
            {
                std::array<std::vector<float>, 3> lowpass;

                // The extra slot keeps its -7 unless a store runs past count, which a tail of
                // fewer than eight outputs could do if its mask were wrong.
                for (auto& l : lowpass)
                    l.assign ((size_t) count + 1, -7.0f);

                float* out[3] = { lowpass[0].data(), lowpass[1].data(), lowpass[2].data() };
                kernels.directConvolutionBlock[mask](window.data(), count, c, d, progress.data(), out);

                for (size_t set = 0; set < 3; ++set)
                {
                    const bool moving = ((mask >> set) & 1) != 0;

                    for (size_t n = 0; n < (size_t) count; ++n)
                    {
                        double expected = 0.0;

                        for (size_t k = 0; k < (size_t) simd::directTaps; ++k)
                        {
                            const double coefficient =
                                (double) c[set][k] +
                                (moving ? (double) progress[n] * (double) d[set][k] : 0.0);
                            // Tap 0 meets the newest sample of the output, window[n + directTaps -
                            // 1], and higher taps reach further back.
                            expected += coefficient * (double) window[n + (size_t) simd::directTaps - 1 - k];
                        }

                        // 64 single-precision products of magnitude up to 2: a few units of 1e-6.
                        ASSERT_NEAR (lowpass[set][n], expected, 2.0e-5)
                            << "mask " << mask << " set " << set << " n " << n;
                    }

                    EXPECT_EQ (lowpass[set][(size_t) count], -7.0f) << "mask " << mask << " set " << set;
                }
            }
        }
    }
}

// Each result is a sum over partitions of an input spectrum times a kernel spectrum, bin by bin.
// The kernel may be one stored spectrum or a blend of two that is formed during the
// multiplication.
TEST (CrossoverKernels, SpectrumProductsMatchAComplexReference)
{
    struct Shape
    {
        // History holds one spectrum per partition in a ring, and newestSlot says where the latest
        // one lies. floatsPerPartition counts interleaved real and imaginary parts, so 130 floats
        // are 65 bins: four passes of 32 floats and one bin left over.
        int partitions, floatsPerPartition, newestSlot;
    };

    std::mt19937 generator (22);

    // Sizes exercising the 32-float passes, the 8-float passes and the single-bin tail.
    for (const auto& shape : { Shape{ 33, 130, 7 }, Shape{ 30, 258, 29 }, Shape{ 3, 1026, 0 },
                               Shape{ 1, 18, 0 }, Shape{ 6, 10, 2 } })
    {
        SCOPED_TRACE (shape.floatsPerPartition);
        const auto floats = (size_t) shape.floatsPerPartition;
        const auto total = (size_t) shape.partitions * floats;
        const auto history = randomValues<float> (total, generator);
        const auto kernelA = randomValues<float> (total, generator);
        const auto kernelB = randomValues<float> (total, generator);
        constexpr float fraction = 0.3f;

        // Three crossovers at once: one on grid kernel A, one halfway-ish to B on the fly, one on B.
        const std::array<simd::SpectrumKernel, 3> kernels{ { { kernelA.data(), nullptr, 0.0f },
                                                             { kernelA.data(), kernelB.data(), fraction },
                                                             { kernelB.data(), nullptr, 0.9f } } };
        // The third kernel has no upper spectrum, so its 0.9 has to be ignored. It uses B in full
        // because B is passed as its lower spectrum.
        const std::array<double, 3> weightOfB{ 0.0, (double) fraction, 1.0 };
        std::array<std::vector<std::complex<double>>, 3> expected;
        int slot = shape.newestSlot;

        for (auto& e : expected)
            e.resize (floats / 2);

        // Partition 0 of the kernel meets the newest input, and each later partition meets the
        // input one slot older.
        for (int p = 0; p < shape.partitions; ++p)
        {
            for (size_t bin = 0; bin < floats / 2; ++bin)
            {
                const size_t x = (size_t) slot * floats + 2 * bin;
                const size_t h = (size_t) p * floats + 2 * bin;
                const std::complex<double> input (history[x], history[x + 1]);
                const std::complex<double> a (kernelA[h], kernelA[h + 1]);
                const std::complex<double> b (kernelB[h], kernelB[h + 1]);

                for (size_t j = 0; j < 3; ++j)
                    expected[j][bin] += input * (a + (b - a) * weightOfB[j]);
            }

            // Walks back through the ring and wraps at 0. With 33 partitions and newest slot 7,
            // partition 7 uses slot 0 and partition 8 uses slot 32.
            slot = slot == 0 ? shape.partitions - 1 : slot - 1;
        }

        for (auto variant : availableVariants())
        {
            SCOPED_TRACE (nameOf (variant));
            const auto& table = simd::kernelsFor (variant);
            std::array<std::vector<float>, 3> sums;
            std::vector<float> lerped (total);

            // The sums start at 99, so a kernel that added to the buffer instead of overwriting it
            // would be far outside the tolerance.
            for (auto& sum : sums)
                sum.assign (floats, 99.0f);

            float* const sumPointers[3] = { sums[0].data(), sums[1].data(), sums[2].data() };
            table.multiplyAccumulate (sumPointers, kernels.data(), 3, history.data(), shape.newestSlot,
                                      shape.partitions, shape.floatsPerPartition);
            table.interpolate (lerped.data(), kernelA.data(), kernelB.data(), fraction, (int) total);

            // Rounding grows with the number of products added per bin, so the tolerance grows
            // with the partitions: 3.3e-4 for 33 of them and 1e-5 for one.
            const double tolerance = 1.0e-5 * shape.partitions;

            for (size_t j = 0; j < 3; ++j)
                for (size_t bin = 0; bin < floats / 2; ++bin)
                {
                    ASSERT_NEAR (sums[j][2 * bin], expected[j][bin].real(), tolerance) << j << "/" << bin;
                    ASSERT_NEAR (sums[j][2 * bin + 1], expected[j][bin].imag(), tolerance) << j << "/" << bin;
                }

            for (size_t i = 0; i < total; ++i)
                ASSERT_NEAR (lerped[i], kernelA[i] + (kernelB[i] - kernelA[i]) * fraction, 1.0e-6f);
        }
    }
}

// Runs the same input through both splitters twice, once per variant, so differences in the bands
// can only come from the kernels. Without AVX2 there is no second variant to compare, hence the
// skip.
TEST (CrossoverKernels, BothSplittersGiveTheSameBandsWithEitherVariant)
{
    if (!simd::avx2Supported())
        GTEST_SKIP() << "this processor has no AVX2+FMA";

    std::mt19937 generator (23);
    const auto input = randomValues<float> (6000, generator);
    std::array<std::vector<corvanile::BandSamples>, 2> legacy, precision;

    for (auto variant : { simd::Variant::baseline, simd::Variant::avx2 })
    {
        // Declared before the splitters, so they are prepared, run and destroyed under the forced
        // variant. The automatic choice returns at the end of each pass.
        const ForcedVariant forced (variant);
        // If forcing had no effect, both passes would use the same kernels and the comparison
        // below would prove nothing.
        ASSERT_EQ (simd::activeVariant(), variant);
        const auto v = variant == simd::Variant::avx2 ? 1u : 0u;

        corvanile::Splitter splitter;
        splitter.prepare (48000.0, { 200.0, 2000.0, 8000.0 });
        corvanile::PrecisionSplitter precise;
        precise.prepare (48000.0, { 200.0, 2000.0, 8000.0 });

        for (size_t n = 0; n < input.size(); ++n)
        {
            // Cutoffs move now and then, so gliding and interpolating paths run too.
            if (n % 1500 == 0)
            {
                // The shift goes 0, 113, 226, 339 at samples 0, 1500, 3000 and 4500. The lowest
                // cutoff ends at 539 Hz and the highest at 7661 Hz, while the middle one stays
                // put, so moving and resting cutoffs are mixed.
                const auto shift = (double) (n / 1500) * 113.0;
                splitter.setCutoffs ({ 200.0 + shift, 2000.0, 8000.0 - shift });
                precise.setTargetCutoffs ({ 200.0f + (float) shift, 2000.0f, 8000.0f - (float) shift });
            }

            legacy[v].push_back (splitter.process (0, input[n]));
            precision[v].push_back (precise.process (0, input[n]));
        }
    }

    // Both ForcedVariant objects are gone by now, so this checks that the automatic choice is back
    // and takes the widest variant available.
    EXPECT_EQ (simd::activeVariant(), simd::avx512Supported() ? simd::Variant::avx512 : simd::Variant::avx2);

    for (size_t n = 0; n < input.size(); ++n)
        for (size_t b = 0; b < 4; ++b)
        {
            ASSERT_NEAR (legacy[0][n].band[b], legacy[1][n].band[b], 1.0e-6f) << n;
            ASSERT_NEAR (precision[0][n].band[b], precision[1][n].band[b], 1.0e-5f) << n;
        }
}

// Compares three computations of the same sums: blending during the multiplication, using a kernel
// blended beforehand, and a double-precision reference. The first two have to agree bit for bit,
// the third within rounding.
TEST (SpectrumKernel, EveryKernelCountAndInterpolationMixMatchesTheReferenceAndThePreInterpolatedKernel)
{
    struct Shape
    {
        int partitions, floatsPerPartition, newestSlot;
    };

    std::mt19937 generator (41);

    // The 48 and 96 kHz layouts with the newest slot at either end and inside, a layout with no
    // 16-float pass, and a single bin with a single partition.
    for (const auto& shape : { Shape{ 33, 130, 0 }, Shape{ 33, 130, 32 }, Shape{ 30, 258, 11 },
                               Shape{ 6, 10, 5 }, Shape{ 1, 2, 0 } })
    {
        const auto floats = (size_t) shape.floatsPerPartition;
        const auto total = (size_t) shape.partitions * floats;
        const auto history = randomValues<float> (total, generator);
        std::array<std::vector<float>, 3> lowers, uppers;

        for (size_t k = 0; k < 3; ++k)
        {
            lowers[k] = randomValues<float> (total, generator);
            uppers[k] = randomValues<float> (total, generator);
        }

        // One fraction per kernel, all different, so a kernel that picked up its neighbour's
        // fraction would not match the reference.
        const std::array<float, 3> fractions{ 0.3f, 0.71f, 0.05f };

        for (auto variant : availableVariants())
        {
            const auto& table = simd::kernelsFor (variant);

            // The kernels a settled cutoff uses: interpolated once, then used as they are.
            std::array<std::vector<float>, 3> settled;

            // Blended with the variant under test and not with a common reference, because the
            // bitwise comparison needs the same rounding on both sides.
            for (size_t k = 0; k < 3; ++k)
            {
                settled[k].resize (total);
                table.interpolate (settled[k].data(), lowers[k].data(), uppers[k].data(), fractions[k],
                                   (int) total);
            }

            for (int count = 1; count <= 3; ++count)
            {
                // Bit k decides whether kernel k is blended. The counts 1, 2 and 3 give 2 + 4 + 8
                // = 14 combinations for each shape and variant.
                for (int mask = 0; mask < (1 << count); ++mask)
                {
                    SCOPED_TRACE (testing::Message()
                                  << nameOf (variant) << ", " << floats << " floats, newest slot "
                                  << shape.newestSlot << ", count " << count << ", mask " << mask);
                    // Entries from count on stay zeroed, with null pointers, so the kernels must
                    // not read beyond the count they are given.
                    std::array<simd::SpectrumKernel, 3> onTheFly{}, preInterpolated{};

                    for (size_t k = 0; k < (size_t) count; ++k)
                    {
                        const bool interpolated = ((mask >> k) & 1) != 0;
                        // The fraction is passed even when the upper pointer is null, while the
                        // pre-blended entry carries 0. The bitwise match therefore also shows that
                        // a fraction without an upper spectrum has no effect.
                        onTheFly[k] = { lowers[k].data(), interpolated ? uppers[k].data() : nullptr,
                                        fractions[k] };
                        preInterpolated[k] = { interpolated ? settled[k].data() : lowers[k].data(), nullptr,
                                               0.0f };
                    }

                    std::array<std::vector<float>, 3> sums, settledSums;

                    for (size_t k = 0; k < 3; ++k)
                    {
                        // The two buffers start from opposite values, so a float that neither call
                        // wrote would differ between them instead of matching by accident. The two
                        // extra floats at the end catch stores beyond the sum.
                        sums[k].assign (floats + 2, 99.0f);
                        settledSums[k].assign (floats + 2, -99.0f);
                    }

                    float* const sumPointers[3] = { sums[0].data(), sums[1].data(), sums[2].data() };
                    float* const settledPointers[3] = { settledSums[0].data(), settledSums[1].data(),
                                                        settledSums[2].data() };
                    table.multiplyAccumulate (sumPointers, onTheFly.data(), count, history.data(),
                                              shape.newestSlot, shape.partitions, shape.floatsPerPartition);
                    table.multiplyAccumulate (settledPointers, preInterpolated.data(), count, history.data(),
                                              shape.newestSlot, shape.partitions, shape.floatsPerPartition);

                    for (size_t k = 0; k < 3; ++k)
                    {
                        const bool used = k < (size_t) count;

                        // On the fly and pre-interpolated must agree to the bit: a cutoff coming to
                        // rest switches from one to the other without a click.
                        if (used)
                            ASSERT_EQ (
                                std::memcmp (sums[k].data(), settledSums[k].data(), floats * sizeof (float)),
                                0)
                                << "kernel " << k;

                        // Nothing past the sum, and nothing in sums of kernels not asked for.
                        for (size_t i = used ? floats : 0; i < floats + 2; ++i)
                            ASSERT_EQ (sums[k][i], 99.0f) << "kernel " << k << " float " << i;
                    }

                    // Checking sums against the reference is enough, since settledSums has just
                    // been found identical to it bit by bit.
                    for (size_t k = 0; k < (size_t) count; ++k)
                    {
                        const bool interpolated = ((mask >> k) & 1) != 0;
                        int slot = shape.newestSlot;
                        std::vector<std::complex<double>> expected (floats / 2);

                        for (int p = 0; p < shape.partitions; ++p)
                        {
                            for (size_t bin = 0; bin < floats / 2; ++bin)
                            {
                                const size_t x = (size_t) slot * floats + 2 * bin;
                                const size_t h = (size_t) p * floats + 2 * bin;
                                const std::complex<double> a (lowers[k][h], lowers[k][h + 1]);
                                const std::complex<double> b (uppers[k][h], uppers[k][h + 1]);
                                // Blended in double precision with the formula a + (b - a) ×
                                // fraction, so a fraction of 0.3 means 70% lower and 30% upper
                                // spectrum.
                                const auto kernel = interpolated ? a + (b - a) * (double) fractions[k] : a;
                                expected[bin] += std::complex<double> (history[x], history[x + 1]) * kernel;
                            }

                            slot = slot == 0 ? shape.partitions - 1 : slot - 1;
                        }

                        const double tolerance = 1.0e-5 * shape.partitions;

                        for (size_t bin = 0; bin < floats / 2; ++bin)
                        {
                            ASSERT_NEAR (sums[k][2 * bin], expected[bin].real(), tolerance)
                                << k << "/" << bin;
                            ASSERT_NEAR (sums[k][2 * bin + 1], expected[bin].imag(), tolerance)
                                << k << "/" << bin;
                        }
                    }
                }
            }
        }
    }
}

// The AVX-512 table must give the AVX2 table's bits exactly: the reference renders hold on either
// processor, and a session moved between machines sounds the same.
TEST (CrossoverKernels, Avx512FormsGiveTheAvx2BitsExactly)
{
    if (!simd::avx512Supported())
        GTEST_SKIP() << "this processor has no AVX-512";

    const auto& avx2 = simd::kernelsFor (simd::Variant::avx2);
    const auto& avx512 = simd::kernelsFor (simd::Variant::avx512);
    // If both requests returned the same table, the kernels would be compared with themselves and
    // the bitwise checks below would pass without meaning.
    ASSERT_NE (&avx2, &avx512);
    std::mt19937 generator (25);

    // Spectrum products: the 48, 96 and 192 kHz layouts (every pass width and the Nyquist bin), every
    // interpolation mix of three kernels, and one and two kernels.
    for (const int floats : { 130, 258, 514, 18 })
    {
        // Nine partitions with the newest slot at 4, as passed below, make the walk run 4, 3, 2,
        // 1, 0 and then 8 to 5, so the wrap falls in the middle.
        constexpr int partitions = 9;
        const auto total = (size_t) (partitions * floats);
        const auto history = randomValues<float> (total, generator);
        const auto otherHistory = randomValues<float> (total, generator);
        std::array<std::vector<float>, 3> lowers, uppers;

        for (size_t k = 0; k < 3; ++k)
        {
            lowers[k] = randomValues<float> (total, generator);
            uppers[k] = randomValues<float> (total, generator);
        }

        for (int count = 1; count <= 3; ++count)
            for (int mask = 0; mask < (1 << count); ++mask)
            {
                SCOPED_TRACE (testing::Message()
                              << floats << " floats, count " << count << ", mask " << mask);
                std::array<simd::SpectrumKernel, 3> kernels{};

                // The fractions are 0.17, 0.47 and 0.77, so no two blended kernels share one.
                for (size_t k = 0; k < (size_t) count; ++k)
                    kernels[k] = { lowers[k].data(), ((mask >> k) & 1) != 0 ? uppers[k].data() : nullptr,
                                   0.17f + 0.3f * (float) k };

                // Indexed by kernel first and by variant second, with 0 for AVX2 and 1 for
                // AVX-512.
                std::array<std::vector<float>, 2> sums[3];

                for (auto& variantSums : sums)
                    for (auto& sum : variantSums)
                        sum.assign ((size_t) floats + 2, 5.0f);

                for (size_t v = 0; v < 2; ++v)
                {
                    float* const pointers[3] = { sums[0][v].data(), sums[1][v].data(), sums[2][v].data() };
                    (v == 0 ? avx2 : avx512)
                        .multiplyAccumulate (pointers, kernels.data(), count, history.data(), 4, partitions,
                                             floats);
                }

                // Compares whole buffers and all three kernels, not just those asked for. The two
                // guard floats and the sums of unused kernels therefore have to match too, which
                // they do as long as both variants leave the initial 5 alone.
                for (size_t k = 0; k < 3; ++k)
                    ASSERT_EQ (std::memcmp (sums[k][0].data(), sums[k][1].data(),
                                            sums[k][0].size() * sizeof (float)),
                               0)
                        << "kernel " << k;

                // The pair form: each channel's sums are the one-channel AVX2 bits of its history.
                std::array<std::vector<float>, 3> pairLeft, pairRight, otherSingle;

                for (size_t k = 0; k < 3; ++k)
                {
                    pairLeft[k].assign ((size_t) floats + 2, 5.0f);
                    pairRight[k].assign ((size_t) floats + 2, 5.0f);
                    otherSingle[k].assign ((size_t) floats + 2, 5.0f);
                }

                float* const left[3] = { pairLeft[0].data(), pairLeft[1].data(), pairLeft[2].data() };
                float* const right[3] = { pairRight[0].data(), pairRight[1].data(), pairRight[2].data() };
                float* const other[3] = { otherSingle[0].data(), otherSingle[1].data(),
                                          otherSingle[2].data() };
                // One call handles two channels that share the kernels and differ only in their
                // history. Swapping or mixing the histories would show, because the two are
                // independent random data.
                avx512.multiplyAccumulatePair (left, right, kernels.data(), count, history.data(),
                                               otherHistory.data(), 4, partitions, floats);
                // The right channel needs an AVX2 run of its own on the second history. The left
                // one reuses the AVX2 sums computed above.
                avx2.multiplyAccumulate (other, kernels.data(), count, otherHistory.data(), 4, partitions,
                                         floats);

                for (size_t k = 0; k < 3; ++k)
                {
                    ASSERT_EQ (std::memcmp (pairLeft[k].data(), sums[k][0].data(),
                                            pairLeft[k].size() * sizeof (float)),
                               0)
                        << "left, kernel " << k;
                    ASSERT_EQ (std::memcmp (pairRight[k].data(), otherSingle[k].data(),
                                            pairRight[k].size() * sizeof (float)),
                               0)
                        << "right, kernel " << k;
                }
            }
    }

    // Folded block convolution: whole 64-output groups, single registers and every masked tail.
    const RandomSets sets (generator);

    // The block is split into registers of eight doubles: 71 is one group of 64 and a tail of 7,
    // 40 is five single registers, and 1, 5 and 7 consist of a tail alone.
    for (int count : { 1, 5, 7, 8, 15, 31, 40, 64, 71 })
    {
        const auto window = randomValues<double> ((size_t) count + 512, generator);
        std::vector<double> progress ((size_t) count);

        for (size_t n = 0; n < progress.size(); ++n)
            progress[n] = 0.8 * (double) n / count;

        for (int mask = 0; mask < 8; ++mask)
        {
            SCOPED_TRACE (testing::Message() << "count " << count << ", mask " << mask);
            // Indexed by variant first and by set second, the other way round from the spectrum
            // sums above.
            std::array<std::vector<double>, 3> lowpass[2];

            for (size_t v = 0; v < 2; ++v)
            {
                for (auto& l : lowpass[v])
                    l.assign ((size_t) count + 1, -3.0);

                double* out[3] = { lowpass[v][0].data(), lowpass[v][1].data(), lowpass[v][2].data() };
                (v == 0 ? avx2 : avx512)
                    .foldedConvolutionBlock[mask](window.data(), count, sets.coefficients, sets.deltas,
                                                  progress.data(), out);
            }

            for (size_t set = 0; set < 3; ++set)
            {
                // memcmp compares bits, so it also tells 0 from -0, which a comparison with ==
                // would accept as equal.
                ASSERT_EQ (std::memcmp (lowpass[0][set].data(), lowpass[1][set].data(),
                                        lowpass[0][set].size() * sizeof (double)),
                           0)
                    << "set " << set;
                // Only the AVX-512 guard slot is checked here. The AVX2 one is covered as well,
                // because the comparison above includes the extra slot.
                EXPECT_EQ (lowpass[1][set][(size_t) count], -3.0) << "set " << set;
            }
        }
    }
}
