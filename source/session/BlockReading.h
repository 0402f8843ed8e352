#pragma once

#include "engine/BlockSettings.h"
#include "session/Session.h"

namespace corvanile
{
// The engine's settings for one block, read from the session's raw parameter values: each value once,
// through the reading rules of the parameter table, and every derived rule (audibility, relations,
// turn eligibility) from the rhythm layer. Audio thread; neither allocates nor locks.
BlockSettings readBlockSettings (const Session& session, const BlockClock& clock) noexcept;

// The Stage's settings alone (readBlockSettings reads them while the Stage is on). Any thread.
void readStageBlock (const Session& session, StageBlock& stage) noexcept;
} // namespace corvanile
