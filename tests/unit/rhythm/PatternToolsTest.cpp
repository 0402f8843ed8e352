/*
 * Checks the functions that reshape a step pattern and the text form that carries one over the
 * clipboard. Patterns are built from digit strings, passed through a tool, then mostly read back
 * as digits and flags through patternToText, so many expectations depend on that text format too.
 * One table fixes exact results, a second test holds the tools to round trips, and a third holds
 * randomized to its seed, its protected steps and its density. The last test parses good and bad
 * text.
 */
#include "rhythm/PatternTools.h"

#include <gtest/gtest.h>

using namespace corvanile;

namespace
{
// A pattern from digits (velocity = digit / 9) and a protect mask of the same length.
Pattern make (const char* digits, const char* protect = "")
{
    // Digit 9 becomes exactly 1.0 and digit 5 about 0.556. The digit string must not be longer
    // than maxSteps, since its length alone bounds the writes below.
    Pattern p;
    p.steps = (int) std::strlen (digits);
    for (int j = 0; j < p.steps; ++j)
    {
        p.velocity[(size_t) j] = (float) (digits[j] - '0') / 9.0f;
        // The length check lets protect be shorter than digits: the steps it doesn't reach are
        // unprotected, and its end is never read past.
        p.protect[(size_t) j] = j < (int) std::strlen (protect) && protect[j] == '1';
    }
    // Steps past the length hold something, to show the tools leave them alone.
    for (int j = p.steps; j < maxSteps; ++j)
        p.velocity[(size_t) j] = 0.5f;
    return p;
}

juce::String digitsOf (const Pattern& p)
{
    // In "SORAVIK PATTERN 9030050 PROTECT 1000010" this cuts out the word between "PATTERN " and
    // the next space, 9030050.
    return patternToText (p)
        .fromFirstOccurrenceOf ("PATTERN ", false, false)
        .upToFirstOccurrenceOf (" ", false, false);
}
juce::String flagsOf (const Pattern& p)
{
    // The flags are the last word of the text, so whatever follows the final space is taken.
    return patternToText (p).fromLastOccurrenceOf (" ", false, false);
}
} // namespace

TEST (PatternTools, EachToolOnATableOfPatterns)
{
    struct Case
    {
        const char* digits;
        const char* protect;
        const char *left, *leftFlags, *right, *reverse, *reverseFlags, *invert, *clear;
    };
    // Invert and Clear leave protected steps as they are; Rotate and Reverse carry them along.
    for (const auto& c : {
             // With a single protected step there is nowhere to move and nothing to change, so
             // each tool gives the 9 back. In the next row, inverting turns the unprotected 3 into
             // 6 and each 0 into 9, while the protected 9 and 5 stay.
             Case{ "9", "1", "9", "1", "9", "9", "1", "9", "9" },
             Case{ "9030050", "1000010", "0300509", "0000101", "0903005", "0500309", "0100001", "9969959",
                   "9000050" },
             Case{ "9000500090005000", "1000000010000000", "0005000900050009", "0000000100000001",
                   "0900050009000500", "0005000900050009", "0000000100000001", "9999499999994999",
                   "9000000090000000" },
             Case{ "00000000000000000000000000000000", "", "00000000000000000000000000000000",
                   "00000000000000000000000000000000", "00000000000000000000000000000000",
                   "00000000000000000000000000000000", "00000000000000000000000000000000",
                   "99999999999999999999999999999999", "00000000000000000000000000000000" },
         })
    {
        const auto p = make (c.digits, c.protect);
        SCOPED_TRACE (c.digits);
        EXPECT_EQ (digitsOf (rotated (p, true)), c.left);
        EXPECT_EQ (flagsOf (rotated (p, true)), c.leftFlags) << "protect flags travel with their steps";
        EXPECT_EQ (digitsOf (rotated (p, false)), c.right);
        EXPECT_EQ (digitsOf (reversed (p)), c.reverse);
        EXPECT_EQ (flagsOf (reversed (p)), c.reverseFlags);
        EXPECT_EQ (digitsOf (inverted (p)), c.invert);
        EXPECT_EQ (digitsOf (cleared (p)), c.clear);
        EXPECT_EQ (flagsOf (inverted (p)), flagsOf (p));
        EXPECT_EQ (flagsOf (cleared (p)), flagsOf (p)) << "clearing keeps protection";

        // A tool that wrapped at maxSteps instead of p.steps would draw the 0.5 filler into the
        // pattern or push a step out of it, and this catches the second case.
        for (const auto& out : { rotated (p, true), reversed (p), inverted (p), cleared (p) })
            for (int j = p.steps; j < maxSteps; ++j)
                EXPECT_EQ (out.velocity[(size_t) j], 0.5f) << "step " << j << " lies past the length";
    }
}

