#pragma once

#include <cstdint>

namespace corvanile
{
// The 32-bit lowbias32 integer hash (wrapping unsigned arithmetic).
uint32_t lowbias32 (uint32_t x) noexcept;

struct EvolutionDraw
{
    uint32_t u16 = 0;   // uniform 0 .. 65535
    uint32_t ghost = 0; // ghost-note byte 0 .. 255
};

EvolutionDraw evolutionDraw (uint32_t x) noexcept;

// Phrase evolution for one block: amount is 0 while motion is off.
struct EvolutionSettings
{
    float amount = 0.0f;
    uint32_t seed = 17;
    int phraseLength = 8; // bars: 2, 4, 8 or 16
};

// 0 in bar 0, rising linearly to the amount at mid-phrase and falling back towards the end.
float evolutionIntensity (const EvolutionSettings& settings, int bar) noexcept;

// Velocity of one step in one bar after evolution: some hits softened, some empty steps given ghost
// notes, decided by the seed, bar, band and step alone. Protected steps, bar 0 and bands without
// notes keep their base velocity.
float evolvedVelocity (const EvolutionSettings& settings, int band, int step, int bar, float baseVelocity,
                       bool isProtected, bool bandHasNotes) noexcept;
} // namespace corvanile
