/*
 * Evaluates the gates at one chosen position without running an audio block. A test first takes a
 * settings snapshot from the session, then passes it on to get one channel's gate values. Both
 * steps build their own clock with only the tempo set, so give both the same tempo.
 */
#pragma once

#include "PluginProcessor.h"
#include "session/BlockReading.h"

// Reaches the processor's per-block settings and per-sample gate evaluation, so the wiring between
// parameters, relations and gates can be checked without listening to audio.
struct CorvanileProcessorTestAccess
{
    // Stands in for the host detection done at construction.
    static void setHostCompensatesLatency (CorvanileProcessor& processor, bool compensates)
    {
        processor.hostCompensatesLatency = compensates;
    }

    static corvanile::BlockSettings settings (const CorvanileProcessor& processor, double tempo = 120.0)
    {
        corvanile::BlockClock clock;
        clock.tempo = tempo;
        return corvanile::readBlockSettings (processor.session(), clock);
    }

    // Works from the settings passed in, not from the session, so a parameter changed later shows
    // only after a new snapshot.
    static corvanile::GateValues gates (CorvanileProcessor& processor,
                                        const corvanile::BlockSettings& settings, double gatePosition,
                                        int channel = 0, double tempo = 120.0)
    {
        corvanile::BlockClock clock;
        clock.tempo = tempo;
        std::array<corvanile::StepLocation, corvanile::numBands> own{};

        for (int b = 0; b < corvanile::numBands; ++b)
        {
            const auto& band = settings.bands[(size_t) b];
            // Each band has its own cycle length, step count and channel phase, so one position
            // can fall on different steps in different bands.
            own[(size_t) b] =
                corvanile::locateStep (gatePosition, band.timing.cycleBeats, band.timing.steps,
                                       corvanile::channelPhase (settings, b, channel), settings.swing);
        }

        const int bar =
            corvanile::barInPhrase (gatePosition, clock.beatsPerBar, settings.evolution.phraseLength);
        corvanile::GateValues values;
        // Built anew for each call, so no evolved velocities carry over from an earlier position.
        corvanile::EvolvedVelocities evolved (settings);
        corvanile::computeGates (settings, clock, gatePosition, bar, channel, own, evolved, values);
        return values;
    }
};
