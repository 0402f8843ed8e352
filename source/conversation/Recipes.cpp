#include "Recipes.h"

#include <algorithm>
#include <array>

namespace corvanile
{
namespace
{
struct Section
{
    bool on;
    float amount;
};

// Choice fields hold the parameter's choice index.
struct Recipe
{
    const char* name;
    std::array<Section, 5> sections; // relay, pocket, phrase, handoff, ensemble
    int style;                       // Echo, Contrast, Complete
    int capacity;                    // "1 voice" .. "4 voices"
    int bars;                        // 2, 4, 8 bars
    int form;                        // Build + Fill, Call + Rest, Rise + Reset
    int path;                        // Forward, Reverse, Pendulum
    int together;                    // Unison accents, Shared breath, Accents + Breath
    int leader;                      // Bass, Body, Presence, Air
    int turn;                        // half bar, 1 bar, 2 bars
    std::array<float, 4> priority;   // bass, body, presence, air
};

// Sections a recipe leaves off keep the layout's default amounts, so switching one on later
// starts from a sensible strength.
constexpr Section relayOff{ false, 0.7f };
constexpr Section pocketOff{ false, 0.6f };
constexpr Section phraseOff{ false, 0.5f };
constexpr Section handoffOff{ false, 0.6f };
constexpr Section ensembleOff{ false, 0.5f };

// Choice indices, in the order of each parameter's choices.
constexpr int echo = 0;
constexpr int twoVoices = 1;
constexpr int fourBars = 1;
constexpr int buildAndFill = 0;
constexpr int riseAndReset = 2;
constexpr int forward = 0;
constexpr int unisonAccents = 0;
constexpr int accentsAndBreath = 2;
constexpr int body = 1;
constexpr int oneBar = 1;

constexpr std::array<float, 4> evenPriority{ 0.5f, 0.5f, 0.5f, 0.5f };

const std::array<Recipe, 6> recipes{ {
    // Body opens an Echo relay, one bar per voice; light unison accents keep the downbeat shared.
    { "Relay / Borrowed voices",
      { { { true, 0.75f }, pocketOff, phraseOff, handoffOff, { true, 0.25f } } },
      echo,
      twoVoices,
      fourBars,
      buildAndFill,
      forward,
      unisonAccents,
      body,
      oneBar,
      evenPriority },

    // Two voices' worth of gate strength, bass first, the top of the spectrum yielding.
    { "Pocket / More breathing room",
      { { relayOff, { true, 0.8f }, phraseOff, handoffOff, ensembleOff } },
      echo,
      twoVoices,
      fourBars,
      buildAndFill,
      forward,
      accentsAndBreath,
      body,
      oneBar,
      { 0.9f, 0.65f, 0.45f, 0.3f } },

    // Four bars growing from a sparse opening to a full last bar with a fill led by the mids.
    { "Phrase / Four-bar story",
      { { relayOff, pocketOff, { true, 0.7f }, handoffOff, ensembleOff } },
      echo,
      twoVoices,
      fourBars,
      buildAndFill,
      forward,
      accentsAndBreath,
      body,
      oneBar,
      { 0.5f, 0.7f, 0.6f, 0.4f } },

    // Prominence travels upward from Body through every band over four bars and comes home.
    { "Handoff / Timbre wave",
      { { relayOff, pocketOff, phraseOff, { true, 0.65f }, ensembleOff } },
      echo,
      twoVoices,
      fourBars,
      buildAndFill,
      forward,
      accentsAndBreath,
      body,
      oneBar,
      evenPriority },

    // Shared bar-opening accents and a common breath at the end of the phrase, over a gentle swell.
    { "Ensemble / Breathe together",
      { { relayOff, pocketOff, { true, 0.3f }, handoffOff, { true, 0.6f } } },
      echo,
      twoVoices,
      fourBars,
      riseAndReset,
      forward,
      accentsAndBreath,
      body,
      oneBar,
      evenPriority },

    // All five at once, none dominating: unison accents rather than a breath, so the fill survives.
    { "Full Conversation",
      { { { true, 0.5f }, { true, 0.4f }, { true, 0.4f }, { true, 0.35f }, { true, 0.35f } } },
      echo,
      twoVoices,
      fourBars,
      buildAndFill,
      forward,
      unisonAccents,
      body,
      oneBar,
      { 0.8f, 0.6f, 0.5f, 0.35f } },
} };

constexpr std::array<const char*, 5> sectionSwitchIds{ "convRelayOn", "convPocketOn", "convPhraseOn",
                                                       "convHandoffOn", "convEnsembleOn" };
constexpr std::array<const char*, 5> sectionAmountIds{ "convRelayAmount", "convPocketAmount",
                                                       "convPhraseAmount", "convHandoffAmount",
                                                       "convEnsembleAmount" };
constexpr std::array<const char*, 4> joinIds{ "b0_convJoin", "b1_convJoin", "b2_convJoin", "b3_convJoin" };
constexpr std::array<const char*, 4> priorityIds{ "b0_convPriority", "b1_convPriority", "b2_convPriority",
                                                  "b3_convPriority" };

const Recipe& recipeAt (int index) noexcept
{
    return recipes[(size_t) std::clamp (index, 0, (int) recipes.size() - 1)];
}
} // namespace

int conversationRecipeCount() noexcept
{
    return (int) recipes.size();
}

const char* conversationRecipeName (int index) noexcept
{
    return recipeAt (index).name;
}

std::vector<ConversationRecipeValue> conversationRecipe (int index)
{
    const Recipe& recipe = recipeAt (index);
    std::vector<ConversationRecipeValue> values;
    values.reserve (sectionSwitchIds.size() * 2 + 8 + joinIds.size() + priorityIds.size());

    for (size_t s = 0; s < recipe.sections.size(); ++s)
    {
        values.push_back ({ sectionSwitchIds[s], recipe.sections[s].on ? 1.0f : 0.0f });
        values.push_back ({ sectionAmountIds[s], recipe.sections[s].amount });
    }

    values.push_back ({ "convStyle", (float) recipe.style });
    values.push_back ({ "convCapacity", (float) recipe.capacity });
    values.push_back ({ "convBars", (float) recipe.bars });
    values.push_back ({ "convForm", (float) recipe.form });
    values.push_back ({ "convPath", (float) recipe.path });
    values.push_back ({ "convTogether", (float) recipe.together });
    values.push_back ({ "convLeader", (float) recipe.leader });
    values.push_back ({ "convTurn", (float) recipe.turn });

    // Every band joins, so the recipe is heard across the spectrum; Keep Rhythm still opts a band out.
    for (size_t b = 0; b < joinIds.size(); ++b)
    {
        values.push_back ({ joinIds[b], 1.0f });
        values.push_back ({ priorityIds[b], recipe.priority[b] });
    }

    return values;
}
} // namespace corvanile
