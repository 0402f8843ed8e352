/*
 * Checks the stage's rows in the parameter table against written-out ranges, defaults and choice
 * names, then counts the identifiers. The first test looks up selected rows by name and catches a
 * changed value; the second builds the identifiers from the name lists and catches one that was
 * never declared. Hosts and saved sessions depend on such values, so a failure here deserves a
 * look before the expectation is edited.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterLayout.h"
#include "parameters/ParameterTable.h"

using namespace corvanile;

namespace
{
struct Expected
{
    const char* id;
    ParameterKind kind;
    float minimum, maximum, defaultValue;
};

void expectRow (const Expected& e)
{
    const auto* row = findParameter (e.id);
    // On a missing row this leaves only expectRow, before the pointer is used, and the caller goes
    // on with the next row.
    ASSERT_NE (row, nullptr) << e.id;
    EXPECT_EQ (row->kind, e.kind) << e.id;
    EXPECT_EQ (row->minimum, e.minimum) << e.id;
    EXPECT_EQ (row->maximum, e.maximum) << e.id;
    EXPECT_EQ (row->defaultValue, e.defaultValue) << e.id;
    // The rows checked here share one version number, so it is written here and not in the table.
    EXPECT_EQ (row->version, 6) << e.id;
}
} // namespace

TEST (StageParameters, RangesAndDefaultsLeaveTheStageOff)
{
    // The master defaults to 0, and that keeps the stage off even though a band's renderer
    // defaults to 1, Pan. For a choice the maximum is the last index: four renderers give 3, five
    // rules give 4.
    const Expected rows[] = {
        { "stageMaster", ParameterKind::toggle, 0, 1, 0 },
        { "spaceMode", ParameterKind::choice, 0, 1, 0 },
        { "space3d", ParameterKind::toggle, 0, 1, 1 },
        { "panOnly", ParameterKind::toggle, 0, 1, 0 },
        { "b2_renderer", ParameterKind::choice, 0, 3, 1 },
        { "b2_panWidth", ParameterKind::decimal, 0, 1, 1 },
        { "b2_space", ParameterKind::decimal, 2, 30, 8 },
        { "b2_tonePreserve", ParameterKind::decimal, 0, 1, 0.5f },
        { "b2_nearRange", ParameterKind::decimal, 0, 1, 0.5f },
        { "b2_spaceRule", ParameterKind::choice, 0, 4, 1 },
        { "b2_spaceSeed", ParameterKind::whole, 1, 999, 1 },
        { "b2_spaceRandom", ParameterKind::toggle, 0, 1, 0 },
        { "b2_heightEnable", ParameterKind::toggle, 0, 1, 0 },
        { "b2_heightOffset", ParameterKind::decimal, -1, 1, 0 },
        { "b2_orbitRadius", ParameterKind::decimal, 0, 1, 0.5f },
        { "b2_orbitTilt", ParameterKind::decimal, -90, 90, 0 },
        { "b2_orbitHeading", ParameterKind::decimal, 0, 360, 0 },
        { "b2_orbitReverse", ParameterKind::toggle, 0, 1, 0 },
        { "b3_x31", ParameterKind::decimal, -1, 1, 0 },
        { "b0_y0", ParameterKind::decimal, -1, 1, 0 },
        { "b1_z7", ParameterKind::decimal, 0, 1, 0 },
        { "b2_e12", ParameterKind::decimal, 0, 1, 1 },
    };
    for (const auto& row : rows)
        expectRow (row);

    // The order matters as much as the names, because a choice's default and range are given as
    // positions in this list.
    EXPECT_EQ (findParameter ("b0_spaceRule")->choices,
               (std::vector<std::string>{ "Fixed", "Steps", "Alternate", "Spread", "Orbit" }));
    EXPECT_EQ (findParameter ("spaceMode")->choices, (std::vector<std::string>{ "Speakers", "Headphones" }));
    EXPECT_EQ (findParameter ("b1_renderer")->choices,
               (std::vector<std::string>{ "Off", "Pan", "Room", "Binaural" }));
}

TEST (StageParameters, EveryStageIdentifierIsDeclared)
{
    int found = 0;
    for (const auto* name : stageGlobalNames)
        found += findParameter (name) != nullptr ? 1 : 0;
    for (int b = 0; b < numBands; ++b)
    {
        for (const auto* name : stageBandNames)
            found += findParameter (bandParameterId (b, name)) != nullptr ? 1 : 0;
        // The step number is joined to the name before the band is added, which leads to
        // identifiers of the form b3_x31.
        for (const auto* name : stageStepNames)
            for (int j = 0; j < maxSteps; ++j)
                found += findParameter (bandParameterId (b, name + std::to_string (j))) != nullptr ? 1 : 0;
    }
    // A single missing identifier makes the sum fall short. It doesn't say which one, so compare
    // the name lists with the table.
    EXPECT_EQ (found, stageParameterCount);
    // The three groups must add up to the whole table, so a row added without raising its group's
    // count fails here.
    EXPECT_EQ ((int) parameterTable().size(),
               coreParameterCount + conversationParameterCount + stageParameterCount);
}
