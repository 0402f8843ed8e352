/*
 * Pins down the arithmetic of converse, which turns options, a musical time and four band voices
 * into four output levels, and of two small helpers. The section tests raise one amount and leave
 * the others at their defaults, which count as inaudible, so each expected number comes from that
 * section alone. Tables hold the inputs and the results worked by hand; a loop builds voices with
 * takingPart or fourAt, overwrites the fields under test and compares. Later tests switch on
 * several sections together to check which voices stay untouched and that the rest end between 0
 * and 1.
 */
#include <conversation/Conversation.h>

#include <gtest/gtest.h>

#include <limits>

using corvanile::ConversationOptions;
using corvanile::ConversationTime;
using corvanile::ConversationVoice;
using corvanile::converse;

namespace
{
using Voices = std::array<ConversationVoice, 4>;
using Values = std::array<float, 4>;

// The joined flag is what lets converse change the voice. Envelope and velocity of 1 drop out of
// products, so a test that depends on them overwrites them afterwards. Fields not set here, such
// as keepRhythm and borrowedVelocity, keep their defaults.
ConversationVoice takingPart (float level, float priority = 0.5f)
{
    ConversationVoice voice;
    voice.level = level;
    voice.envelope = 1.0f;
    voice.velocity = 1.0f;
    voice.priority = priority;
    voice.joined = true;
    return voice;
}

Voices fourAt (float level)
{
    return { takingPart (level), takingPart (level), takingPart (level), takingPart (level) };
}

// An index of -1 stands for no speaker. Equal indices mean the turn has not passed between two
// bands, which switches relay off.
ConversationTime speakers (int speaker, int previous)
{
    ConversationTime time;
    time.speaker = speaker;
    time.previousSpeaker = previous;
    return time;
}

// EXPECT_NEAR lets the loop go on, so one failure reports each band that is off. The tolerance
// leaves room for float rounding and for expected values typed with six digits.
void expectValues (const Values& actual, const Values& expected)
{
    for (size_t b = 0; b < 4; ++b)
        EXPECT_NEAR (actual[b], expected[b], 1.0e-5f) << "band " << b;
}
} // namespace

// At amount 1 a band that is not speaking drops to 0.28 of its level, so 0.5 becomes 0.14. The
// speaker's level is replaced by borrowed velocity times envelope, 0.6 × 0.5 = 0.3.
TEST (ConversationConverse, RelayDucksTheOthersAndGivesTheSpeakerTheBorrowedMotif)
{
    ConversationOptions options;
    options.relayStyle = 0;

    Voices voices{ takingPart (1.0f), takingPart (0.9f), takingPart (0.5f), takingPart (1.0f) };
    voices[1].borrowedVelocity = 0.6f;
    voices[1].envelope = 0.5f;
    voices[1].delayedEnvelope = 0.1f; // Echo plays on the speaker's own envelope

    options.relayAmount = 1.0f;
    expectValues (converse (options, speakers (1, 0), voices), { 0.28f, 0.3f, 0.14f, 0.28f });

    // Half the amount lands midway between the untouched and the full result. The others scale by
    // 1 - 0.5 × 0.72 = 0.64, and the speaker goes halfway from 0.9 to 0.3, which is 0.6.
    options.relayAmount = 0.5f;
    expectValues (converse (options, speakers (1, 0), voices), { 0.64f, 0.6f, 0.32f, 0.64f });

    // No relay without two different speakers (one eligible band, or none at all).
    options.relayAmount = 1.0f;
    expectValues (converse (options, speakers (2, 2), voices), { 1.0f, 0.9f, 0.5f, 1.0f });
    expectValues (converse (options, speakers (-1, -1), voices), { 1.0f, 0.9f, 0.5f, 1.0f });
}

