#pragma once

#include "parameters/ParameterTable.h"

namespace corvanile
{
// New gate amount of a band in a relation. ownAmount is the band's velocity × envelope,
// sourceGate the source's first-pass gate value (0 when inaudible), replyGate the Answer reply.
// The caller leaves bands without a usable relation (itself as source, inaudible source,
// amount 0, motion off) untouched.
float relatedGateAmount (Relation relation, float amount, float ownAmount, float sourceGate,
                         float replyGate) noexcept;
} // namespace corvanile
