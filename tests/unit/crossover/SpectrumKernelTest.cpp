/*
 * Runs the spectrum kernels of each supported SIMD variant against a plain double-precision
 * complex reference. Random history and kernels go through multiplyAccumulate twice, once
 * interpolating inside the call and once with kernels blended beforehand by interpolate, and both
 * results must be equal bit for bit. Only the first is held against the reference, which covers
 * the second through that equality. Spectra are interleaved real and imaginary floats, one
 * partition after another.
 */
#include <crossover/CrossoverKernels.h>

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace simd = corvanile::simd;

namespace
{
// Baseline is listed unconditionally, so there is something to run without AVX2. The AVX2 variant
// joins only after the support check, as its instructions would fault on a processor lacking them.
std::vector<simd::Variant> supportedVariants()
{
    std::vector<simd::Variant> variants { simd::Variant::baseline };

    if (simd::avx2Supported())
        variants.push_back (simd::Variant::avx2);

    return variants;
}

// The generator comes by reference so that each call carries the sequence on. With a copy, lower
// and upper kernels would hold the same values and interpolating between them would prove nothing.
std::vector<float> randomSpectrum (size_t size, std::mt19937& generator)
{
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values (size);

    for (auto& value : values)
        value = distribution (generator);

    return values;
}
} // namespace

TEST (SpectrumKernel, EveryKernelCountAndInterpolationMixMatchesTheReferenceAndThePreInterpolatedKernel)
{
    struct Shape
    {
        // floatsPerPartition counts real and imaginary parts, so 130 floats are 65 bins. As 130 is
        // 8 * 16 + 2, one bin is left after the 16-float passes. newestSlot must lie in 0 to
        // partitions - 1.
        int partitions, floatsPerPartition, newestSlot;
    };

    std::mt19937 generator (41);

    // The 48 and 96 kHz layouts with the newest slot at either end and inside, a layout with no
    // 16-float pass, and a single bin with a single partition.
    for (const auto& shape : { Shape { 33, 130, 0 },
                               Shape { 33, 130, 32 },
                               Shape { 30, 258, 11 },
                               Shape { 6, 10, 5 },
                               Shape { 1, 2, 0 } })
    {
        const auto floats = (size_t) shape.floatsPerPartition;
        const auto total = (size_t) shape.partitions * floats;
        const auto history = randomSpectrum (total, generator);
        std::array<std::vector<float>, 3> lowers, uppers;

        for (size_t k = 0; k < 3; ++k)
        {
            lowers[k] = randomSpectrum (total, generator);
            uppers[k] = randomSpectrum (total, generator);
        }

        const std::array<float, 3> fractions { 0.3f, 0.71f, 0.05f };

        for (auto variant : supportedVariants())
        {
            const auto& table = simd::kernelsFor (variant);

            // The kernels a settled cutoff uses: interpolated once, then used as they are.
            std::array<std::vector<float>, 3> settled;

            for (size_t k = 0; k < 3; ++k)
            {
                settled[k].resize (total);
                table.interpolate (settled[k].data(), lowers[k].data(), uppers[k].data(), fractions[k], (int) total);
            }

            for (int count = 1; count <= 3; ++count)
            {
                // Bit k of the mask makes kernel k an interpolated one: count 2 with mask 2 mixes
                // a plain kernel 0 with an interpolated kernel 1. The three counts give 2 + 4 + 8
                // = 14 mixes.
                for (int mask = 0; mask < (1 << count); ++mask)
                {
                    SCOPED_TRACE (testing::Message() << (variant == simd::Variant::avx2 ? "avx2" : "baseline")
                                                     << ", " << floats << " floats, newest slot "
                                                     << shape.newestSlot << ", count " << count << ", mask " << mask);
                    std::array<simd::SpectrumKernel, 3> onTheFly {}, preInterpolated {};

                    for (size_t k = 0; k < (size_t) count; ++k)
                    {
                        const bool interpolated = ((mask >> k) & 1) != 0;
                        // A null upper pointer marks a kernel to be used as it is. The fraction is
                        // passed all the same, while preInterpolated passes 0, so the two agree
                        // only if it is ignored for such kernels.
                        onTheFly[k] = { lowers[k].data(), interpolated ? uppers[k].data() : nullptr, fractions[k] };
                        preInterpolated[k] = { interpolated ? settled[k].data() : lowers[k].data(), nullptr, 0.0f };
                    }

                    std::array<std::vector<float>, 3> sums, settledSums;

                    for (size_t k = 0; k < 3; ++k)
                    {
                        // The stale values show that a sum is overwritten, not added to: a
                        // leftover 99 would put it far from the reference. With opposite signs, a
                        // float that neither call writes also fails the bitwise comparison. The
                        // two extra floats catch an overrun.
                        sums[k].assign (floats + 2, 99.0f);
                        settledSums[k].assign (floats + 2, -99.0f);
                    }

                    float* const sumPointers[3] = { sums[0].data(), sums[1].data(), sums[2].data() };
                    float* const settledPointers[3] = { settledSums[0].data(),
                                                        settledSums[1].data(),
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
                            ASSERT_EQ (std::memcmp (sums[k].data(), settledSums[k].data(), floats * sizeof (float)), 0)
                                << "kernel " << k;

                        // Nothing past the sum, and nothing in sums of kernels not asked for.
                        for (size_t i = used ? floats : 0; i < floats + 2; ++i)
                            ASSERT_EQ (sums[k][i], 99.0f) << "kernel " << k << " float " << i;
                    }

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
                                const auto kernel = interpolated ? a + (b - a) * (double) fractions[k] : a;
                                expected[bin] += std::complex<double> (history[x], history[x + 1]) * kernel;
                            }

                            // The history is a ring, and partition p meets the block p steps older
                            // than the newest. Six partitions from slot 5 read 5, 4, 3, 2, 1, 0;
                            // 33 partitions from slot 0 go on with 32, 31 and so on.
                            slot = slot == 0 ? shape.partitions - 1 : slot - 1;
                        }

                        // Float rounding grows with the number of products summed, so the
                        // allowance scales with the partitions: 1e-5 for one, 3.3e-4 for 33.
                        const double tolerance = 1.0e-5 * shape.partitions;

                        for (size_t bin = 0; bin < floats / 2; ++bin)
                        {
                            ASSERT_NEAR (sums[k][2 * bin], expected[bin].real(), tolerance) << k << "/" << bin;
                            ASSERT_NEAR (sums[k][2 * bin + 1], expected[bin].imag(), tolerance) << k << "/" << bin;
                        }
                    }
                }
            }
        }
    }
}
