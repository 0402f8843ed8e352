/*
 * Varies step velocities over a phrase by hashing bar, seed, band and step into a draw. No state
 * is kept between calls, so the same inputs give the same result in any order.
 */
#include "Evolution.h"

#include <algorithm>

namespace corvanile
{
uint32_t lowbias32 (uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x;
}

EvolutionDraw evolutionDraw (uint32_t x) noexcept
{
    const uint32_t hashed = lowbias32 (x);
    return { (hashed & 0xFFFFu) ^ (hashed >> 16), (hashed >> 16) & 0xFFu };
}

float evolutionIntensity (const EvolutionSettings& settings, int bar) noexcept
{
    const int length = settings.phraseLength;
    const int half = length / 2;
    return (float) std::min (length - bar, bar) / (float) half * settings.amount;
}

float evolvedVelocity (const EvolutionSettings& settings, int band, int step, int bar, float baseVelocity,
                       bool isProtected, bool bandHasNotes) noexcept
{
    if (settings.amount <= 0.0f || isProtected || bar == 0 || !bandHasNotes)
        return baseVelocity;

    const uint32_t x =
        (uint32_t) bar * 104729u + settings.seed * 977u + (uint32_t) band * 7919u + (uint32_t) step * 313u;
    const auto draw = evolutionDraw (x);
    const float u = (float) draw.u16 / 65536.0f;
    const float intensity = evolutionIntensity (settings, bar);

    // At amount 1 in bar 2 of 8, intensity is 0.5: about 17.5% of steps change, a hit of 1.0 drops
    // to 0.675, and an empty step gets 0.175 to 0.35.
    if (!(0.35f * intensity > u))
        return baseVelocity;

    if (baseVelocity > 0.01f)
        return baseVelocity * (1.0f - 0.65f * intensity);

    return (0.35f + 0.35f * (float) draw.ghost / 255.0f) * intensity;
}
} // namespace corvanile
