/*
 * Checks the small yes-or-no rules that decide which bands are heard and when a relation, a turn
 * or the conversation may act. The rules are called directly with plain values and share no state,
 * so the tests can run in any order. The relation and turn tests start from a set of conditions
 * that passes and then break one requirement at a time.
 */
#include "rhythm/Rules.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvanile;

TEST (Rules, AudibilityFollowsMuteAndSolo)
{
    struct Case
    {
        // In the rows below, the first flag of a band's voicing is solo and the second is mute; an
        // empty pair sets neither.
        const char* name;
        std::array<BandVoicing, numBands> bands;
        std::array<bool, numBands> audible;
    };
    // Mute wins over solo: in the last row band 0 is silenced by its own mute, and its solo still
    // silences the other three.
    const Case cases[]{
        { "no solo, no mute", {}, { true, true, true, true } },
        { "one muted", { { {}, { false, true }, {}, {} } }, { true, false, true, true } },
        { "one soloed", { { {}, {}, { true, false }, {} } }, { false, false, true, false } },
        { "two soloed", { { { true, false }, {}, { true, false }, {} } }, { true, false, true, false } },
        { "soloed and muted", { { { true, true }, {}, {}, {} } }, { false, false, false, false } },
    };

    for (const auto& c : cases)
        for (int band = 0; band < numBands; ++band)
            EXPECT_EQ (audibleWithSolo (c.bands, band), c.audible[(size_t) band])
                << c.name << ", band " << band;
}

TEST (Rules, ARelationActsOnlyWithEverythingItNeeds)
{
    struct Case
    {
        const char* name;
        bool motion;
        Relation relation;
        int source;
        bool sourceAudible;
        float amount;
        bool active;
    };
    // The rule is asked about band 1 throughout, so source 1 in the "own source" row means a band
    // that listens to itself.
    const Case cases[]{
        { "all set", true, Relation::answer, 0, true, 0.5f, true },
        { "motion off", false, Relation::answer, 0, true, 0.5f, false },
        { "independent", true, Relation::independent, 0, true, 0.5f, false },
        { "own source", true, Relation::yield, 1, true, 0.5f, false },
        { "source inaudible", true, Relation::accent, 0, false, 0.5f, false },
        { "amount 0", true, Relation::yield, 0, true, 0.0f, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (relationActive (c.motion, c.relation, 1, c.source, c.sourceAudible, c.amount), c.active)
            << c.name;
}

TEST (Rules, ATurnNeedsEachCondition)
{
    // The last condition counts the other way round: it has to be false for a turn to be allowed.
    EXPECT_TRUE (turnEligible (true, true, true, true, false));

    for (int missing = 0; missing < 5; ++missing)
    {
        std::array<bool, 5> given{ true, true, true, true, false };
        // Flipping, rather than clearing, breaks either kind of condition: index 0 goes from true
        // to false, index 4 from false to true.
        given[(size_t) missing] = !given[(size_t) missing];
        EXPECT_FALSE (turnEligible (given[0], given[1], given[2], given[3], given[4]))
            << "condition " << missing;
    }
}

TEST (Rules, TheConversationNeedsMotionAndAnAmount)
{
    // One amount above zero is enough, here the third at 0.3, but five of them do nothing while
    // motion is off.
    EXPECT_TRUE (conversationActive (true, { 0.0f, 0.0f, 0.3f, 0.0f, 0.0f }));
    EXPECT_FALSE (conversationActive (false, { 0.7f, 0.6f, 0.5f, 0.6f, 0.5f }));
    EXPECT_FALSE (conversationActive (true, {}));
}
} // namespace
