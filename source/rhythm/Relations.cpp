/*
 * Computes a band's gate amount from its own and its source's or reply's, with amount fading the
 * effect in from none.
 */
#include "Relations.h"

namespace corvanile
{
float relatedGateAmount (Relation relation, float amount, float ownAmount, float sourceGate,
                         float replyGate) noexcept
{
    switch (relation)
    {
        case Relation::yield:
            return ownAmount * (1.0f - amount * sourceGate);
        case Relation::accent:
            // At amount 1, a source gate of 0 halves the band.
            return ownAmount * (1.0f - 0.5f * amount * (1.0f - sourceGate));
        case Relation::answer:
            return ownAmount * (1.0f - amount) + replyGate * amount;
        case Relation::independent:
            break;
    }

    return ownAmount;
}
} // namespace corvanile
