/*
 * Checks the arithmetic that turns a hit into a place on the stage, and a place into a direction
 * and distance. Most tests call positionForHit with settings, band, step, rank among the hits, hit
 * count and bar, and compare the result with values worked out by hand. They go through the rules
 * first, then height, extent and the global switches, then random placement. The remaining tests
 * cover planHits, which supplies the ranks, the choice of renderer, and directionOf.
 */
#include "stage/StagePosition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvanile;

namespace
{
StageGlobalSettings stageOn()
{
    StageGlobalSettings global;
    global.master = true;
    return global;
}

StageBandSettings bandWithPositions()
{
    StageBandSettings band;
    // Each step gets its own x and z, so reading the wrong step shows: step 5 lies at x = -0.677
    // and z = 0.161. The y of 0.5 must not appear in results while the band's height is off.
    for (int j = 0; j < maxSteps; ++j)
        band.positions[(size_t) j] = { -1.0f + 2.0f * (float) j / 31.0f, 0.5f, (float) j / 31.0f };
    return band;
}

void expectNear (const StagePosition& actual, const StagePosition& expected)
{
    // The rules use divisions and angles, so results are compared with a small tolerance instead
    // of exactly.
    EXPECT_NEAR (actual.x, expected.x, 1.0e-5f);
    EXPECT_NEAR (actual.y, expected.y, 1.0e-5f);
    EXPECT_NEAR (actual.z, expected.z, 1.0e-5f);
}
} // namespace

