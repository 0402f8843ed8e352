/*
 * Builds repeatable test input from a seed and adds a splitter's four bands back into one sample.
 */
#pragma once

#include "crossover/LegacySplitter.h"

#include <random>
#include <vector>

namespace soravik::test
{
// Reproducible white noise in -1 .. 1.
inline std::vector<float> noise (size_t length, unsigned seed)
{
    // A fresh generator per call makes equal length and seed give equal samples.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> samples (length);

    for (auto& sample : samples)
        sample = distribution (generator);

    return samples;
}

inline float bandSum (const corvanile::BandSamples& s)
{
    return s.band[0] + s.band[1] + s.band[2] + s.band[3];
}
} // namespace soravik::test
