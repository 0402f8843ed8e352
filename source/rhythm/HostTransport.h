#pragma once

#include "StepClock.h"

#include <cstdint>
#include <optional>

namespace corvanile
{
// What the play head said at the start of one block, beyond the musical position: the transport in
// samples and the bar count, for hosts that send those instead of a beat position.
struct PlayHeadReport
{
    HostPosition position;
    std::optional<std::int64_t> frame; // transport position of the block's first sample, samples
    std::optional<std::int64_t> bar;   // bars since the start of the song, from 0
};

// Keeps the host's transport between the blocks in which the host reports it. Some hosts report the
// position only when the transport changes (start, relocate, tempo), and some wrappers forget it
// after every block; a plug-in is expected to carry it on itself. The transport is anchored on each
// report, advanced by the block length at the host's tempo while the host plays, and held while it
// is stopped. A report without a beat position is placed from its frame and tempo, in the bar that
// the host names. Plain value type; audio thread.
class HostTransport
{
public:
    // The host position for a block of numSamples samples: the report, or without one the kept
    // transport; empty until the host has reported anything. fallbackBpm is the tempo used to
    // advance the transport when the host gave none.
    std::optional<HostPosition> follow (const std::optional<PlayHeadReport>& report, int numSamples,
                                        double sampleRate, double fallbackBpm) noexcept;

private:
    std::optional<HostPosition> kept; // as it stands at the first sample of the next block
};
} // namespace corvanile
