/*
 * Pins down the parameter list: order, identifiers, names, ranges, defaults and version hints.
 * Each test builds its own LayoutHost and reaches parameters either by host position, through at,
 * or by identifier, through the index operator. Saved sounds refer to identifiers and hosts may
 * refer to positions, so a failure here usually means that stored data would be read differently.
 * Defaults are compared in real units through defaultOf.
 */
#include <gtest/gtest.h>

#include "support/LayoutHost.h"

namespace
{
using BuiltLayout = soravik::test::LayoutHost;

// JUCE keeps the default normalised from 0 to 1, so it is converted back to the parameter's own
// unit. For bpm, 120 in a range of 30 to 300 is held as 90 / 270 = 0.333 and comes back as 120.
float defaultOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

int versionOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.getVersionHint();
}

TEST (ParameterLayout, DeclaresEveryParameterInHostOrder)
{
    BuiltLayout layout;
    const auto& parameters = layout.getParameters();

    // Stops the test if the count is wrong, because the checks below index up to position 940.
    ASSERT_EQ (parameters.size(), corvanile::coreParameterCount + corvanile::conversationParameterCount +
                                      corvanile::stageParameterCount);
    EXPECT_EQ (layout.at (0).paramID, "sync");
    EXPECT_EQ (layout.at (8).paramID, "cut3");
    // Each band takes 43 consecutive places from here: band 1 starts at 9 + 43 = 52, and after
    // four bands, at 9 + 4 * 43 = 181, "evolve" follows. Inserting a parameter inside a band would
    // shift everything behind it.
    EXPECT_EQ (layout.at (9).paramID, "b0_num");
    EXPECT_EQ (layout.at (9 + 43).paramID, "b1_num");
    EXPECT_EQ (layout.at (181).paramID, "evolve");
    EXPECT_EQ (layout.at (184).paramID, "b0_relation");
    EXPECT_EQ (layout.at (324).paramID, "motion");
    EXPECT_EQ (layout.at (325).paramID, "b0_reply");
    EXPECT_EQ (layout.at (329).paramID, "autoLevel");
    EXPECT_EQ (layout.at (338).paramID, "b3_rate");
    EXPECT_EQ (layout.at (339).paramID, "convRelayOn");
    EXPECT_EQ (layout.at (369).paramID, "stageMaster");
    // The stage block repeats every 142 places, so its four bands end just before 373 + 4 * 142 =
    // 941, which makes 940 the last position.
    EXPECT_EQ (layout.at (373).paramID, "b0_renderer");
    EXPECT_EQ (layout.at (373 + 14).paramID, "b0_x0");
    EXPECT_EQ (layout.at (373 + 142).paramID, "b1_renderer");
    EXPECT_EQ (layout.at (940).paramID, "b3_e31");

    juce::StringArray ids;

    for (int i = 0; i < parameters.size(); ++i)
        ids.add (layout.at (i).paramID);

    // The false argument makes the comparison case-sensitive, so identifiers that differ only in
    // case count as distinct.
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), parameters.size()) << "identifiers must be unique";
}

TEST (ParameterLayout, FormsBandAndStepIdentifiers)
{
    EXPECT_EQ (corvanile::bandParameterId (0, "steps"), "b0_steps");
    EXPECT_EQ (corvanile::bandParameterId (3, "lock31"), "b3_lock31");

    BuiltLayout layout;
    // Step numbers carry no leading zero: "s5" exists and "s05" does not, so building an
    // identifier with padded digits finds nothing.
    EXPECT_NE (layout.tree.getParameter ("b1_s5"), nullptr);
    EXPECT_EQ (layout.tree.getParameter ("b1_s05"), nullptr);
    // Identifiers count bands and steps from 0, display names from 1: b2_lock31 reads "Band 3
    // Protect step 32".
    EXPECT_EQ (layout["b1_s0"].getName (64), "Band 2 Step 1");
    EXPECT_EQ (layout["b2_lock31"].getName (64), "Band 3 Protect step 32");
    EXPECT_EQ (layout["b3_interaction"].getName (64), "Band 4 Interaction amount");
    EXPECT_EQ (layout["b0_reply"].getName (64), "Band 1 Reply delay");
    EXPECT_EQ (layout["stereo"].getName (64), "Right channel phase (steps)");
}

