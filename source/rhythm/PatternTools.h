#pragma once

#include "parameters/ParameterLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// A band's step pattern as the pattern tools see it, and the tools themselves. Plain values; the
// editor reads a pattern from the parameters, transforms it and writes back what changed.
namespace corvanile
{
struct Pattern
{
    int steps = 16;                         // sounding length, 1..maxSteps
    std::array<float, maxSteps> velocity{}; // 0..1
    std::array<bool, maxSteps> protect{};   // kept out of evolution and conversation

    bool operator== (const Pattern& other) const noexcept
    {
        return steps == other.steps && velocity == other.velocity && protect == other.protect;
    }
    bool operator!= (const Pattern& other) const noexcept { return !(*this == other); }
};

// One step towards the start (left) or the end (right), wrapping within the sounding length;
// protect flags travel with their steps. Steps past the length are left alone.
Pattern rotated (const Pattern&, bool left) noexcept;
Pattern reversed (const Pattern&) noexcept;

// v -> 1 - v on the unprotected sounding steps; protected steps keep their velocity.
Pattern inverted (const Pattern&) noexcept;

// New velocities on the unprotected sounding steps, from the seed and the band alone, so the same
// seed gives the same pattern. As many steps sound as in the current pattern's unprotected steps
// (half of them when none sound); protected steps keep their velocity and flag.
Pattern randomized (const Pattern&, int seed, int band) noexcept;

// Every unprotected sounding step silent; protected steps keep their velocity and flag.
Pattern cleared (const Pattern&) noexcept;

// The copied pattern as it lands on a band: its velocities, flags and step count replace the band's
// (the band takes the copied length), so a paste always reproduces what was copied.
Pattern pasted (const Pattern& copied) noexcept;

// Clipboard text: "SORAVIK PATTERN " + the digit form (one digit 0..9 per step, velocity = digit / 9,
// as the factory bank writes patterns) + " PROTECT " + one 0/1 per step. For example
// "SORAVIK PATTERN 9000900090009000 PROTECT 1000000000000000".
juce::String patternToText (const Pattern&);

// Reads clipboard text back; nullopt for anything that is not a pattern of 1..32 steps, with the
// fixed message in `error`.
std::optional<Pattern> patternFromText (const juce::String& text, juce::String& error);
} // namespace corvanile
