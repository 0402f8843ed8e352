#pragma once

#include <juce_core/juce_core.h>

// The built-in listening signals: a sustained chord and white noise, the input a musician holds
// under the rhythm. The renderer feeds them to its reference renders and the stand-alone app plays
// them when no live input is routed. Pure functions of the sample index, real time safe.
namespace corvanile::signals
{
// Peak level of every built-in signal: 0.5, -6 dBFS.
inline constexpr double amplitude = 0.5;

// A minor triad around middle C (A3, C4, E4) with soft harmonics, each channel with its own harmonic
// phases; fades in over its first 10 ms. `seconds` is the time since the start.
float chordSample (double seconds, int channel, double sampleRate);

// Stateless white noise: any sample can be generated on its own and the two channels are independent.
float noiseSample (juce::int64 index, int channel);
} // namespace corvanile::signals
