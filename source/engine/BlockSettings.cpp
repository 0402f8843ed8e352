/*
 * Turns the raw block settings into the values the gates work from. A first pass completes what
 * each band can work out alone; a second adds the gate shapes, the relation and turn eligibility,
 * reading the source band's step length and audibility.
 */
#include "engine/BlockSettings.h"

#include "rhythm/Rules.h"

namespace corvanile
{
void deriveBandSettings (BlockSettings& settings, double tempo) noexcept
{
    for (auto& band : settings.bands)
    {
        band.locator = CycleLocator (band.timing.cycleBeats, band.timing.steps, settings.swing);
        band.keepOpen = 1.0f - band.depth;
        band.hasNotes = false;
        band.hasUnprotectedStep = false;

        // Steps past the band's step count are ignored, so notes left there do not make it count
        // as playing.
        for (int j = 0; j < band.timing.steps && j < maxSteps; ++j)
        {
            band.hasNotes = band.hasNotes || band.velocity[(size_t) j] > 0.01f;
            band.hasUnprotectedStep = band.hasUnprotectedStep || !band.locked[(size_t) j];
        }
    }

    settings.anyRelation = false;

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = settings.bands[(size_t) b];
        const auto& source = settings.bands[(size_t) band.source];
        band.shape = GateShape (band.width * band.timing.stepSeconds, band.attackMs, band.releaseMs);
        band.replyShape = GateShape (band.width * source.timing.stepSeconds, band.attackMs, band.releaseMs);
        // 15 / tempo is a quarter of a beat in seconds: at 120 BPM 0.125 s, so the pulse is
        // 0.06875 s wide. The tempo must not be zero.
        band.accentShape = GateShape (0.55 * 15.0 / tempo, band.attackMs, band.releaseMs);
        band.relationActive =
            relationActive (settings.motion, band.relation, b, band.source, source.audible, band.amount);
        settings.anyRelation = settings.anyRelation || band.relationActive;
        band.eligible =
            turnEligible (band.audible, band.hasNotes, band.hasUnprotectedStep, band.joined, band.keepRhythm);
    }
}
} // namespace corvanile
