/*
 * Checks the built-in conversation recipes, which are lists of parameter ids and values, against
 * the parameters that a host object really exposes. recipeValues turns a recipe into a map and
 * reports duplicates, and isRecipeParameter picks the parameters a recipe has to cover. The tests
 * then compare names and order, completeness and ranges, and the balance between the sections.
 */
#include <PluginProcessor.h>
#include <conversation/Recipes.h>
#include <support/LayoutHost.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{
using LayoutHolder = soravik::test::LayoutHost;

// The order matters: recipe r has to feature sections[r]. The names are also pasted into parameter
// ids, as in "conv" + name + "On".
const std::array<std::string, 5> sections{ "Relay", "Pocket", "Phrase", "Handoff", "Ensemble" };

std::map<std::string, float> recipeValues (int index)
{
    std::map<std::string, float> values;

    for (const auto& entry : corvanile::conversationRecipe (index))
    {
        // emplace keeps the first value when an id is already present and reports that in second,
        // so a duplicate fails the test instead of being silently dropped.
        const bool inserted = values.emplace (entry.id, entry.value).second;
        EXPECT_TRUE (inserted) << entry.id << " listed twice in recipe " << index;
    }

    return values;
}

// Accepts ids that start with "conv" and per-band ids made of 'b', one more character and "_conv".
// Ids ending in "convProtect" are left out in either form, so recipes are not expected to set
// them.
bool isRecipeParameter (const juce::String& id)
{
    const bool global = id.startsWith ("conv");
    const bool perBand = id.length() > 3 && id[0] == 'b' && id.substring (2).startsWith ("_conv");
    return (global || perBand) && !id.endsWith ("convProtect");
}
} // namespace

TEST (ConversationRecipes, NamesFollowTheRecipeBoxOrder)
{
    const char* expected[]{
        "Relay / Borrowed voices", "Pocket / More breathing room", "Phrase / Four-bar story",
        "Handoff / Timbre wave",   "Ensemble / Breathe together",  "Full Conversation",
    };

    ASSERT_EQ (corvanile::conversationRecipeCount(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ (corvanile::conversationRecipeName (i), expected[i]);

    // An index outside 0..5 is limited to the nearest end, for the name and for the values alike.
    EXPECT_STREQ (corvanile::conversationRecipeName (-3), expected[0]);
    EXPECT_STREQ (corvanile::conversationRecipeName (42), expected[5]);
    EXPECT_EQ (recipeValues (-3), recipeValues (0));
    EXPECT_EQ (recipeValues (42), recipeValues (5));
}

TEST (ConversationRecipes, EveryRecipeSetsEveryConversationParameterInsideItsRange)
{
    LayoutHolder holder;
    std::set<std::string> expectedIds;

    for (auto* parameter : holder.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (isRecipeParameter (withId->paramID))
                expectedIds.insert (withId->paramID.toStdString());

    // A new conversation parameter changes this total and also needs a value in each recipe,
    // because the id sets are compared for equality below.
    ASSERT_EQ (expectedIds.size(), 18u + 8u);

    for (int r = 0; r < corvanile::conversationRecipeCount(); ++r)
    {
        SCOPED_TRACE (corvanile::conversationRecipeName (r));
        const auto values = recipeValues (r);
        std::set<std::string> listed;

        for (const auto& [id, value] : values)
        {
            listed.insert (id);
            auto* parameter = holder.tree.getParameter (id);
            // Has to be an ASSERT, since the pointer is used right after it.
            ASSERT_NE (parameter, nullptr) << id;

            const auto& range = parameter->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value)) << id;
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;

            // Choice and switch parameters take whole numbers, so a value such as 1.5 would lie in
            // range and still be wrong.
            const bool discrete = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr ||
                                  dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
            if (discrete)
                EXPECT_EQ (value, std::round (value)) << id;

            // The value survives the parameter's own quantisation, so applying it lands exactly.
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), value, 1.0e-6f) << id;
        }

        EXPECT_EQ (listed, expectedIds);
    }
}

TEST (ConversationRecipes, EachRecipeFeaturesItsSection)
{
    for (int r = 0; r < 5; ++r)
    {
        SCOPED_TRACE (corvanile::conversationRecipeName (r));
        // Not const, because operator[] inserts 0 for an id that is not there. A missing switch
        // therefore reads as off, and for the featured section that fails the check for 1.
        auto values = recipeValues (r);
        const auto& featured = sections[(size_t) r];

        EXPECT_EQ (values["conv" + featured + "On"], 1.0f);
        const float featuredAmount = values["conv" + featured + "Amount"];
        EXPECT_GT (featuredAmount, 0.0f);

        // A companion section stays gentler than the featured one, and there is at most one.
        int companions = 0;

        for (const auto& other : sections)
        {
            if (other == featured || values["conv" + other + "On"] < 0.5f)
                continue;

            ++companions;
            EXPECT_LT (values["conv" + other + "Amount"], featuredAmount) << other;
        }

        EXPECT_LE (companions, 1);
    }

    auto full = recipeValues (5);

    // With all five sections running together, each amount is capped at 0.6.
    for (const auto& section : sections)
    {
        EXPECT_EQ (full["conv" + section + "On"], 1.0f) << section;
        EXPECT_GT (full["conv" + section + "Amount"], 0.0f) << section;
        EXPECT_LE (full["conv" + section + "Amount"], 0.6f) << section;
    }
}