// Style 1 turns the borrowed velocity around, so a weak step gives a strong answer: 0.25 becomes
// 0.35 + 0.65 × 0.75 = 0.8375, which 0.91 from the own velocity and 0.5 from the delayed envelope
// bring down to 0.381. In the second half of the turn, style 2 scales the own motif by the larger
// of a fixed softening and 1 minus the borrowed velocity.
TEST (ConversationConverse, RelayStylesShapeTheSpeakersMotif)
{
    struct Case
    {
        int style;
        // Matters to style 2, whose rows at 0.85 and 0.9 lie on either side of the last change at
        // seven eighths of the turn.
        float turnPosition;
        float borrowed;
        float expected;
    };

    // Speaker: own velocity 0.8, envelope 0.6, half-step-earlier envelope 0.5, amount 1.
    const Case cases[]{
        { 0, 0.3f, 0.25f, 0.25f * 0.6f },
        { 1, 0.3f, 0.25f, (0.35f + 0.65f * 0.75f) * (0.55f + 0.45f * 0.8f) * 0.5f }, // Contrast: 0.3810625
        { 1, 0.3f, 1.0f, 0.35f * 0.91f * 0.5f },
        { 2, 0.25f, 0.9f, 0.8f * 0.6f },        // Complete: its own motif in the first half
        { 2, 0.6f, 0.9f, 0.8f * 0.65f * 0.6f }, // then a softer own motif...
        { 2, 0.85f, 0.9f, 0.8f * 0.65f * 0.6f },
        { 2, 0.9f, 0.9f, 0.8f * 0.35f * 0.6f }, // ...softer still in the last eighth
        { 2, 0.9f, 0.1f, 0.8f * 0.9f * 0.6f },  // or the gaps of the borrowed motif where they are stronger
        { 2, 0.6f, 0.0f, 0.8f * 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << c.style << " turn " << c.turnPosition);
        ConversationOptions options;
        options.relayAmount = 1.0f;
        options.relayStyle = c.style;

        auto voices = fourAt (1.0f);
        // Velocity, envelope and delayed envelope all differ, so a style that reads the wrong one
        // produces a different number.
        voices[2].velocity = 0.8f;
        voices[2].envelope = 0.6f;
        voices[2].delayedEnvelope = 0.5f;
        voices[2].borrowedVelocity = c.borrowed;

        auto time = speakers (2, 1);
        time.turnPosition = c.turnPosition;
        EXPECT_NEAR (converse (options, time, voices)[2], c.expected, 1.0e-5f);
    }
}

TEST (ConversationConverse, PhraseFormsScaleTheBarsAndFillTheEnd)
{
    struct Case
    {
        int form;
        int bars;
        int phraseBar;
        float phrasePosition;
        float barPosition;
        // Blends each scale with 1. Where two scales apply, each is blended first and then they
        // multiply, so the rest of form 1 at amount 0.5 gives 0.775 × 0.5 = 0.3875.
        float amount;
        float level;
        float expected;
    };

    // The voice's envelope is 0.8 and its priority 0.6, so the Build + Fill floor is 0.45 × 0.8 × amount.
    const Case cases[]{
        { 0, 4, 0, 0.125f, 0.5f, 1.0f, 1.0f, 0.45f },
        { 0, 4, 1, 0.375f, 0.5f, 1.0f, 1.0f, 0.633333f },
        { 0, 4, 2, 0.625f, 0.5f, 1.0f, 1.0f, 0.816667f },
        { 0, 4, 3, 0.875f, 0.5f, 1.0f, 1.0f, 1.0f },
        { 0, 4, 3, 0.95f, 0.8f, 1.0f, 0.1f, 0.36f },     // the fill lifts a quiet band
        { 0, 4, 3, 0.95f, 0.8f, 1.0f, 0.5f, 0.5f },      // but only up to its floor
        { 0, 4, 3, 0.935f, 0.74f, 1.0f, 0.1f, 0.1f },    // not before three quarters of the last bar
        { 0, 4, 2, 0.7f, 0.8f, 1.0f, 0.1f, 0.0816667f }, // nor in an earlier bar
        { 0, 4, 3, 0.95f, 0.8f, 0.5f, 0.1f, 0.18f },
        { 0, 4, 1, 0.375f, 0.5f, 0.5f, 1.0f, 1.0f - 0.5f * (1.0f - 0.633333f) },
        { 0, 2, 0, 0.25f, 0.5f, 1.0f, 1.0f, 0.45f },
        { 0, 2, 1, 0.75f, 0.5f, 1.0f, 1.0f, 1.0f },
        { 0, 8, 1, 0.19f, 0.5f, 1.0f, 1.0f, 0.45f + 0.55f / 7.0f },
        { 1, 4, 1, 0.25f, 0.5f, 1.0f, 1.0f, 1.0f },
        { 1, 4, 2, 0.6f, 0.5f, 1.0f, 1.0f, 0.55f },
        { 1, 4, 2, 0.6f, 0.5f, 0.5f, 1.0f, 0.775f },
        { 1, 4, 3, 0.95f, 0.8f, 1.0f, 1.0f, 0.0f }, // Call + Rest rests in the last sixteenth
        { 1, 4, 3, 0.95f, 0.8f, 0.5f, 1.0f, 0.3875f },
        { 2, 4, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.4f },
        { 2, 4, 2, 0.5f, 0.0f, 1.0f, 1.0f, 0.7f },
        { 2, 4, 3, 0.99f, 0.96f, 1.0f, 1.0f, 0.994f },
        { 2, 4, 0, 0.0f, 0.0f, 0.5f, 1.0f, 0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "form " << c.form << " of " << c.bars << " bars, bar "
                                         << c.phraseBar << " at " << c.barPosition << " amount " << c.amount);
        ConversationOptions options;
        options.phraseAmount = c.amount;
        options.phraseForm = c.form;
        options.phraseBars = c.bars;

        ConversationTime time;
        time.phraseBar = c.phraseBar;
        time.phrasePosition = c.phrasePosition;
        time.barPosition = c.barPosition;

        auto voices = fourAt (c.level);
        // The fill floor depends on both of these fields, so changing either one invalidates the
        // floors in the table, 0.36 at amount 1 and 0.18 at amount 0.5.
        voices[0].envelope = 0.8f;
        voices[0].priority = 0.6f;
        EXPECT_NEAR (converse (options, time, voices)[0], c.expected, 1.0e-5f);
    }
}

