#pragma once

#include <algorithm>

namespace corvanile
{
// A gate's shape for one block: gate length and the fitted attack and release, all in seconds.
struct GateShape
{
    GateShape() noexcept
        : GateShape (0.0, 0.0, 0.0)
    {
    }
    GateShape (double gateSeconds, double attackMs, double releaseMs) noexcept;

    float at (double elapsedSeconds) const noexcept
    {
        if (!(elapsedSeconds < gate))
            return 0.0f;

        double x =
            std::min ({ elapsedSeconds * inverseAttack, 1.0, (gate - elapsedSeconds) * inverseRelease });

        if (x < 1e-10)
            x = 0.0;

        return (float) (x * x * (3.0 - 2.0 * x));
    }

    double gate, attack, release;
    double inverseAttack, inverseRelease;
};

// Gate envelope at elapsedSeconds into a step: smoothstep rise over the attack, hold, smoothstep fall
// over the release ending exactly at gateSeconds. Attack and release (ms, at least 0.5) are scaled
// down together when they do not fit the gate. 0 at and after the gate's end.
float gateEnvelope (double elapsedSeconds, double gateSeconds, double attackMs, double releaseMs) noexcept;
} // namespace corvanile