TEST (PatternTools, IdentitiesHold)
{
    for (const auto* digits : { "9", "9030050", "9000500090005000", "12345678912345678912345678912345" })
    {
        // The one-step pattern uses only the first of these flags. The longer ones protect steps 0
        // and 3, so the flags are uneven and a wrong turn would show in them.
        const auto p = make (digits, "1001");
        auto turned = p;
        for (int i = 0; i < p.steps; ++i)
            turned = rotated (turned, true);
        EXPECT_EQ (turned, p) << "rotating by the step count is the identity: " << digits;
        EXPECT_EQ (reversed (reversed (p)), p) << digits;
        EXPECT_EQ (rotated (rotated (p, true), false), p) << digits;
    }
}

TEST (PatternTools, RandomizeRepeatsForASeedKeepsProtectedStepsAndFollowsDensity)
{
    // Four steps sound, and one of them is protected. That leaves three for the tool to place
    // among the 15 unprotected steps, which is the count expected below.
    const auto p = make ("9000900090009000", "1000000000000000");
    const auto a = randomized (p, 17, 1);
    EXPECT_EQ (a, randomized (p, 17, 1));
    EXPECT_NE (a, randomized (p, 18, 1)) << "another seed, another pattern";
    EXPECT_NE (a, randomized (p, 17, 2)) << "another band, another pattern";

    // Exact comparison works because digit 9 was stored as 9 / 9, and a protected step must come
    // back untouched.
    EXPECT_EQ (a.velocity[0], 1.0f);
    EXPECT_TRUE (a.protect[0]);
    int sounding = 0;
    for (int j = 1; j < 16; ++j)
        sounding += a.velocity[(size_t) j] > 0.0f ? 1 : 0;
    EXPECT_EQ (sounding, 3) << "as many unprotected steps sound as before";

    // With nothing sounding there is no density to follow, so half of the eight steps, four, are
    // filled.
    const auto fromEmpty = randomized (make ("00000000"), 5, 0);
    int soundingFromEmpty = 0;
    for (int j = 0; j < 8; ++j)
        soundingFromEmpty += fromEmpty.velocity[(size_t) j] > 0.0f ? 1 : 0;
    EXPECT_EQ (soundingFromEmpty, 4) << "an empty pattern gets half its steps";

    // With no unprotected step left to draw for, the pattern comes back as it went in.
    const auto allProtected = make ("9090", "1111");
    EXPECT_EQ (randomized (allProtected, 3, 0), allProtected);
}

TEST (PatternTools, ClipboardTextRoundTripsAndRefusesOtherText)
{
    const auto p = make ("9030050", "1000010");
    EXPECT_EQ (patternToText (p), "SORAVIK PATTERN 9030050 PROTECT 1000010");

    juce::String error;
    // Spaces before the text and a line break after it are accepted, as copied text often carries
    // them.
    const auto back = patternFromText ("  " + patternToText (p) + "\n", error);
    // This has to stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->steps, 7);
    // Comparing the texts covers the digits and flags within the length, not the 0.5 filler that
    // make puts after it.
    EXPECT_EQ (patternToText (*back), patternToText (p));
    EXPECT_TRUE (error.isEmpty());

    // In order: nothing, other text, empty fields, a letter among the digits, fewer flags than
    // steps, a flag that is neither 0 nor 1, and a text in the right form that is only too long.
    for (const auto* bad :
         { "", "hello", "SORAVIK PATTERN  PROTECT ", "SORAVIK PATTERN 90a0 PROTECT 0000",
           "SORAVIK PATTERN 9000 PROTECT 000", "SORAVIK PATTERN 9000 PROTECT 0020",
           "SORAVIK PATTERN 900000000000000000000000000000000 PROTECT 000000000000000000000000000000000" })
    {
        EXPECT_FALSE (patternFromText (bad, error).has_value()) << bad;
        EXPECT_EQ (error, "The clipboard holds no SORAVIK pattern. Nothing was pasted.");
    }

    const auto landed = pasted (*back);
    EXPECT_EQ (landed.steps, 7) << "a paste brings its step count";
}
