#pragma once

#include "session/Session.h"

#include <functional>

namespace soravik::test
{
// Publishes a status record as the audio thread would: the last one with `change` applied.
inline void publishStatus (corvanile::Session& session,
                           const std::function<void (corvanile::StatusRecord&)>& change)
{
    auto record = session.status();
    change (record);
    session.publishStatus (record);
}
} // namespace soravik::test