// The factor is 1 - amount × (1 - weight). At half amount a weight of 0.25 gives 0.625, which
// takes 0.8 down to 0.5, while a weight of 1 leaves its band alone at either amount.
TEST (ConversationConverse, HandoffScalesEachBandByItsWeight)
{
    ConversationOptions options;
    auto time = speakers (1, 0);
    time.handoffWeight = { 1.0f, 0.70710678f, 0.0f, 0.25f };

    options.handoffAmount = 1.0f;
    expectValues (converse (options, time, fourAt (0.8f)), { 0.8f, 0.8f * 0.70710678f, 0.0f, 0.2f });

    options.handoffAmount = 0.5f;
    expectValues (converse (options, time, fourAt (0.8f)), { 0.8f, 0.8f * 0.853553f, 0.4f, 0.5f });

    // Handoff never adds gain and does nothing without a speaker.
    expectValues (converse (options, speakers (-1, -1), fourAt (0.8f)), { 0.8f, 0.8f, 0.8f, 0.8f });
}

// Mode 0 scales by 0.8 on a later beat and 0.45 between beats, and near the bar start it lifts a
// band to at least 0.85 times its accent envelope, here 0.85 × 0.8 = 0.68. Mode 1 fades over the
// last sixteenth of the phrase by (1 - position) × 16, so 0.96875 gives 0.5. Mode 2 multiplies the
// two: 0.45 × 0.5 = 0.225.
TEST (ConversationConverse, EnsembleAccentsTheBarAndBreathesAtThePhraseEnd)
{
    struct Case
    {
        int mode;
        float barPosition;
        float phrasePosition;
        float amount;
        float level;
        float accent;
        float expected;
    };

    const Case cases[]{
        { 0, 0.03f, 0.5f, 1.0f, 0.1f, 0.8f, 0.68f }, // the shared accent lifts a quiet band
        { 0, 0.03f, 0.5f, 1.0f, 0.9f, 0.8f, 0.9f },
        { 0, 0.26f, 0.5f, 1.0f, 1.0f, 0.0f, 0.8f }, // first sixteenth of a later beat
        { 0, 0.4f, 0.5f, 1.0f, 1.0f, 0.0f, 0.45f }, // between the beats
        { 0, 0.4f, 0.5f, 0.5f, 1.0f, 0.0f, 0.725f },
        { 0, 0.875f, 0.97f, 1.0f, 1.0f, 0.0f, 0.45f }, // no breath in Unison accents
        { 1, 0.4f, 0.5f, 1.0f, 1.0f, 0.8f, 1.0f },     // no accents in Shared breath
        { 1, 0.75f, 0.9375f, 1.0f, 1.0f, 0.0f, 1.0f },
        { 1, 0.875f, 0.96875f, 1.0f, 1.0f, 0.0f, 0.5f },
        { 1, 0.875f, 0.96875f, 0.5f, 1.0f, 0.0f, 0.75f },
        { 1, 0.999f, 0.99975f, 1.0f, 1.0f, 0.0f, 0.004f },
        { 2, 0.875f, 0.96875f, 1.0f, 1.0f, 0.0f, 0.225f },
        { 2, 0.03f, 0.5f, 1.0f, 0.0f, 1.0f, 0.85f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "mode " << c.mode << " bar " << c.barPosition << " phrase " << c.phrasePosition);
        ConversationOptions options;
        options.ensembleAmount = c.amount;
        options.ensembleMode = c.mode;

        ConversationTime time;
        time.barPosition = c.barPosition;
        time.phrasePosition = c.phrasePosition;

        auto voices = fourAt (c.level);
        voices[3].accentEnvelope = c.accent;
        EXPECT_NEAR (converse (options, time, voices)[3], c.expected, 1.0e-5f);
    }
}

