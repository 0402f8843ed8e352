/*
 * Supplies repeatable noise limited to a bass, a middle or a high range, and the power and decibel
 * measures to judge it with. Each signal starts from noise with its own seed, 96000 samples or two
 * seconds at the 48 kHz rate the filter assumes.
 */
#pragma once

#include "support/RandomSignal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace stage_testing
{
constexpr double rate = 48000.0;

// A second-order band-pass (constant peak gain) run twice, for band-limited noise like one band's.
inline std::vector<float> bandPassed (std::vector<float> x, double lowHz, double highHz)
{
    // The geometric mean centres the band: 60 to 200 Hz gives about 109.5 Hz and a q of about
    // 0.78.
    const double centre = std::sqrt (lowHz * highHz);
    const double q = centre / (highHz - lowHz);
    const double w = 2.0 * 3.14159265358979 * centre / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;

    for (int pass = 0; pass < 2; ++pass)
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& s : x)
        {
            const double y = b0 * s + b2 * x2 - a1 * y1 - a2 * y2;
            // The older values must shift before the newer ones overwrite them.
            x2 = x1, x1 = s, y2 = y1, y1 = y;
            s = (float) y;
        }
    }
    return x;
}

inline std::vector<float> bass()
{
    return bandPassed (soravik::test::noise (96000, 3), 60.0, 200.0);
}
inline std::vector<float> body()
{
    return bandPassed (soravik::test::noise (96000, 4), 300.0, 1200.0);
}
inline std::vector<float> air()
{
    return bandPassed (soravik::test::noise (96000, 5), 9000.0, 14000.0);
}

inline double power (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    // A zero end means the whole signal.
    to = to == 0 ? x.size() : std::min (to, x.size());
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += (double) x[n] * x[n];
    return sum / (double) std::max<size_t> (1, to - from);
}

inline double decibels (double powerRatio)
{
    // The floor keeps silence finite, at -300 dB.
    return 10.0 * std::log10 (std::max (powerRatio, 1.0e-30));
}
} // namespace stage_testing
