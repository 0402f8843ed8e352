#include "TestSignals.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace corvanile::signals
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// A minor triad around middle C: A3, C4, E4 (Hz).
constexpr std::array<double, 3> chordNotesHz{ 220.0, 261.6255653005986, 329.6275569128699 };
constexpr int chordHarmonics = 6;
constexpr double chordFadeInSeconds = 0.01;

// Sum of 1 / k² for k = 1 .. chordHarmonics: the chord's worst-case peak per unit note amplitude.
constexpr double chordHarmonicWeight()
{
    double sum = 0.0;

    for (int k = 1; k <= chordHarmonics; ++k)
        sum += 1.0 / (k * k);

    return sum;
}
} // namespace

// A 64-bit mix of the sample index and channel.
float noiseSample (juce::int64 index, int channel)
{
    auto x = (juce::uint64) index * 2u + (juce::uint64) channel + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    const auto unit = (double) (x >> 11) * (1.0 / 9007199254740992.0); // [0, 1)
    return (float) ((unit * 2.0 - 1.0) * amplitude);
}

float chordSample (double seconds, int channel, double sampleRate)
{
    // Soft harmonics (1 / k²), each channel with its own harmonic phases so the sides are not identical;
    // partials above 0.45 of the sample rate are left out.
    const auto noteAmplitude = amplitude / (chordNotesHz.size() * chordHarmonicWeight());
    double sum = 0.0;

    for (size_t note = 0; note < chordNotesHz.size(); ++note)
    {
        for (int k = 1; k <= chordHarmonics; ++k)
        {
            const auto frequency = chordNotesHz[note] * k;

            if (frequency >= 0.45 * sampleRate)
                break;

            const auto phase = 0.37 * (double) (k - 1) * (double) (channel + 1) + 1.1 * (double) note;
            const auto cycles = std::fmod (frequency * seconds, 1.0);
            sum += noteAmplitude / (k * k) * std::sin (twoPi * cycles + phase);
        }
    }

    if (seconds < chordFadeInSeconds)
        sum *= 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * seconds / chordFadeInSeconds);

    return (float) sum;
}
} // namespace corvanile::signals
