#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace corvanile
{
// Rounds x to the nearest whole number when it lies within 1e-9 of it, so positions that land on a
// step boundary are not a rounding error short of it.
double snap (double x) noexcept;

struct StepLocation
{
    int index = 0;         // 0 .. steps - 1
    double fraction = 0.0; // part of the step elapsed, 0 .. 1
};

// Locates steps within one band's cycle for a block: the divisions are taken once, so the per-sample
// work is a few multiplications. Positions are given in cycles (beats / cycle length + phase).
struct CycleLocator
{
    CycleLocator() noexcept
        : CycleLocator (4.0, 1, 0.0)
    {
    }
    CycleLocator (double cycleBeats, int steps, double swing) noexcept;

    StepLocation at (double cyclePosition) const noexcept { return fromUnswung (unswungAt (cyclePosition)); }

    // The two halves of at(): the position within the cycle in unswung steps (0 .. steps), and the
    // swung step for such a position. The render loop advances the unswung position sample by sample.
    double unswungAt (double cyclePosition) const noexcept;
    StepLocation fromUnswung (double unswungSteps) const noexcept;

    double inverseCycle;
    int steps;
    bool swung;
    double stretched, inverseStretched, inverseSqueezed;
};

namespace detail
{
// floor without a libm call at the x86-64 baseline (positions stay far below 2^62).
inline double fastFloor (double x) noexcept
{
    if (!(std::abs (x) < 4.0e18))
        return std::floor (x);

    const double truncated = (double) (int64_t) x;
    return truncated > x ? truncated - 1.0 : truncated;
}
} // namespace detail

inline double CycleLocator::unswungAt (double cyclePosition) const noexcept
{
    // The part of the cycle elapsed, with positions within 1e-9 of a cycle boundary snapped onto it.
    // x - floor (x) is exact, so one floor serves both the snap and the fraction.
    double f = cyclePosition - detail::fastFloor (cyclePosition);

    if (f < 1e-9 || 1.0 - f < 1e-9)
        f = 0.0;

    return f * steps;
}

inline StepLocation CycleLocator::fromUnswung (double q) const noexcept
{
    // Swing acts on pairs of steps: the even step is stretched to A = 1 + swing / 2 steps and the odd
    // one squeezed into B = 1 - swing / 2, so a pair keeps its length. An odd last step stays unswung.
    if (swung)
    {
        const int k = (int) q;
        const int even = k & ~1;

        if (even + 1 < steps)
        {
            const double local = q - even;
            const double swungLocal =
                local < stretched ? local * inverseStretched : 1.0 + (local - stretched) * inverseSqueezed;
            q = even + swungLocal;
        }
    }

    // q >= 0, so truncation is the floor; a step a hair short of its end belongs to the next step.
    int index = (int) q;
    double fraction = q - index;

    if (1.0 - fraction < 1e-9)
    {
        ++index;
        fraction = 0.0;
    }
    else if (fraction < 1e-9)
    {
        fraction = 0.0;
    }

    StepLocation location;
    location.index = std::min (steps - 1, index);
    location.fraction = index > steps - 1 ? 1.0 : fraction;
    return location;
}

// Step of a band at a position in quarter-note beats. phaseCycles is the band's phase plus, for the
// right channel, its stereo offset in cycles. Swing 0..1 stretches the even step of each pair.
StepLocation locateStep (double positionBeats, double cycleBeats, int steps, double phaseCycles,
                         double swing) noexcept;

// Bar within a phrase of phraseLength bars, 0 .. phraseLength - 1, also for negative positions.
int barInPhrase (double positionBeats, double beatsPerBar, int phraseLength) noexcept;

// A band's timing for one block, from its raw parameter values.
struct BandTiming
{
    int steps = 1;
    double cycleBeats = 4.0;
    double phase = 0.0;
    double stepSeconds = 0.0; // unswung step duration

    double stepBeats() const noexcept { return cycleBeats / steps; }
};

BandTiming makeBandTiming (float steps, float numerator, float denominatorIndex, float stepMode, float rate,
                           float phase, double tempo) noexcept;

// What the host's play head reported for a block; absent fields are empty.
struct HostPosition
{
    std::optional<double> bpm;
    std::optional<int> numerator, denominator;
    std::optional<double> ppq;
    bool playing = false;
};

struct BlockClock
{
    double tempo = 120.0;      // beats per minute, 1 .. 999
    double beatsPerBar = 4.0;  // quarter-note beats per bar
    double beatPosition = 0.0; // position of the block's first sample, beats
    double beatsPerSample = 0.0;
    bool hostSynced = false;  // host sync on and the host position usable
    bool hostStopped = false; // synced, transport stopped
};

// Tempo and position for one block. storedPosition is where the clock left off (already 0 after a
// restart); host is present only with sync on and a position from the play head.
BlockClock resolveBlockClock (double storedPosition, float bpmParameter, const HostPosition* host,
                              double sampleRate) noexcept;
} // namespace corvanile
