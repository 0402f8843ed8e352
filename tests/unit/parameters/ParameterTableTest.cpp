/*
 * Checks that the parameter table agrees with the choice enums used in code and that lookup by
 * identifier finds exactly the declared rows. The enums and the texts are kept separately, so
 * adding or removing a choice on one side only shows up here.
 */
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvanile;

// Each choice enum names the texts of its parameter in order: its last value is the last text.
TEST (ParameterTable, EveryChoiceEnumEndsAtItsParametersLastText)
{
    struct Case
    {
        const char* id;
        int last;
        const char* lastText;
    };
    const Case cases[]{
        { "b0_den", choice::sixteenthNotes, "16" },
        { "b1_rate", choice::sixteenthTriplet, "1/16T" },
        { "b2_source", choice::air, "Air" },
        { "convLeader", choice::air, "Air" },
        { "b3_reply", choice::fourSteps, "4 steps" },
        { "returnBars", choice::sixteenBars, "16 bars" },
        { "b0_stepMode", choice::fixedNoteLength, "Fixed note length" },
        { "b1_relation", (int) Relation::accent, "Accent" },
        { "convStyle", choice::complete, "Complete" },
        { "convCapacity", choice::fourVoices, "4 voices" },
        { "convBars", choice::eightBarPhrase, "8 bars" },
        { "convForm", choice::riseAndReset, "Rise + Reset" },
        { "convPath", choice::pendulum, "Pendulum" },
        { "convTogether", choice::accentsAndBreath, "Accents + Breath" },
        { "convTurn", choice::twoBarTurn, "2 bars" },
    };

    for (const auto& c : cases)
    {
        const auto* row = findParameter (c.id);
        ASSERT_NE (row, nullptr) << c.id;
        // Kind and size are asserted before back() is called, because back() on an empty list is
        // undefined.
        ASSERT_EQ (row->kind, ParameterKind::choice) << c.id;
        // Enum values count from 0, so a last value of 3, as for "4 voices", needs four texts and
        // a maximum of 3.
        ASSERT_EQ ((int) row->choices.size(), c.last + 1) << c.id;
        EXPECT_EQ (row->choices.back(), c.lastText) << c.id;
        EXPECT_EQ (row->maximum, (float) c.last) << c.id;
    }
}

TEST (ParameterTable, FindsDeclaredIdentifiersOnly)
{
    // Compares addresses, not contents: a second row with the same identifier would fail, since
    // one lookup cannot return both.
    for (const auto& row : parameterTable())
        EXPECT_EQ (findParameter (row.id), &row) << row.id;

    // Beyond the bands, the steps or the Stage's identifiers: not declared.
    for (const auto* id : { "b4_renderer", "b1_x32", "b0_height", "b4_num", "b0_s32", "" })
        EXPECT_EQ (findParameter (id), nullptr) << id;
}
} // namespace