TEST (ConversationConverse, SharedBreathFadesEveryTakingPartBandToSilence)
{
    ConversationOptions options;
    options.ensembleAmount = 1.0f;
    options.ensembleMode = 1;

    auto voices = fourAt (1.0f);
    // Band 2 has to hold exactly 1 through the whole fade, which shows that the breath is applied
    // band by band.
    voices[2].joined = false;

    float previous = 1.0f;

    // Seventeen positions run from 0.9375 to 1 inclusive; i = 8 gives 0.96875 and a level of 0.5.
    // The steps are exact in binary, so the last position is exactly 1 and the final check can ask
    // for exactly 0.
    for (int i = 0; i <= 16; ++i)
    {
        ConversationTime time;
        time.phrasePosition = 0.9375f + 0.0625f * (float) i / 16.0f;
        const auto values = converse (options, time, voices);

        EXPECT_LE (values[0], previous);
        EXPECT_NEAR (values[0], 1.0f - (float) i / 16.0f, 1.0e-4f);
        EXPECT_EQ (values[0], values[1]);
        EXPECT_EQ (values[0], values[3]);
        EXPECT_EQ (values[2], 1.0f);
        previous = values[0];
    }

    EXPECT_EQ (previous, 0.0f);
}

// Bands are served in order of score, and each takes as much of its level as the remaining budget
// allows. With a budget of 1 and levels of 0.6, band 0 takes 0.6, band 1 gets the 0.4 that is left
// and the others get nothing. The amount then blends between the old level and this share.
TEST (ConversationConverse, PocketHandsTheBudgetOutByPriority)
{
    struct Case
    {
        const char* name;
        int budget;
        float amount;
        // With -1 no band has the turn. Naming band 2 is enough to put it ahead of band 1, which
        // otherwise wins their tie.
        int speaker;
        Values levels;
        Values priorities;
        // With -1 no band keeps its rhythm. Such a band is paid for before the ranking, so band 3
        // holds its 1 despite the lowest priority, and only band 0 fits into what remains of a
        // budget of 2.
        int keepRhythmBand;
        Values expected;
    };

    constexpr Values full{ 1.0f, 1.0f, 1.0f, 1.0f };
    constexpr Values ranked{ 0.9f, 0.5f, 0.5f, 0.1f };
    // Equal priorities leave the level to decide: the band at 0.9 is served first and leaves 0.1
    // of the budget for the band at 0.3.
    constexpr Values even{ 0.5f, 0.5f, 0.5f, 0.5f };

    const Case cases[]{
        // Bands 1 and 2 tie on score; the lower index wins.
        { "two voices", 2, 1.0f, -1, full, ranked, -1, { 1.0f, 1.0f, 0.0f, 0.0f } },
        { "half amount", 2, 0.5f, -1, full, ranked, -1, { 1.0f, 1.0f, 0.5f, 0.5f } },
        { "kept rhythm spends budget", 2, 1.0f, -1, full, ranked, 3, { 1.0f, 0.0f, 0.0f, 1.0f } },
        { "speaker bonus", 2, 1.0f, 2, full, ranked, -1, { 1.0f, 0.0f, 1.0f, 0.0f } },
        { "partial share", 1, 1.0f, -1, { 0.6f, 0.6f, 0.6f, 0.6f }, ranked, -1, { 0.6f, 0.4f, 0.0f, 0.0f } },
        { "enough room", 4, 1.0f, -1, full, ranked, -1, full },
        { "louder first on equal priority",
          1,
          1.0f,
          -1,
          { 0.2f, 0.3f, 0.9f, 0.0f },
          even,
          -1,
          { 0.0f, 0.1f, 0.9f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ConversationOptions options;
        options.pocketAmount = c.amount;
        options.pocketVoices = c.budget;

        Voices voices;

        for (size_t b = 0; b < 4; ++b)
            voices[b] = takingPart (c.levels[b], c.priorities[b]);

        if (c.keepRhythmBand >= 0)
            voices[(size_t) c.keepRhythmBand].keepRhythm = true;

        expectValues (converse (options, speakers (c.speaker, c.speaker), voices), c.expected);
    }
}

// Two exempt bands at level 1 already add up to 2 against a budget of 1. Neither is cut, and the
// overdrawn remainder has to count as nothing for the other two, not as a negative share.
TEST (ConversationConverse, PocketBudgetCanBeExceededOnlyByBandsThatKeepTheirRhythm)
{
    ConversationOptions options;
    options.pocketAmount = 1.0f;
    options.pocketVoices = 1;

    auto voices = fourAt (1.0f);
    voices[0].keepRhythm = true;
    voices[1].stepProtected = true;

    expectValues (converse (options, {}, voices), { 1.0f, 1.0f, 0.0f, 0.0f });
}

// The comparison is exact, and 1.3 has to come back as 1.3, so even the limit to 0..1 must not
// touch these voices.
TEST (ConversationConverse, VoicesThatDoNotTakePartComeBackUnchanged)
{
    ConversationOptions options;
    options.relayAmount = options.pocketAmount = options.phraseAmount = 1.0f;
    options.handoffAmount = options.ensembleAmount = 1.0f;
    options.pocketVoices = 2;
    options.phraseForm = 0;
    options.ensembleMode = 2;

    // In the fill and on an accent: every section would move a taking-part band.
    ConversationTime time = speakers (0, 3);
    // The positions agree with each other: 0.8 into bar 3 is (3 + 0.8) / 4 = 0.95 of a four-bar
    // phrase. phraseBars keeps its default here, so whether bar 3 is the last one depends on that
    // default.
    time.phraseBar = 3;
    time.barPosition = 0.8f;
    time.phrasePosition = 0.95f;
    time.handoffWeight = { 0.0f, 0.0f, 0.0f, 0.0f };

    struct Case
    {
        const char* name;
        bool joined;
        bool keepRhythm;
        bool stepProtected;
    };

    const Case cases[]{ { "not joined", false, false, false },
                        { "keeps rhythm", true, true, false },
                        { "protected step", true, false, true } };

    for (const auto& c : cases)
    {
        for (float level : { 0.0f, 0.37f, 1.3f })
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << level);
            // The bands start silent, so a positive result for band 0 can only come from a section
            // that adds level.
            auto voices = fourAt (0.0f);
            voices[0].accentEnvelope = 1.0f;
            voices[1].level = level;
            voices[1].accentEnvelope = 1.0f;
            voices[1].borrowedVelocity = 1.0f;
            voices[1].joined = c.joined;
            voices[1].keepRhythm = c.keepRhythm;
            voices[1].stepProtected = c.stepProtected;

            const auto values = converse (options, time, voices);
            EXPECT_EQ (values[1], level);
            EXPECT_GT (values[0], 0.0f); // the same time lifts the taking-part speaker
        }
    }
}