TEST (StagePosition, EachRulePlacesTheHitsOfACycle)
{
    const auto global = stageOn();
    auto band = bandWithPositions();
    const auto& p = band.positions;

    struct Case
    {
        StageRule rule;
        int step, rank, hits;
        StagePosition expected;
    };
    // Alternate goes by rank, not step: step 5 keeps its side as hit 0 and is mirrored as hit 1.
    // Spread runs from -1 to 1 over the hits, so hit 1 of 4 lands at -1 + 2 * 1 / 3 = -1/3, and a
    // lone hit, which has no span to divide, goes to the centre. Orbit divides the circle by the
    // hit count, so four hits lie 90 degrees apart.
    const Case cases[] = {
        { StageRule::fixed, 5, 2, 4, { p[0].x, 0.0f, p[0].z } },
        { StageRule::steps, 5, 2, 4, { p[5].x, 0.0f, p[5].z } },
        { StageRule::alternate, 5, 0, 4, { p[5].x, 0.0f, p[5].z } },
        { StageRule::alternate, 5, 1, 4, { -p[5].x, 0.0f, p[5].z } },
        { StageRule::spread, 5, 0, 4, { -1.0f, 0.0f, p[5].z } },
        { StageRule::spread, 5, 3, 4, { 1.0f, 0.0f, p[5].z } },
        { StageRule::spread, 5, 1, 4, { -1.0f / 3.0f, 0.0f, p[5].z } },
        { StageRule::spread, 5, 0, 1, { 0.0f, 0.0f, p[5].z } },
        // Orbit, radius 0.5: heading 0 is the far centre, a quarter turn later it is right.
        { StageRule::orbit, 9, 0, 4, { 0.0f, 0.0f, 0.75f } },
        { StageRule::orbit, 9, 1, 4, { 0.5f, 0.0f, 0.5f } },
        { StageRule::orbit, 9, 2, 4, { 0.0f, 0.0f, 0.25f } },
        { StageRule::orbit, 9, 3, 4, { -0.5f, 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rule " << (int) c.rule << " rank " << c.rank);
        band.rule = c.rule;
        expectNear (positionForHit (global, band, 0, c.step, c.rank, c.hits, 0), c.expected);
    }
}

TEST (StagePosition, OrbitReverseTurnsTheOtherWayAndMirrorsTheOtherRules)
{
    const auto global = stageOn();
    auto band = bandWithPositions();
    band.orbitReverse = true;

    band.rule = StageRule::orbit;
    // Hit 1 of 4 is a quarter turn on, which now leads to the left instead of the right.
    expectNear (positionForHit (global, band, 0, 0, 1, 4, 0), { -0.5f, 0.0f, 0.5f });

    // Reversing turns only the travel, not the heading: the first hit of an orbit that starts at
    // 90 degrees still lies to the right.
    band.orbitHeadingDegrees = 90.0f;
    expectNear (positionForHit (global, band, 0, 0, 0, 4, 0), { 0.5f, 0.0f, 0.5f });

    band.rule = StageRule::steps;
    const auto& p = band.positions[7];
    // Outside orbit, reversing changes the sign of x: step 7 moves from -0.548 to 0.548 and keeps
    // its depth.
    expectNear (positionForHit (global, band, 0, 7, 0, 4, 0), { -p.x, 0.0f, p.z });
}

TEST (StagePosition, OrbitTiltLiftsTheFarSideAroundTheHeightOffset)
{
    auto global = stageOn();
    StageBandSettings band;
    band.rule = StageRule::orbit;
    band.heightEnable = true;
    band.heightOffset = 0.2f;
    band.orbitRadius = 1.0f;
    band.orbitTiltDegrees = 90.0f;

    // Fully tilted, the front of the circle points straight up from the offset; depth stays mid.
    expectNear (positionForHit (global, band, 0, 0, 0, 2, 0), { 0.0f, 1.0f, 0.5f });
    expectNear (positionForHit (global, band, 0, 0, 1, 2, 0), { 0.0f, -0.8f, 0.5f });

    // Switching off 3D removes the height offset along with the tilt, so y is 0 and not 0.2.
    global.space3d = false;
    expectNear (positionForHit (global, band, 0, 0, 0, 2, 0), { 0.0f, 0.0f, 0.5f });
}

TEST (StagePosition, ExtentScalesTowardTheCentreAndTheStageClamps)
{
    const auto global = stageOn();
    StageBandSettings band;
    band.heightEnable = true;
    band.heightOffset = 0.5f;
    band.positions[3] = { 0.8f, 0.4f, 0.6f };
    band.extent[3] = 0.5f;

    // Centre: x 0, y at the height offset, z 0; the stored y is relative to the offset.
    expectNear (positionForHit (global, band, 0, 3, 0, 1, 0), { 0.4f, 0.7f, 0.3f });

    band.extent[3] = 1.0f;
    band.positions[3] = { 0.8f, 0.9f, 0.6f };
    // Here y would be 0.5 + 0.9 = 1.4 and is clamped to 1.
    expectNear (positionForHit (global, band, 0, 3, 0, 1, 0), { 0.8f, 1.0f, 0.6f });

    band.extent[3] = 0.0f;
    // With no extent the hit sits on the centre itself, which keeps the height offset.
    expectNear (positionForHit (global, band, 0, 3, 0, 1, 0), { 0.0f, 0.5f, 0.0f });
}

TEST (StagePosition, HeightAndDepthSwitchesFlattenThePlace)
{
    StageBandSettings band;
    band.heightEnable = true;
    band.positions[0] = { 0.5f, 0.6f, 0.7f };

    struct Case
    {
        bool space3d, panOnly, heightEnable;
        StagePosition expected;
    };
    // Height needs both the 3D switch and the band's own switch; losing either one sets y to 0 and
    // leaves depth alone. Pan only takes away both height and depth.
    const Case cases[] = {
        { true, false, true, { 0.5f, 0.6f, 0.7f } },
        { false, false, true, { 0.5f, 0.0f, 0.7f } },
        { true, false, false, { 0.5f, 0.0f, 0.7f } },
        { true, true, true, { 0.5f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        auto global = stageOn();
        global.space3d = c.space3d;
        global.panOnly = c.panOnly;
        band.heightEnable = c.heightEnable;
        expectNear (positionForHit (global, band, 0, 0, 0, 1, 0), c.expected);
    }
}

TEST (StagePosition, RandomPlacementIsRepeatableAndCoversTheStage)
{
    const auto global = stageOn();
    StageBandSettings band;
    band.random = true;
    band.seed = 17;
    band.heightEnable = true;

    // Each low starts at the top of its range and each high at the bottom, so the first draw
    // replaces them.
    float lowX = 1.0f, highX = -1.0f, lowY = 1.0f, highY = -1.0f, lowZ = 1.0f, highZ = 0.0f;
    int changedWithBar = 0;
    for (int bar = 0; bar < 64; ++bar)
        for (int step = 0; step < 16; ++step)
        {
            const auto p = positionForHit (global, band, 2, step, step, 16, bar);
            // The same arguments must give the same place without any state between calls, so the
            // comparison is exact.
            EXPECT_EQ (p, positionForHit (global, band, 2, step, step, 16, bar));
            lowX = std::min (lowX, p.x), highX = std::max (highX, p.x);
            lowY = std::min (lowY, p.y), highY = std::max (highY, p.y);
            lowZ = std::min (lowZ, p.z), highZ = std::max (highZ, p.z);
            // The next bar's draw for the same step must differ, which is what makes the 64 * 16
            // count below hold for each of the 1024 draws.
            changedWithBar += p == positionForHit (global, band, 2, step, step, 16, bar + 1) ? 0 : 1;
        }

    // The seed is fixed, so these limits are met or missed the same way in each run and the test
    // can't fail by chance.
    EXPECT_LT (lowX, -0.95f);
    EXPECT_GT (highX, 0.95f);
    EXPECT_LT (lowY, -0.95f);
    EXPECT_GT (highY, 0.95f);
    EXPECT_LT (lowZ, 0.05f);
    EXPECT_GT (highZ, 0.95f);
    EXPECT_EQ (changedWithBar, 64 * 16);

    // Another seed or band draws other places; the step's extent still scales them.
    EXPECT_FALSE (positionForHit (global, band, 2, 3, 3, 16, 5) ==
                  positionForHit (global, band, 1, 3, 3, 16, 5));
    auto other = band;
    other.seed = 18;
    EXPECT_FALSE (positionForHit (global, band, 2, 3, 3, 16, 5) ==
                  positionForHit (global, other, 2, 3, 3, 16, 5));
    // The extent still pulls a drawn place toward the centre, and at 0 it leaves the centre
    // itself, with no height offset set here.
    other = band;
    other.extent[3] = 0.0f;
    expectNear (positionForHit (global, other, 2, 3, 3, 16, 5), { 0.0f, 0.0f, 0.0f });
}

TEST (StagePosition, HitsAreTheStepsWithNotesWithinTheStepCount)
{
    std::array<float, maxSteps> velocities{};
    velocities[0] = 1.0f;
    velocities[3] = 0.5f;
    velocities[4] = 0.01f; // at the threshold: no hit
    velocities[10] = 1.0f; // beyond the step count

    // The hits are numbered in step order, starting at 0: step 0 gets rank 0 and step 3 gets rank
    // 1. Steps that don't sound, and steps at or past the count of 8, get -1.
    const auto plan = planHits (velocities, 8);
    EXPECT_EQ (plan.hits, 2);
    EXPECT_EQ (plan.rank[0], 0);
    EXPECT_EQ (plan.rank[3], 1);
    EXPECT_EQ (plan.rank[4], -1);
    EXPECT_EQ (plan.rank[10], -1);
}

TEST (StagePosition, RendererFollowsTheGlobalSwitches)
{
    StageBandSettings band;
    struct Case
    {
        bool master, headphones, panOnly;
        StageRenderer chosen, expected;
    };
    // The master switch comes first and silences any choice. A band that is off stays off even
    // under pan only, which otherwise turns binaural into pan. Binaural without headphones falls
    // back to room.
    const Case cases[] = {
        { false, true, false, StageRenderer::binaural, StageRenderer::off },
        { true, true, false, StageRenderer::binaural, StageRenderer::binaural },
        { true, false, false, StageRenderer::binaural, StageRenderer::room },
        { true, true, true, StageRenderer::binaural, StageRenderer::pan },
        { true, false, true, StageRenderer::off, StageRenderer::off },
        { true, false, false, StageRenderer::room, StageRenderer::room },
    };
    for (const auto& c : cases)
    {
        StageGlobalSettings global;
        global.master = c.master;
        global.headphones = c.headphones;
        global.panOnly = c.panOnly;
        band.renderer = c.chosen;
        EXPECT_EQ (effectiveRenderer (global, band), c.expected);
    }
}

TEST (StagePosition, DirectionSpansTheFrontAndDepthReachesNearRange)
{
    struct Case
    {
        StagePosition position;
        float nearRange;
        StageDirection expected;
    };
    // At depth 0 the edge x = 1 lies at 90 degrees, while at depth 1 the edge x = -1 lies at only
    // -45. Distance starts at 1 metre and reaches 20 at full depth with a near range of 1; with a
    // near range of 0, depth 0.5 leaves it at 1.
    const Case cases[] = {
        { { 0.0f, 0.0f, 0.0f }, 0.5f, { 0.0f, 0.0f, 1.0f } },
        { { 1.0f, 0.0f, 0.0f }, 0.5f, { 90.0f, 0.0f, 1.0f } },
        { { -1.0f, 1.0f, 1.0f }, 1.0f, { -45.0f, 45.0f, 20.0f } },
        { { 0.0f, -1.0f, 0.5f }, 0.0f, { 0.0f, -45.0f, 1.0f } },
    };
    for (const auto& c : cases)
    {
        const auto d = directionOf (c.position, c.nearRange);
        EXPECT_NEAR (d.azimuthDegrees, c.expected.azimuthDegrees, 1.0e-4f);
        EXPECT_NEAR (d.elevationDegrees, c.expected.elevationDegrees, 1.0e-4f);
        EXPECT_NEAR (d.distanceMetres, c.expected.distanceMetres, 1.0e-4f);
    }
}
