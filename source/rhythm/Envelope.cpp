/*
 * Prepares a gate's attack and release once, storing their reciprocals so that evaluation
 * multiplies instead of dividing.
 */
#include "Envelope.h"

#include <algorithm>

namespace corvanile
{
GateShape::GateShape (double gateSeconds, double attackMs, double releaseMs) noexcept
    : gate (gateSeconds)
    , attack (std::max (attackMs / 1000.0, 0.0005))
    , release (std::max (releaseMs / 1000.0, 0.0005))
{
    // A 20 ms gate with 10 ms attack and 30 ms release scales by 0.5, to 5 and 15 ms.
    if (attack + release > gate)
    {
        const double scale = gate / (attack + release);
        attack *= scale;
        release *= scale;
    }

    inverseAttack = 1.0 / attack;
    inverseRelease = 1.0 / release;
}

float gateEnvelope (double elapsedSeconds, double gateSeconds, double attackMs, double releaseMs) noexcept
{
    return GateShape (gateSeconds, attackMs, releaseMs).at (elapsedSeconds);
}
} // namespace corvanile