TEST (ParameterLayout, RangesStepsAndDefaults)
{
    // One row in the parameter's own units. An interval of 0 means a continuous range, and choices
    // and switches are given by index, so a b0_source default of 3 is the fourth entry, shown as
    // "Air".
    struct Expected
    {
        const char* id;
        float minimum, maximum, interval, defaultValue;
    };

    const Expected table[]{
        { "bpm", 30.0f, 300.0f, 0.1f, 120.0f },      { "mix", 0.0f, 1.0f, 0.0f, 1.0f },
        { "output", -24.0f, 12.0f, 0.1f, 0.0f },     { "stereo", 0.0f, 2.0f, 0.01f, 0.0f },
        { "swing", 0.0f, 1.0f, 0.0f, 0.0f },         { "cut1", 60.0f, 800.0f, 1.0f, 220.0f },
        { "cut2", 900.0f, 5000.0f, 1.0f, 1800.0f },  { "cut3", 5500.0f, 16000.0f, 1.0f, 8000.0f },
        { "evolve", 0.0f, 1.0f, 0.01f, 0.0f },       { "seed", 1.0f, 999.0f, 1.0f, 17.0f },
        { "makeupMax", 0.0f, 12.0f, 0.1f, 6.0f },    { "b2_phase", 0.0f, 1.0f, 0.001f, 0.0f },
        { "b2_width", 0.05f, 1.0f, 0.01f, 0.65f },   { "b2_attack", 0.5f, 150.0f, 0.1f, 4.0f },
        { "b2_release", 0.5f, 250.0f, 0.1f, 25.0f }, { "b2_depth", 0.0f, 1.0f, 0.01f, 1.0f },
        { "b2_gain", -24.0f, 12.0f, 0.1f, 0.0f },    { "b1_interaction", 0.0f, 1.0f, 0.01f, 0.7f },
        { "b0_num", 1.0f, 16.0f, 1.0f, 7.0f },       { "b1_num", 1.0f, 16.0f, 1.0f, 5.0f },
        { "b2_num", 1.0f, 16.0f, 1.0f, 4.0f },       { "b3_num", 1.0f, 16.0f, 1.0f, 3.0f },
        { "b0_steps", 1.0f, 32.0f, 1.0f, 14.0f },    { "b1_steps", 1.0f, 32.0f, 1.0f, 20.0f },
        { "b2_steps", 1.0f, 32.0f, 1.0f, 16.0f },    { "b3_steps", 1.0f, 32.0f, 1.0f, 12.0f },
        { "b0_den", 0.0f, 2.0f, 1.0f, 1.0f },        { "b1_den", 0.0f, 2.0f, 1.0f, 0.0f },
        { "returnBars", 0.0f, 3.0f, 1.0f, 2.0f },    { "b0_source", 0.0f, 3.0f, 1.0f, 3.0f },
        { "b1_source", 0.0f, 3.0f, 1.0f, 0.0f },     { "b3_source", 0.0f, 3.0f, 1.0f, 2.0f },
        { "b0_reply", 0.0f, 3.0f, 1.0f, 1.0f },      { "b0_rate", 0.0f, 5.0f, 1.0f, 2.0f },
        { "b0_stepMode", 0.0f, 1.0f, 1.0f, 0.0f },   { "b0_relation", 0.0f, 3.0f, 1.0f, 0.0f },
        { "sync", 0.0f, 1.0f, 1.0f, 1.0f },          { "motion", 0.0f, 1.0f, 1.0f, 0.0f },
        { "autoLevel", 0.0f, 1.0f, 1.0f, 1.0f },     { "b2_lock0", 0.0f, 1.0f, 1.0f, 1.0f },
        { "b2_lock1", 0.0f, 1.0f, 1.0f, 0.0f },      { "b0_solo", 0.0f, 1.0f, 1.0f, 0.0f },
    };

    BuiltLayout layout;

    for (const auto& row : table)
    {
        auto& parameter = layout[row.id];
        const auto& range = parameter.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.maximum) << row.id;
        // A skew of 1 keeps the mapping linear, so half travel on bpm is 165, midway between 30
        // and 300.
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << row.id;
        // The default has gone through the normalised form and back, so a small rounding error is
        // allowed.
        EXPECT_NEAR (defaultOf (parameter), row.defaultValue, 1.0e-5f) << row.id;

        // Only float parameters have their interval compared. For the other types the column is
        // not checked.
        if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr)
            EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
    }

    // The concrete type is pinned as well as the range: seed moves in whole steps from 1 to 999
    // yet stays a float parameter, while b0_steps is an integer one.
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&layout["seed"]), nullptr)
        << "seed is a stepped float";
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (&layout["b0_steps"]), nullptr);
    EXPECT_EQ (layout["b0_source"].getCurrentValueAsText(), "Air");
    EXPECT_EQ (layout["b0_den"].getCurrentValueAsText(), "8");
}