// An accent of 1.5 at the bar start asks for 0.85 × 1.5 = 1.275, which has to come back as 1. NaN
// has to come back as 0; comparisons with NaN are false, so an ordinary clamp would let it
// through.
TEST (ConversationConverse, ResultsOfTakingPartBandsStayInsideZeroToOne)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float level;
        float accent;
        float expected;
    };

    const Case cases[]{
        { 1.7f, 0.0f, 1.0f },
        { -0.3f, 0.0f, 0.0f },
        { nan, 0.0f, 0.0f },
        { 0.0f, 1.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.level << " accent " << c.accent);
        ConversationOptions options;
        options.ensembleAmount = 1.0f;
        options.ensembleMode = 0;
        options.handoffAmount = 1.0f;

        ConversationTime time = speakers (0, 0);
        time.barPosition = 0.01f;
        // Weights of 1 make handoff neutral, which leaves the accent and the limiting to decide
        // the result.
        time.handoffWeight = { 1.0f, 1.0f, 1.0f, 1.0f };

        auto voices = fourAt (c.level);
        voices[0].accentEnvelope = c.accent;
        EXPECT_EQ (converse (options, time, voices)[0], c.expected);
    }

    // Amounts beyond 1 cannot push a value out of range either.
    ConversationOptions options;
    // Taken literally, a relay amount of 4 would scale the listening bands by 1 - 4 × 0.72 =
    // -1.88.
    options.relayAmount = 4.0f;
    options.pocketAmount = 3.0f;
    options.pocketVoices = 1;

    for (float value : converse (options, speakers (1, 0), fourAt (1.0f)))
    {
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
    }
}

