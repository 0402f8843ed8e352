/*
 * Decides where each gate of a band lands on the stage and how the renderers see that place.
 * planHits ranks the sounding steps, positionForHit turns a step, its rank and the bar into a
 * position, and directionOf turns that into angles and metres. The results depend only on the
 * arguments, so random placement repeats for the same seed, band, bar, step and axis.
 */
#include "stage/StagePosition.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
namespace
{
constexpr float degreesToRadians = 3.14159265358979f / 180.0f;

std::uint64_t mix64 (std::uint64_t value) noexcept
{
    // SplitMix64's finaliser: every input bit reaches every output bit.
    value += 0x9E3779B97F4A7C15ull;
    // Each xor-shift and each multiplication by an odd constant is reversible modulo 2^64, so
    // distinct inputs stay distinct.
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

StagePosition clampToStage (StagePosition p) noexcept
{
    return { std::clamp (p.x, -1.0f, 1.0f), std::clamp (p.y, -1.0f, 1.0f), std::clamp (p.z, 0.0f, 1.0f) };
}
} // namespace

// The order of the tests is the precedence: a binaural band with panOnly set and headphones off
// becomes pan, not room.
StageRenderer effectiveRenderer (const StageGlobalSettings& global, const StageBandSettings& band) noexcept
{
    if (!global.master || band.renderer == StageRenderer::off)
        return StageRenderer::off;

    if (global.panOnly)
        return StageRenderer::pan;

    if (band.renderer == StageRenderer::binaural && !global.headphones)
        return StageRenderer::room;

    return band.renderer;
}

// Velocities 0.8, 0, 0.5 over three steps give ranks 0, -1, 1 and two hits. Steps at or beyond the
// clamped count keep -1.
StageHitPlan planHits (const std::array<float, maxSteps>& velocities, int stepCount) noexcept
{
    StageHitPlan plan;
    plan.rank.fill (-1);
    const int steps = std::clamp (stepCount, 1, maxSteps);

    for (int j = 0; j < steps; ++j)
        if (velocities[(size_t) j] > 0.01f)
            plan.rank[(size_t) j] = plan.hits++;

    return plan;
}

float stageRandom (int seed, int band, std::int64_t bar, int step, int axis) noexcept
{
    std::uint64_t h = mix64 ((std::uint64_t) (std::uint32_t) seed);
    h = mix64 (h ^ ((std::uint64_t) (std::uint32_t) band << 8));
    h = mix64 (h ^ (std::uint64_t) bar);
    // Different shifts keep step 1, axis 0 from entering as the same value as step 0, axis 1.
    h = mix64 (h ^ ((std::uint64_t) (std::uint32_t) step << 16) ^
               ((std::uint64_t) (std::uint32_t) axis << 40));
    // The top 24 bits as a float in [0, 1): exact, so the draw is the same on every machine.
    return (float) (h >> 40) * (1.0f / 16777216.0f);
}

StagePosition positionForHit (const StageGlobalSettings& global, const StageBandSettings& band, int bandIndex,
                              int step, int rank, int hits, std::int64_t bar) noexcept
{
    const int j = std::clamp (step, 0, maxSteps - 1);
    const bool height = global.space3d && band.heightEnable && !global.panOnly;
    const float centreY = height ? std::clamp (band.heightOffset, -1.0f, 1.0f) : 0.0f;
    // A step without a hit has rank -1 and is placed like the first; a count of at least 1 keeps
    // the orbit's division valid.
    const int hitIndex = std::max (rank, 0);
    const int hitCount = std::max (hits, 1);

    // The stored (or drawn) place of one step, before the rule's own changes.
    auto storedAt = [&] (int s)
    {
        if (band.random)
        {
            const float x = -1.0f + 2.0f * stageRandom (band.seed, bandIndex, bar, s, 0);
            const float z = stageRandom (band.seed, bandIndex, bar, s, 1);
            const float y = height ? -1.0f + 2.0f * stageRandom (band.seed, bandIndex, bar, s, 2) : 0.0f;
            return StagePosition{ x, y, z };
        }

        const auto& p = band.positions[(size_t) s];
        return StagePosition{ p.x, height ? p.y + centreY : 0.0f, p.z };
    };

    StagePosition p;

    switch (band.rule)
    {
        case StageRule::fixed:
            p = storedAt (0);
            break;
        case StageRule::steps:
            p = storedAt (j);
            break;
        case StageRule::alternate:
            p = storedAt (j);
            // Mirroring goes by rank, so silent steps do not break the alternation.
            if (hitIndex % 2 == 1)
                p.x = -p.x;
            break;
        case StageRule::spread:
            p = storedAt (j);
            // Five hits land at -1, -0.5, 0, 0.5 and 1; a single hit sits in the middle.
            p.x = hitCount > 1 ? -1.0f + 2.0f * (float) hitIndex / (float) (hitCount - 1) : 0.0f;
            break;
        case StageRule::orbit:
        {
            // The circle closes, so the divisor is the full count: four hits stand at 0, 90, 180
            // and 270 degrees.
            const float turn = 360.0f * (float) hitIndex / (float) hitCount;
            const float theta =
                (band.orbitHeadingDegrees + (band.orbitReverse ? -turn : turn)) * degreesToRadians;
            const float tilt = std::clamp (band.orbitTiltDegrees, -90.0f, 90.0f) * degreesToRadians;
            const float r = std::clamp (band.orbitRadius, 0.0f, 1.0f);
            p.x = r * std::sin (theta);
            // Depth spans half of x's range, hence the halved radius around 0.5.
            p.z = 0.5f + 0.5f * r * std::cos (theta) * std::cos (tilt);
            p.y = height ? centreY + r * std::cos (theta) * std::sin (tilt) : 0.0f;
            break;
        }
    }

    // "orbitReverse" turns the orbit the other way; every other rule is mirrored left to right.
    if (band.orbitReverse && band.rule != StageRule::orbit)
        p.x = -p.x;

    // The extent is the step's own, even under the fixed rule. Scaling comes before the clamp, so
    // a height beyond the stage may still be drawn back inside.
    const float e = std::clamp (band.extent[(size_t) j], 0.0f, 1.0f);
    p = { e * p.x, centreY + e * (p.y - centreY), e * p.z };

    if (!height)
        p.y = 0.0f;

    if (global.panOnly)
        p.z = 0.0f;

    return clampToStage (p);
}

StageDirection directionOf (const StagePosition& position, float nearRange) noexcept
{
    // The stage is a wedge in front of the listener: its near edge spans 90 degrees to either side,
    // its far edge half of that.
    const float z = std::clamp (position.z, 0.0f, 1.0f);
    StageDirection d;
    // At x = 1 the azimuth is 90 degrees for z = 0, 67.5 for 0.5 and 45 for 1.
    d.azimuthDegrees = 90.0f * std::clamp (position.x, -1.0f, 1.0f) * (1.0f - 0.5f * z);
    d.elevationDegrees = 45.0f * std::clamp (position.y, -1.0f, 1.0f);
    // A nearRange of 0.5 puts the far edge at 10.5 m, so z = 0.5 lies 5.75 m away.
    d.distanceMetres = 1.0f + z * (farDistanceMetres (std::clamp (nearRange, 0.0f, 1.0f)) - 1.0f);
    return d;
}
} // namespace corvanile
