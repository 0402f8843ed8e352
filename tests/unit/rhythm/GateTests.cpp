/*
 * Checks the pieces that shape a band's gate: the envelope within one step, the seeded variation
 * of step velocities over a phrase, and the way one band's gate reacts to another's. The functions
 * are called directly with plain values, and the results depend on the arguments alone, so calls
 * may come in any order. The variation is pseudo-random but repeatable: seed, bar, band and step
 * are mixed into one number, and the draw from it decides what changes.
 */
#include <gtest/gtest.h>

#include "rhythm/Envelope.h"
#include "rhythm/Evolution.h"
#include "rhythm/Relations.h"

namespace
{
using namespace corvanile;

TEST (GateEnvelope, RisesHoldsAndFallsWithinTheGate)
{
    // Width 1 of a 0.125 s step, attack 4 ms, release 25 ms.
    const double gate = 0.125;
    // Time and gate length are in seconds, attack and release in milliseconds. The envelope starts
    // from zero rather than opening at full level.
    EXPECT_EQ (gateEnvelope (0.0, gate, 4.0, 25.0), 0.0f);
    EXPECT_NEAR (gateEnvelope (0.002, gate, 4.0, 25.0), 0.5f, 1.0e-6f) << "smoothstep midpoint";
    EXPECT_EQ (gateEnvelope (0.004, gate, 4.0, 25.0), 1.0f);
    EXPECT_EQ (gateEnvelope (0.100, gate, 4.0, 25.0), 1.0f);
    // The release ends at the gate's end instead of starting there: 125 ms - 25 ms puts its start
    // at 100 ms, and 112.5 ms is its midpoint.
    EXPECT_LT (gateEnvelope (0.101, gate, 4.0, 25.0), 1.0f);
    EXPECT_NEAR (gateEnvelope (0.1125, gate, 4.0, 25.0), 0.5f, 1.0e-6f);
    EXPECT_EQ (gateEnvelope (0.125, gate, 4.0, 25.0), 0.0f);
    EXPECT_EQ (gateEnvelope (0.2, gate, 4.0, 25.0), 0.0f);
}

TEST (GateEnvelope, ScalesAttackAndReleaseToFitAShortGate)
{
    // 5 ms gate, attack 150 ms, release 250 ms: scaled to 1.875 ms and 3.125 ms.
    const double gate = 0.005;
    // Attack and release together ask for 400 ms, so both shrink by 5 / 400 = 0.0125, which keeps
    // their ratio. The envelope then touches 1 only at 1.875 ms, with no hold before the release.
    EXPECT_NEAR (gateEnvelope (0.0009375, gate, 150.0, 250.0), 0.5f, 1.0e-5f);
    EXPECT_NEAR (gateEnvelope (0.001875, gate, 150.0, 250.0), 1.0f, 1.0e-5f);
    EXPECT_NEAR (gateEnvelope (0.001875 + 0.0015625, gate, 150.0, 250.0), 0.5f, 1.0e-5f);

    // Attack and release below 0.5 ms are taken as 0.5 ms.
    EXPECT_NEAR (gateEnvelope (0.00025, 0.1, 0.0, 0.0), 0.5f, 1.0e-5f);
}

TEST (PhraseEvolution, HashCheckValues)
{
    struct Case
    {
        uint32_t x, u16, ghost;
    };

    for (const auto& row : { Case{ 1, 37056, 137 }, Case{ 0, 0, 0 }, Case{ 348199, 2466, 52 } })
    {
        // These exact values pin the hash. A change to its mixing would give a stored seed a
        // different pattern, even if the draws were still evenly spread.
        const auto draw = evolutionDraw (row.x);
        EXPECT_EQ (draw.u16, row.u16) << row.x;
        EXPECT_EQ (draw.ghost, row.ghost) << row.x;
    }

    // Bar 3, seed 17, band 2, step 5 is the x above.
    EXPECT_EQ (3u * 104729u + 17u * 977u + 2u * 7919u + 5u * 313u, 348199u);
}

TEST (PhraseEvolution, IntensityRisesToMidPhraseAndFallsBack)
{
    struct Case
    {
        // The factors in perBar are for a full amount. They climb in equal parts from bar 0 to the
        // middle bar, then fall by the same parts. With amount 0.8, bar 2 of 8 gives 0.8 * 0.5 =
        // 0.4.
        int phraseLength;
        std::vector<float> perBar;
    };

    const Case cases[]{
        { 2, { 0.0f, 1.0f } },
        { 4, { 0.0f, 0.5f, 1.0f, 0.5f } },
        { 8, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f } },
        { 16,
          { 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 0.875f, 0.75f, 0.625f, 0.5f,
            0.375f, 0.25f, 0.125f } },
    };

    for (const auto& row : cases)
        for (int bar = 0; bar < row.phraseLength; ++bar)
            EXPECT_FLOAT_EQ (evolutionIntensity ({ 0.8f, 17, row.phraseLength }, bar),
                             0.8f * row.perBar[(size_t) bar])
                << row.phraseLength << " bar " << bar;
}

