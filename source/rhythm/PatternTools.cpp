/*
 * Transforms step patterns by value and converts them to and from clipboard text. The transforms
 * copy the incoming pattern, rewrite steps within its sounding length and return the copy, so
 * steps past that length pass through unchanged. Inverting, randomizing and clearing also skip
 * protected steps. Writing text and reading it back use the same two marker strings, so a change
 * to either marker breaks exchange with text copied earlier.
 */
#include "PatternTools.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
namespace
{
int soundingLength (const Pattern& p) noexcept
{
    // Keeps a step count outside 1..maxSteps from overrunning the arrays or reaching the modulo in
    // rotated as zero.
    return std::clamp (p.steps, 1, maxSteps);
}

// SplitMix64: a small, well-mixed hash; the same inputs give the same stream on every platform.
std::uint64_t mix (std::uint64_t x) noexcept
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

double unitFrom (std::uint64_t bits) noexcept
{
    // Dropping 11 bits leaves 53, as many as a double holds exactly; scaled by 2^-53 the result
    // lies in 0..1 and stays below 1.
    return (double) (bits >> 11) * (1.0 / 9007199254740992.0);
}

const juce::String textPrefix = "SORAVIK PATTERN ";
const juce::String protectWord = " PROTECT ";
} // namespace

Pattern rotated (const Pattern& p, bool left) noexcept
{
    Pattern out = p;
    const int n = soundingLength (p);
    for (int j = 0; j < n; ++j)
    {
        // Names the step that moves into j. With n = 4, going left, step 3 takes step 0; going
        // right, step 0 takes step 3, where adding n - 1 instead of subtracting 1 keeps the index
        // from turning negative.
        const int from = left ? (j + 1) % n : (j + n - 1) % n;
        out.velocity[(size_t) j] = p.velocity[(size_t) from];
        out.protect[(size_t) j] = p.protect[(size_t) from];
    }
    return out;
}

Pattern reversed (const Pattern& p) noexcept
{
    Pattern out = p;
    const int n = soundingLength (p);
    for (int j = 0; j < n; ++j)
    {
        out.velocity[(size_t) j] = p.velocity[(size_t) (n - 1 - j)];
        out.protect[(size_t) j] = p.protect[(size_t) (n - 1 - j)];
    }
    return out;
}

Pattern inverted (const Pattern& p) noexcept
{
    Pattern out = p;
    for (int j = 0; j < soundingLength (p); ++j)
        if (!p.protect[(size_t) j])
            out.velocity[(size_t) j] = 1.0f - std::clamp (p.velocity[(size_t) j], 0.0f, 1.0f);
    return out;
}

Pattern randomized (const Pattern& p, int seed, int band) noexcept
{
    Pattern out = p;
    const int n = soundingLength (p);

    std::array<int, maxSteps> open{};
    int openCount = 0, sounding = 0;
    for (int j = 0; j < n; ++j)
        if (!p.protect[(size_t) j])
        {
            open[(size_t) openCount++] = j;
            sounding += p.velocity[(size_t) j] > 0.0f ? 1 : 0;
        }
    if (openCount == 0)
        return out;
    // Rounds half up, so 5 open steps give 3 sounding ones and a single open step still sounds.
    if (sounding == 0)
        sounding = (openCount + 1) / 2;

    // The band fills the low bits and the seed starts above them, so two bands with the same seed
    // start from different states.
    std::uint64_t state = mix (((std::uint64_t) (std::uint32_t) seed << 8) ^ (std::uint64_t) (band + 1));
    const auto next = [&state] { return state = mix (state); };

    // A seeded shuffle of the open steps; the first `sounding` of them sound.
    for (int i = openCount - 1; i > 0; --i)
        std::swap (open[(size_t) i], open[(size_t) (next() % (std::uint64_t) (i + 1))]);

    // Velocities are drawn from the same stream after the shuffle, so changing the order or number
    // of draws changes what existing seeds produce.
    for (int i = 0; i < openCount; ++i)
    {
        const auto step = (size_t) open[(size_t) i];
        // Velocities on the factory grid of ninths, from 3/9 up, so every sounding step is heard.
        out.velocity[step] = i < sounding ? (float) (3 + (int) (unitFrom (next()) * 7.0)) / 9.0f : 0.0f;
    }
    return out;
}

Pattern cleared (const Pattern& p) noexcept
{
    Pattern out = p;
    for (int j = 0; j < soundingLength (p); ++j)
        if (!p.protect[(size_t) j])
            out.velocity[(size_t) j] = 0.0f;
    return out;
}

Pattern pasted (const Pattern& copied) noexcept
{
    Pattern out = copied;
    out.steps = soundingLength (copied);
    return out;
}

juce::String patternToText (const Pattern& p)
{
    juce::String digits, flags;
    for (int j = 0; j < soundingLength (p); ++j)
    {
        // Text holds ninths, so other velocities are rounded: 0.5 becomes 4.5, is written as 5 and
        // reads back as 5/9.
        const int digit =
            juce::jlimit (0, 9, (int) std::lround (std::clamp (p.velocity[(size_t) j], 0.0f, 1.0f) * 9.0f));
        digits << juce::String::charToString ((juce::juce_wchar) ('0' + digit));
        flags << (p.protect[(size_t) j] ? "1" : "0");
    }
    return textPrefix + digits + protectWord + flags;
}

std::optional<Pattern> patternFromText (const juce::String& text, juce::String& error)
{
    const auto trimmed = text.trim();
    const auto fail = [&error]
    {
        error = "The clipboard holds no SORAVIK pattern. Nothing was pasted.";
        return std::optional<Pattern>{};
    };

    if (!trimmed.startsWith (textPrefix) || !trimmed.contains (protectWord))
        return fail();

    const auto digits = trimmed.fromFirstOccurrenceOf (textPrefix, false, false)
                            .upToFirstOccurrenceOf (protectWord, false, false);
    const auto flags = trimmed.fromFirstOccurrenceOf (protectWord, false, false);
    // Equal lengths give each step its flag and reject trailing text; the character checks let the
    // loop below turn digits into numbers by subtraction.
    if (digits.isEmpty() || digits.length() > maxSteps || flags.length() != digits.length() ||
        !digits.containsOnly ("0123456789") || !flags.containsOnly ("01"))
        return fail();

    Pattern p;
    p.steps = digits.length();
    for (int j = 0; j < p.steps; ++j)
    {
        p.velocity[(size_t) j] = (float) (digits[j] - '0') / 9.0f;
        p.protect[(size_t) j] = flags[j] == '1';
    }
    error.clear();
    return p;
}
} // namespace corvanile