TEST (ParameterLayout, DefaultVelocitiesFollowTheGridRule)
{
    BuiltLayout layout;

    for (int b = 0; b < 4; ++b)
        for (int j = 0; j < 32; ++j)
        {
            // A step is full when its number is a multiple of b + 2, or when step plus band is a
            // multiple of 7; otherwise its velocity is 0.
            const bool full = j % (b + 2) == 0 || (j + b) % 7 == 0;
            EXPECT_EQ (defaultOf (layout[corvanile::bandParameterId (b, "s" + std::to_string (j))]),
                       full ? 1.0f : 0.0f)
                << b << "/" << j;
        }

    // Worked by hand for band 1, independent of the loop's formula. Step 6 is a multiple of 3, so
    // it is full. Step 7 fails both tests, as 7 % 3 = 1 and 8 % 7 = 1. Step 13 is full through the
    // second, as 14 % 7 = 0.
    EXPECT_EQ (defaultOf (layout["b1_s6"]), 1.0f);
    EXPECT_EQ (defaultOf (layout["b1_s7"]), 0.0f);
    EXPECT_EQ (defaultOf (layout["b1_s13"]), 1.0f);
}

TEST (ParameterLayout, VersionHintsFollowTheDeclarationGroups)
{
    BuiltLayout layout;

    for (int i = 0; i < layout.getParameters().size(); ++i)
    {
        // The limits are the positions where the groups start in the order test: evolve at 181,
        // motion at 324, autoLevel at 329, convRelayOn at 339 and stageMaster at 369. JUCE uses
        // the hint to keep parameter order stable in Audio Units, so later additions belong at the
        // end with a higher hint, and existing hints must stay as they are.
        const int expected = i < 181 ? 1 : i < 324 ? 2 : i < 329 ? 3 : i < 339 ? 4 : i < 369 ? 5 : 6;
        EXPECT_EQ (versionOf (layout.at (i)), expected) << layout.at (i).paramID;
    }
}

TEST (ParameterLayout, ConversationParametersStartSilent)
{
    BuiltLayout layout;

    for (const char* section : { "Relay", "Pocket", "Phrase", "Handoff", "Ensemble" })
    {
        // Each section starts switched off but with an amount above zero, so turning it on has an
        // effect without a second control being moved.
        EXPECT_EQ (defaultOf (layout[juce::String ("conv") + section + "On"]), 0.0f) << section;
        const float amount = defaultOf (layout[juce::String ("conv") + section + "Amount"]);
        EXPECT_GT (amount, 0.0f) << section;
        EXPECT_LE (amount, 1.0f) << section;
    }

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (defaultOf (layout[corvanile::bandParameterId (b, "convJoin")]), 1.0f);
        EXPECT_EQ (defaultOf (layout[corvanile::bandParameterId (b, "convProtect")]), 0.0f);
        EXPECT_FLOAT_EQ (defaultOf (layout[corvanile::bandParameterId (b, "convPriority")]), 0.5f);
    }

    // Checks the label behind the default index, so reordering a choice list is caught even when
    // the index stays the same.
    EXPECT_EQ (layout["convStyle"].getCurrentValueAsText(), "Echo");
    EXPECT_EQ (layout["convCapacity"].getCurrentValueAsText(), "2 voices");
    EXPECT_EQ (layout["convBars"].getCurrentValueAsText(), "4 bars");
    EXPECT_EQ (layout["convTogether"].getCurrentValueAsText(), "Accents + Breath");
    EXPECT_EQ (layout["convLeader"].getCurrentValueAsText(), "Body");
    EXPECT_EQ (layout["convTurn"].getCurrentValueAsText(), "1 bar");
}
} // namespace
