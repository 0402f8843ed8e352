#include "Envelope.h"

#include <algorithm>

namespace corvanile
{
float gateEnvelope (double elapsedSeconds, double gateSeconds, double attackMs, double releaseMs) noexcept
{
    if (! (elapsedSeconds < gateSeconds))
        return 0.0f;

    double attack = std::max (attackMs / 1000.0, 0.0005);
    double release = std::max (releaseMs / 1000.0, 0.0005);

    if (attack + release > gateSeconds)
    {
        const double scale = gateSeconds / (attack + release);
        attack *= scale;
        release *= scale;
    }

    double x = std::min ({ elapsedSeconds / attack, 1.0, (gateSeconds - elapsedSeconds) / release });

    if (x < 1e-10)
        x = 0.0;

    return (float) (x * x * (3.0 - 2.0 * x));
}
} // namespace corvanile
