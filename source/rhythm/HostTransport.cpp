#include "HostTransport.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
namespace
{
// Beat positions beyond this magnitude are not positions (the clock ignores them too).
constexpr double largestPosition = 1e12;

// A frame that places the position this close outside the host's bar still counts as in that bar:
// the frame is whole samples, the host's bar comes from its exact tempo map. Beats.
constexpr double barEdgeTolerance = 1e-3;

bool isPosition (const std::optional<double>& ppq) noexcept
{
    return ppq.has_value() && std::isfinite (*ppq) && std::abs (*ppq) <= largestPosition;
}

double tempoOf (const HostPosition& position, double fallbackBpm) noexcept
{
    const bool hostTempo = position.bpm.has_value() && std::isfinite (*position.bpm) && *position.bpm > 0.0;
    const double tempo = hostTempo ? *position.bpm : fallbackBpm;
    return std::isfinite (tempo) ? std::clamp (tempo, 1.0, 999.0) : 120.0;
}

double quarterBeatsPerBar (const HostPosition& position) noexcept
{
    if (position.numerator && position.denominator && *position.numerator > 0 && *position.denominator > 0)
        return *position.numerator * 4.0 / *position.denominator;

    return 4.0;
}

// The beat position of a report that has none, from its frame and tempo and the bar it names.
std::optional<double> placeWithoutBeat (const PlayHeadReport& report, const HostPosition& merged,
                                        double sampleRate, double fallbackBpm) noexcept
{
    const double barBeats = quarterBeatsPerBar (merged);

    if (!report.frame.has_value())
    {
        if (report.bar.has_value())
            return (double) *report.bar * barBeats;

        return std::nullopt;
    }

    const double fromFrame = (double) *report.frame * tempoOf (merged, fallbackBpm) / (60.0 * sampleRate);

    if (!report.bar.has_value())
        return fromFrame;

    // At a steady tempo the frame lies inside the named bar. After tempo or meter changes it does not:
    // then the bar comes from the host and the place within it from the frame.
    const double barStart = (double) *report.bar * barBeats;
    double intoBar = fromFrame - barStart;

    if (intoBar < -barEdgeTolerance || intoBar >= barBeats + barEdgeTolerance)
        intoBar -= barBeats * std::floor (intoBar / barBeats);

    return barStart + intoBar;
}
} // namespace

std::optional<HostPosition> HostTransport::follow (const std::optional<PlayHeadReport>& report,
                                                   int numSamples, double sampleRate,
                                                   double fallbackBpm) noexcept
{
    if (!(sampleRate > 0.0))
        return std::nullopt;

    if (report.has_value())
    {
        auto next = report->position;

        // A report that leaves out the tempo or the meter keeps the ones last reported.
        if (kept.has_value())
        {
            if (!next.bpm.has_value())
                next.bpm = kept->bpm;

            if (!next.numerator.has_value() || !next.denominator.has_value())
            {
                next.numerator = kept->numerator;
                next.denominator = kept->denominator;
            }
        }

        if (!isPosition (next.ppq))
        {
            next.ppq = placeWithoutBeat (*report, next, sampleRate, fallbackBpm);

            if (!isPosition (next.ppq))
                next.ppq = kept.has_value() ? kept->ppq : std::nullopt;
        }

        kept = next;
    }

    if (!kept.has_value())
        return std::nullopt;

    const auto current = *kept;

    if (current.playing && isPosition (current.ppq))
        kept->ppq = *current.ppq + numSamples * tempoOf (current, fallbackBpm) / (60.0 * sampleRate);

    return current;
}
} // namespace corvanile
