#pragma once

#include <vector>

namespace corvanile
{
// One parameter setting of a conversation recipe, in the parameter's own units: a switch as 0 or 1,
// a choice as its index, an amount or priority as 0..1.
struct ConversationRecipeValue
{
    const char* id;
    float value;
};

// The six combinations of the conversation panel's recipe box, in the box's order.
int conversationRecipeCount() noexcept;

// Display name of a recipe; the index is clamped to the recipe range.
const char* conversationRecipeName (int index) noexcept;

// Every global conversation parameter and every band's join and priority for one recipe (index
// clamped). Keep Rhythm is never listed: it stays as the user set it. Message thread.
std::vector<ConversationRecipeValue> conversationRecipe (int index);
} // namespace corvanile