// The step is scaled by previousSteps / steps, the phase adds its share of the previous pattern,
// and the sum wraps. Phase 0.75 of 8 steps is 6, plus step 7 makes 13, which wraps to 5. Fractions
// are dropped, so step 5 of 16 falls on 2.5 of 8 and gives 2.
TEST (ConversationMotif, BorrowedStepMapsTheSpeakersGridOntoThePreviousPattern)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float phase;
        int previousSteps;
        int step;
        int steps;
        int expected;
    };

    // Phase 1.5 counts as 1 and wraps to step 0, where taking it modulo 1 would give 4. In the
    // last row 40 source steps count as 32, so step 31 stays 31 instead of becoming 38.
    const Case cases[]{
        { 0.0f, 8, 5, 16, 2 },  // a 16-step speaker borrows from an 8-step previous speaker
        { 0.0f, 16, 5, 8, 10 }, // an 8-step speaker skips every other source step
        { 0.5f, 8, 5, 16, 6 },  // the previous speaker's phase shifts the motif
        { 0.75f, 8, 7, 8, 5 },  // and wraps around its pattern
        { 0.25f, 12, 3, 9, 7 }, { 0.0f, 32, 31, 32, 31 },
        { 0.0f, 8, 40, 16, 7 },                        // step limited to the speaker's last step
        { 0.0f, 8, -3, 16, 0 }, { 1.5f, 8, 0, 8, 0 },  // phase limited to one cycle
        { nan, 8, 3, 8, 3 },    { 0.5f, 0, 5, 16, 0 }, // step counts limited to 1..32
        { 0.0f, 8, 3, 0, 0 },   { 0.0f, 40, 31, 32, 31 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (corvanile::borrowedStep (c.phase, c.previousSteps, c.step, c.steps), c.expected)
            << c.phase << " " << c.previousSteps << " " << c.step << " " << c.steps;
}

TEST (ConversationMotif, AnyAmountTellsWhetherASectionIsAudible)
{
    EXPECT_FALSE (corvanile::anyConversationAmount (ConversationOptions{}));

    // Fresh options in each pass leave one amount raised, and even 1e-4 has to count as audible. A
    // further section needs an entry in the pointer table and a higher loop bound.
    for (int section = 0; section < 5; ++section)
    {
        ConversationOptions options;
        float* amounts[]{ &options.relayAmount, &options.pocketAmount, &options.phraseAmount,
                          &options.handoffAmount, &options.ensembleAmount };
        *amounts[section] = 1.0e-4f;
        EXPECT_TRUE (corvanile::anyConversationAmount (options)) << section;
    }
}
