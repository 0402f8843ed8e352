#pragma once

#include <optional>

namespace corvanile
{
// Rounds x to the nearest whole number when it lies within 1e-9 of it, so positions that land on a
// step boundary are not a rounding error short of it.
double snap (double x) noexcept;

struct StepLocation
{
    int index = 0;          // 0 .. steps - 1
    double fraction = 0.0;  // part of the step elapsed, 0 .. 1
};

// Step of a band at a position in quarter-note beats. phaseCycles is the band's phase plus, for the
// right channel, its stereo offset in cycles. Swing 0..1 stretches the even step of each pair.
StepLocation locateStep (double positionBeats, double cycleBeats, int steps, double phaseCycles,
                         double swing) noexcept;

// Bar within a phrase of phraseLength bars, 0 .. phraseLength - 1, also for negative positions.
int barInPhrase (double positionBeats, double beatsPerBar, int phraseLength) noexcept;

// A band's timing for one block, from its raw parameter values.
struct BandTiming
{
    int steps = 1;
    double cycleBeats = 4.0;
    double phase = 0.0;
    double stepSeconds = 0.0;   // unswung step duration

    double stepBeats() const noexcept { return cycleBeats / steps; }
};

BandTiming makeBandTiming (float steps, float numerator, float denominatorIndex, float stepMode, float rate,
                           float phase, double tempo) noexcept;

// What the host's play head reported for a block; absent fields are empty.
struct HostPosition
{
    std::optional<double> bpm;
    std::optional<int> numerator, denominator;
    std::optional<double> ppq;
    bool playing = false;
};

struct BlockClock
{
    double tempo = 120.0;         // beats per minute, 1 .. 999
    double beatsPerBar = 4.0;     // quarter-note beats per bar
    double beatPosition = 0.0;    // position of the block's first sample, beats
    double beatsPerSample = 0.0;
    bool hostSynced = false;      // host sync on and the host position usable
    bool hostStopped = false;     // synced, transport stopped
};

// Tempo and position for one block. storedPosition is where the clock left off (already 0 after a
// restart); host is present only with sync on and a position from the play head.
BlockClock resolveBlockClock (double storedPosition, float bpmParameter, const HostPosition* host,
                              double sampleRate) noexcept;
} // namespace corvanile