TEST (PhraseEvolution, VariesUnprotectedStepsAndReturnsInBarZero)
{
    // Full amount, seed 17 and a four-bar phrase. Bar 2 is the middle bar, where the intensity
    // reaches 1 and changes are most frequent.
    const EvolutionSettings settings{ 1.0f, 17, 4 };
    int changed = 0, total = 0;

    for (int band = 0; band < 4; ++band)
        for (int step = 0; step < 32; ++step)
        {
            // Hits and rests alternate so that both kinds of change are exercised: a hit that
            // weakens and a rest that gains a ghost.
            const float base = step % 2 == 0 ? 1.0f : 0.0f;
            EXPECT_EQ (evolvedVelocity (settings, band, step, 0, base, false, true), base)
                << "bar 0 is the base";
            EXPECT_EQ (evolvedVelocity (settings, band, step, 2, base, true, true), base) << "protected";
            EXPECT_EQ (evolvedVelocity (settings, band, step, 2, 0.0f, false, false), 0.0f)
                << "no ghosts in an empty band";
            EXPECT_EQ (evolvedVelocity ({ 0.0f, 17, 4 }, band, step, 2, base, false, true), base)
                << "motion off";

            const float evolved = evolvedVelocity (settings, band, step, 2, base, false, true);
            ++total;

            if (evolved != base)
            {
                ++changed;

                if (base > 0.01f)
                    EXPECT_NEAR (evolved, 0.35f, 1.0e-6f) << "a hit drops to 0.35";
                else
                    EXPECT_TRUE (evolved >= 0.35f && evolved <= 0.70f) << evolved;
            }
        }

    // The checks on changed values run only when something changed, so this makes sure they were
    // reached at all.
    EXPECT_GT (changed, 0);

    // Across many seeds, 35 % of the steps change in the middle bar of a 4-bar phrase at full amount.
    changed = total = 0;

    // 200 seeds * 4 bands * 32 steps are 25600 draws. Chance alone would move the share by about
    // 0.003, well inside the 0.02 tolerance, and the fixed seeds make the result the same in each
    // run.
    for (uint32_t seed = 1; seed <= 200; ++seed)
        for (int band = 0; band < 4; ++band)
            for (int step = 0; step < 32; ++step, ++total)
                if (evolvedVelocity ({ 1.0f, seed, 4 }, band, step, 2, 1.0f, false, true) != 1.0f)
                    ++changed;

    EXPECT_NEAR ((double) changed / total, 0.35, 0.02);
}

TEST (PhraseEvolution, SeedsAndBarsMakeDifferentChoicesThatRepeat)
{
    // Builds one bar of band 1 with a hit on every third step, so a difference can come from a
    // weakened hit or from a ghost.
    auto pattern = [] (uint32_t seed, int bar)
    {
        std::vector<float> values;

        for (int step = 0; step < 32; ++step)
            values.push_back (
                evolvedVelocity ({ 1.0f, seed, 4 }, 1, step, bar, step % 3 == 0 ? 1.0f : 0.0f, false, true));

        return values;
    };

    EXPECT_NE (pattern (17, 2), pattern (18, 2));
    EXPECT_EQ (pattern (17, 2), pattern (17, 2));
    // Both bars have intensity 0.5. They can differ only because the bar number itself goes into
    // the hash.
    EXPECT_NE (pattern (17, 1), pattern (17, 3)) << "bars 1 and 3 share an intensity, not their choices";
}

TEST (MotionRelations, FormulasOnSmallFixtures)
{
    // The rows fit these formulas: yield is own * (1 - amount * source), accent takes away up to
    // half of own as the source closes, and answer blends from own to reply. For the quarter
    // answer, 0.8 * 0.75 + 0.4 * 0.25 = 0.7, and the source gate plays no part.
    struct Case
    {
        Relation relation;
        float amount, own, sourceGate, reply, expected;
    };

    const Case cases[]{
        { Relation::yield, 1.0f, 0.8f, 1.0f, 0.0f, 0.0f }, // silent while the source is fully open
        { Relation::yield, 0.5f, 0.8f, 1.0f, 0.0f, 0.4f },
        { Relation::yield, 1.0f, 0.8f, 0.0f, 0.0f, 0.8f },
        { Relation::accent, 1.0f, 0.8f, 0.0f, 0.0f, 0.4f }, // halved where the source is closed
        { Relation::accent, 1.0f, 0.8f, 1.0f, 0.0f, 0.8f }, // kept where it plays
        { Relation::answer, 1.0f, 0.8f, 0.3f, 0.6f, 0.6f }, // all reply
        { Relation::answer, 0.25f, 0.8f, 0.3f, 0.4f, 0.7f },
        { Relation::independent, 1.0f, 0.8f, 1.0f, 1.0f, 0.8f },
    };

    for (const auto& row : cases)
        EXPECT_NEAR (relatedGateAmount (row.relation, row.amount, row.own, row.sourceGate, row.reply),
                     row.expected, 1.0e-6f)
            << (int) row.relation << " amount " << row.amount;
}
} // namespace
