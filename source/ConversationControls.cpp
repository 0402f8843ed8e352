/*
 * Answers whether the conversation feature can act at all and whether a given band can take part,
 * and applies a ready-made recipe to the parameters. The two queries change nothing, while a
 * recipe writes through the processor's setter and marks the preset modified.
 */
#include "PluginProcessor.h"

#include "conversation/Recipes.h"
#include "parameters/ParameterRead.h"

// Message thread: these read the raw parameter values, never the audio thread's smoothed state.
bool CorvanileProcessor::conversationEnabled() const
{
    if (corvanile::finiteOrZero (globals.motion->load()) < 0.5f)
        return false;

    for (size_t s = 0; s < globals.convOn.size(); ++s)
        if (corvanile::readSwitch (globals.convOn[s]) && corvanile::read (globals.convAmount[s]) > 0.0f)
            return true;

    return false;
}

bool CorvanileProcessor::conversationBandEligible (int band) const
{
    using corvanile::read;

    // An out-of-range band is clamped, so -1 reads the first band.
    const auto& pointers = bands[(size_t) juce::jlimit (0, corvanile::numBands - 1, band)];

    if (read (pointers.convJoin) < 0.5f || read (pointers.convProtect) > 0.5f || read (pointers.mute) > 0.5f)
        return false;

    bool anySolo = false;

    for (const auto& other : bands)
        anySolo = anySolo || read (other.solo) > 0.5f;

    if (anySolo && read (pointers.solo) < 0.5f)
        return false;

    const int steps = corvanile::readWhole (pointers.steps, 1, corvanile::maxSteps);
    bool hasNotes = false, hasUnprotectedStep = false;

    // Only steps in use count, and two different steps may meet the two conditions: velocities 0.8
    // and 0 with locks 1 and 0 still give true.
    for (int j = 0; j < steps; ++j)
    {
        hasNotes = hasNotes || read (pointers.velocity[(size_t) j]) > 0.01f;
        hasUnprotectedStep = hasUnprotectedStep || read (pointers.lock[(size_t) j]) < 0.5f;
    }

    return hasNotes && hasUnprotectedStep;
}

void CorvanileProcessor::conversationRecipe (int index)
{
    // The namespace qualifier is needed: without it the name would find this member function
    // instead.
    for (const auto& value : corvanile::conversationRecipe (index))
        set (value.id, value.value);

    // Every band returns to its own rhythm; source, reply and amount are kept for later.
    for (int b = 0; b < corvanile::numBands; ++b)
        set (bandId (b, "relation"), 0.0f);

    presetModified = true;
}
