/*
 * Answers yes-or-no questions about which bands sound and interact, from the arguments alone, so
 * callers with the same inputs reach the same decision.
 */
#include "rhythm/Rules.h"

namespace corvanile
{
bool audibleWithSolo (const std::array<BandVoicing, numBands>& bands, int band) noexcept
{
    bool anySolo = false;

    for (const auto& other : bands)
        anySolo = anySolo || other.solo;

    const auto& own = bands[(size_t) band];
    // Mute wins over the band's own solo, and a muted band's solo still silences the others.
    return !own.mute && (!anySolo || own.solo);
}

bool turnEligible (bool audible, bool hasNotes, bool hasUnprotectedStep, bool joined,
                   bool keepRhythm) noexcept
{
    return audible && hasNotes && hasUnprotectedStep && joined && !keepRhythm;
}

bool relationActive (bool motion, Relation relation, int band, int source, bool sourceAudible,
                     float amount) noexcept
{
    return motion && relation != Relation::independent && source != band && sourceAudible && amount > 0.0f;
}

bool conversationActive (bool motion, const std::array<float, conversationSections.size()>& amounts) noexcept
{
    if (!motion)
        return false;

    // One section above zero is enough; amounts are not summed.
    for (const auto amount : amounts)
        if (amount > 0.0f)
            return true;

    return false;
}
} // namespace corvanile
