#pragma once

#include "parameters/ParameterLayout.h"

#include <array>
#include <cstdint>

namespace corvanile
{
// A place on the stage: x -1 (left) .. 1 (right), y -1 (below) .. 1 (above), z 0 (near) .. 1 (far).
struct StagePosition
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator== (const StagePosition& other) const noexcept
    {
        return x == other.x && y == other.y && z == other.z;
    }
};

enum class StageRule
{
    fixed,
    steps,
    alternate,
    spread,
    orbit
};

enum class StageRenderer
{
    off,
    pan,
    room,
    binaural
};

// The Stage settings that apply to every band, read once per block.
struct StageGlobalSettings
{
    bool master = false;     // off: Stage computes nothing
    bool headphones = false; // "spaceMode" Headphones: the Binaural renderer renders binaurally
    bool space3d = true;     // off flattens every height to 0
    bool panOnly = false;    // only left-right placement and width
};

// One band's Stage settings, read once per block.
struct StageBandSettings
{
    StageRenderer renderer = StageRenderer::pan;
    float panWidth = 1.0f;     // 0..1, the band's own stereo width before it is placed
    float roomSize = 8.0f;     // metres, 2..30
    float tonePreserve = 0.5f; // 0 lets distance colour the tone fully, 1 keeps the spectrum
    float nearRange = 0.5f;    // 0..1: the far edge of the stage lies 1 + 19 * nearRange metres away
    float centreHz = 1000.0f;  // the band's centre frequency, where air absorption is read
    StageRule rule = StageRule::steps;
    int seed = 1;
    bool random = false;
    bool heightEnable = false;
    float heightOffset = 0.0f;
    float orbitRadius = 0.5f;
    float orbitTiltDegrees = 0.0f;
    float orbitHeadingDegrees = 0.0f;
    bool orbitReverse = false;
    std::array<StagePosition, maxSteps> positions{};
    std::array<float, maxSteps> extent{}; // "e": how far each gate moves from the centre, 0..1

    StageBandSettings() { extent.fill (1.0f); }
};

// The renderer a band really uses under the global switches: Off with Stage off, Pan with "panOnly",
// Room in place of Binaural on speakers.
StageRenderer effectiveRenderer (const StageGlobalSettings& global, const StageBandSettings& band) noexcept;

// Which of a band's steps carry a hit, and the rank of each among them within the cycle.
struct StageHitPlan
{
    std::array<int, maxSteps> rank{}; // -1 for a step without a hit
    int hits = 0;
};

// velocities: the band's step velocities; a step below stepCount with a velocity above 0.01 is a hit.
StageHitPlan planHits (const std::array<float, maxSteps>& velocities, int stepCount) noexcept;

// Everything the Stage reads for one block.
struct StageBlock
{
    StageGlobalSettings global;
    std::array<StageBandSettings, numBands> bands;
    std::array<StageHitPlan, numBands> plans; // from each band's step velocities and step count
};

// Deterministic uniform draw in [0, 1) from the seed, band, bar, step and an axis number.
float stageRandom (int seed, int band, std::int64_t bar, int step, int axis) noexcept;

// Where the gate of `step` lands: the rule, random placement, the step's extent, the height switches
// and the clamp to the stage. rank and hits come from planHits; bar counts bars of the clock.
StagePosition positionForHit (const StageGlobalSettings& global, const StageBandSettings& band, int bandIndex,
                              int step, int rank, int hits, std::int64_t bar) noexcept;

// The renderers' view of a position: direction from the listener and distance.
struct StageDirection
{
    float azimuthDegrees = 0.0f;   // 0 front, 90 right, -90 left
    float elevationDegrees = 0.0f; // 0 level, 90 above
    float distanceMetres = 1.0f;   // 1 at the near edge
};

// Metres to the far edge of the stage for a "nearRange" value.
inline float farDistanceMetres (float nearRange) noexcept
{
    return 1.0f + 19.0f * nearRange;
}

StageDirection directionOf (const StagePosition& position, float nearRange) noexcept;
} // namespace corvanile
