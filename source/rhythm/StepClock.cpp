/*
 * Turns positions in beats into steps and bars, and parameter and host values into one block's
 * timing. resolveBlockClock settles tempo and position first; its clamped tempo is what
 * makeBandTiming needs, since that function divides by it. Step lookup goes through CycleLocator,
 * which takes its reciprocals once.
 */
#include "StepClock.h"

#include "parameters/ParameterLayout.h"
#include "parameters/ParameterRead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvanile
{
namespace
{
using detail::fastFloor;

inline double roundHalfAway (double x) noexcept
{
    // Mirrors the negative side, so 2.5 gives 3 and -2.5 gives -3.
    return x >= 0.0 ? fastFloor (x + 0.5) : -fastFloor (0.5 - x);
}
} // namespace

double snap (double x) noexcept
{
    const double rounded = roundHalfAway (x);
    return std::abs (x - rounded) < 1e-9 ? rounded : x;
}

// Swing within 0..1 keeps the squeezed step at half a step or longer, so its reciprocal stays
// finite. At swing 0.5 a pair splits into 1.25 and 0.75 steps. cycleBeats must not be zero.
CycleLocator::CycleLocator (double cycleBeats, int stepCount, double swing) noexcept
    : inverseCycle (1.0 / cycleBeats)
    , steps (std::clamp (stepCount, 1, maxSteps))
    , swung (swing != 0.0)
    , stretched (1.0 + swing * 0.5)
    , inverseStretched (1.0 / (1.0 + swing * 0.5))
    , inverseSqueezed (1.0 / (1.0 - swing * 0.5))
{
}

StepLocation locateStep (double positionBeats, double cycleBeats, int steps, double phaseCycles,
                         double swing) noexcept
{
    return CycleLocator (cycleBeats, steps, swing).at (positionBeats / cycleBeats + phaseCycles);
}

int barInPhrase (double positionBeats, double beatsPerBar, int phraseLength) noexcept
{
    // The small offset puts a position a rounding error short of a bar line into the bar it was
    // meant to start.
    const double bars = fastFloor ((positionBeats + 1e-9) / beatsPerBar);
    // Flooring keeps negative bars in order: bar -1 in a phrase of 4 gives -1 + 4 = 3.
    const double inPhrase = bars - fastFloor (bars / phraseLength) * phraseLength;
    return std::clamp ((int) inPhrase, 0, phraseLength - 1);
}

BandTiming makeBandTiming (float steps, float numerator, float denominatorIndex, float stepMode, float rate,
                           float phase, double tempo) noexcept
{
    BandTiming timing;
    timing.steps = wholeNumber (steps, 1, maxSteps);

    if (wholeNumber (stepMode, 0, 1) == 1)
    {
        timing.cycleBeats = timing.steps * noteBeats[(size_t) wholeNumber (rate, 0, 5)];
    }
    else
    {
        const int num = wholeNumber (numerator, 1, 16);
        const int den = denominators[(size_t) wholeNumber (denominatorIndex, 0, 2)];
        timing.cycleBeats = num * 4.0 / den;
    }

    timing.phase = std::clamp ((double) finiteOrZero (phase), 0.0, 1.0);
    // Four beats over 16 steps at tempo 120 give 0.25 * 60 / 120 = 0.125 seconds.
    timing.stepSeconds = timing.cycleBeats / timing.steps * 60.0 / tempo;
    return timing;
}

BlockClock resolveBlockClock (double storedPosition, float bpmParameter, const HostPosition* host,
                              double sampleRate) noexcept
{
    BlockClock clock;
    clock.beatPosition = storedPosition;
    double tempo = finiteOrZero (bpmParameter);
    bool usable = false;
    bool playing = true;

    if (host != nullptr)
    {
        if (host->numerator && host->denominator && *host->numerator > 0 && *host->denominator > 0)
            clock.beatsPerBar = *host->numerator * 4.0 / *host->denominator;

        if (host->bpm && std::isfinite (*host->bpm) && *host->bpm > 0.0)
            tempo = *host->bpm;

        // Tempo and meter above are taken even when this test fails; the clock then runs on from
        // the stored position at the host's tempo, and hostSynced stays false.
        if (host->ppq && std::isfinite (*host->ppq) && std::abs (*host->ppq) <= 1e12)
        {
            usable = true;

            // While the host is stopped, the stored position stands and the reported one is
            // ignored.
            if (host->playing)
                clock.beatPosition = *host->ppq;
            else
                playing = false;
        }
    }

    clock.tempo = std::clamp (tempo, 1.0, 999.0);
    clock.hostSynced = usable;
    clock.hostStopped = usable && !playing;
    clock.beatsPerSample = clock.tempo / (60.0 * sampleRate);
    return clock;
}
} // namespace corvanile
