/*
 * Checks conversationTime, which turns a beat position, a bar length and a set of eligible bands
 * into speakers, phrase and bar positions and handoff weights. Each call gets all its input as
 * arguments, so cases can jump freely along the timeline. The relay tests follow whole turns from
 * band to band, and the handoff tests follow crossfades spread over a phrase. Both use a turn
 * order that starts at the leader and skips ineligible bands. The remaining cases cover odd
 * meters, unusable input and too few bands.
 */
#include <conversation/Conversation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvanile::ConversationOptions;
using corvanile::ConversationTime;
using corvanile::conversationTime;

namespace
{
// Turns and phrases are set in bars but positions in beats, so at this meter a one-bar turn lasts
// 4 beats.
constexpr double beatsPerBar = 4.0;
constexpr std::array<bool, 4> allBands{ true, true, true, true };
// Three eligible bands with leader 1 give the order 1, 2, 0, which wraps past the excluded band 3.
constexpr std::array<bool, 4> lowerThree{ true, true, true, false };
constexpr std::array<bool, 4> noBand{ false, false, false, false };

// The handoff amount is left at its default, and the relay test expects zero weights with it.
ConversationOptions relayOptions()
{
    ConversationOptions options;
    options.relayAmount = 1.0f;
    options.leader = 1;
    options.turnBars = 1.0;
    return options;
}

// The path selects how the weights travel: 0 forward, 1 reverse, 2 pendulum. The relay amount is
// not set here, so the speakers come from the crossfade unless a test turns relay on.
ConversationOptions handoffOptions (int path)
{
    ConversationOptions options;
    options.handoffAmount = 1.0f;
    options.handoffPath = path;
    options.phraseBars = 4;
    options.leader = 1;
    return options;
}

// Position in beats of a fraction of a 4-bar phrase in 4/4.
double phraseAt (double fraction)
{
    // A fraction of 0.5 gives 8 beats, the middle of a 16-beat phrase.
    return fraction * 4.0 * beatsPerBar;
}

// The empty result: -1 stands for no speaker, and the positions and weights are exactly zero.
void expectIdle (const ConversationTime& time)
{
    EXPECT_EQ (time.speaker, -1);
    EXPECT_EQ (time.previousSpeaker, -1);
    EXPECT_EQ (time.phraseBar, 0);
    EXPECT_EQ (time.phrasePosition, 0.0f);
    EXPECT_EQ (time.barPosition, 0.0f);
    EXPECT_EQ (time.turnPosition, 0.0f);

    for (float weight : time.handoffWeight)
        EXPECT_EQ (weight, 0.0f);
}
} // namespace

TEST (ConversationTime, RelayTakesTurnsFromTheLeaderThroughEligibleBands)
{
    struct Case
    {
        double position;
        int speaker;
        int previous;
    };

    // Leader Body, bands 0..2 eligible: the order is 1, 2, 0.
    // A rounding error short of the bar line (4.0 - 1e-11) already counts as the next turn; negative
    // positions keep a non-negative turn index; 1.2e10 + 6 is turn 3e9 + 1, far along the timeline.
    const Case cases[]{
        { 2.0, 1, 0 },           { 6.0, 2, 1 },  { 10.0, 0, 2 },         { 14.0, 1, 0 },
        { 4.0 - 1.0e-11, 2, 1 }, { -2.0, 0, 2 }, { 1.2e10 + 6.0, 2, 1 },
    };

    // At beat 6 the turn index is 1, so the order 1, 2, 0 gives speaker 2 after 1. At beat -2 the
    // index is -1, which wraps to the last place and gives 0 after 2. An index of 3e9 + 1 no
    // longer fits a 32-bit integer, yet must still give 2 after 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto time = conversationTime (relayOptions(), c.position, beatsPerBar, lowerThree);
        EXPECT_EQ (time.speaker, c.speaker);
        EXPECT_EQ (time.previousSpeaker, c.previous);

        for (float weight : time.handoffWeight)
            EXPECT_EQ (weight, 0.0f);
    }
}

TEST (ConversationTime, TurnLengthSetsTurnPosition)
{
    auto options = relayOptions();
    options.turnBars = 0.5;

    // Half a bar is 2 beats, so beat 2.5 is a quarter of the way through turn 1.
    const auto time = conversationTime (options, 2.5, beatsPerBar, lowerThree);
    EXPECT_EQ (time.speaker, 2);
    EXPECT_FLOAT_EQ (time.turnPosition, 0.25f);

    options.turnBars = 2.0;
    // Two bars are 8 beats, so beat 10 is again in turn 1, with 2 of its 8 beats gone.
    const auto longTurn = conversationTime (options, 10.0, beatsPerBar, lowerThree);
    EXPECT_EQ (longTurn.speaker, 2);
    EXPECT_FLOAT_EQ (longTurn.turnPosition, 0.25f);
}

TEST (ConversationTime, PhraseAndBarFollowThePositionInTheHostMeter)
{
    ConversationOptions options;
    options.phraseBars = 4;

    struct Case
    {
        double position;
        double barBeats;
        int phraseBar;
        float phrasePosition;
        float barPosition;
    };

    // In 3/4 a four-bar phrase has 12 beats, and beat 7.5 is 2.5 bars in: bar 2, half done. Beat
    // -1 in 4/4 equals beat 15 of the phrase before. The last row falls just short of the phrase
    // end and must count as the start of the next one.
    const Case cases[]{
        { 7.5, 3.0, 2, 7.5f / 12.0f, 0.5f }, // 3/4
        { 12.0, 3.0, 0, 0.0f, 0.0f },        // the phrase wraps
        { 15.0, 4.0, 3, 15.0f / 16.0f, 0.75f },
        { -1.0, 4.0, 3, 15.0f / 16.0f, 0.75f }, // before the start counts back from the last bar
        { 16.0 - 1.0e-12, 4.0, 0, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto time = conversationTime (options, c.position, c.barBeats, noBand);
        EXPECT_EQ (time.phraseBar, c.phraseBar);
        EXPECT_NEAR (time.phrasePosition, c.phrasePosition, 1.0e-6f);
        EXPECT_NEAR (time.barPosition, c.barPosition, 1.0e-6f);
    }

    options.phraseBars = 8;
    // Beat 29 is 7.25 bars in. A four-bar phrase would have wrapped to bar 3.
    EXPECT_EQ (conversationTime (options, 29.0, 4.0, noBand).phraseBar, 7);
}

TEST (ConversationTime, UnusablePositionOrMeterGivesNoSpeakersAndZeroPositions)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        double position;
        double barBeats;
        int phraseBars;
        double turnBars;
    };

    // Each row spoils one value and keeps the others usable. The turn length rows also expect
    // phrase bar 0, although beat 5 would otherwise be in bar 1, so one bad value empties the
    // whole result.
    const Case cases[]{
        { nan, 4.0, 4, 1.0 },  { inf, 4.0, 4, 1.0 },  { -inf, 4.0, 4, 1.0 }, { 5.0, 0.0, 4, 1.0 },
        { 5.0, -4.0, 4, 1.0 }, { 5.0, nan, 4, 1.0 },  { 5.0, inf, 4, 1.0 },  { 5.0, 4.0, 0, 1.0 },
        { 5.0, 4.0, 4, 0.0 },  { 5.0, 4.0, 4, -1.0 }, { 5.0, 4.0, 4, nan },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << c.position << " " << c.barBeats << " " << c.phraseBars << " " << c.turnBars);
        // Relay and handoff are both on and all bands are eligible, so an empty result can come
        // only from the spoiled value.
        auto options = relayOptions();
        options.handoffAmount = 1.0f;
        options.phraseBars = c.phraseBars;
        options.turnBars = c.turnBars;
        expectIdle (conversationTime (options, c.position, c.barBeats, allBands));
    }
}

TEST (ConversationTime, NoEligibleBandLeavesSpeakersEmptyButKeepsThePhrase)
{
    auto options = relayOptions();
    options.handoffAmount = 1.0f;

    // Beat 6 is the middle of bar 1. The phrase does not depend on the bands and is still
    // reported, but the turn position stays at zero because no turn is running.
    const auto time = conversationTime (options, 6.0, beatsPerBar, noBand);
    EXPECT_EQ (time.speaker, -1);
    EXPECT_EQ (time.previousSpeaker, -1);
    EXPECT_EQ (time.phraseBar, 1);
    EXPECT_FLOAT_EQ (time.barPosition, 0.5f);
    EXPECT_EQ (time.turnPosition, 0.0f);

    for (float weight : time.handoffWeight)
        EXPECT_EQ (weight, 0.0f);
}

TEST (ConversationTime, OneEligibleBandGetsNoRelayButFullHandoffWeight)
{
    constexpr std::array<bool, 4> presenceOnly{ false, false, true, false };

    // Relay needs a second band to pass the turn to, so a lone band gets no speaker from it.
    const auto relayOnly = conversationTime (relayOptions(), 6.0, beatsPerBar, presenceOnly);
    EXPECT_EQ (relayOnly.speaker, -1);
    EXPECT_EQ (relayOnly.previousSpeaker, -1);

    auto options = relayOptions();
    options.handoffAmount = 0.5f;
    const auto time = conversationTime (options, 6.0, beatsPerBar, presenceOnly);
    EXPECT_EQ (time.speaker, 2);
    EXPECT_EQ (time.previousSpeaker, 2);
    // The weight is 1 although the amount is 0.5: the weights describe the position along the path
    // and are not scaled by the amount.
    EXPECT_EQ (time.handoffWeight, (std::array<float, 4>{ 0.0f, 0.0f, 1.0f, 0.0f }));
}

TEST (ConversationTime, HandoffPathsMoveEqualPowerWeightsAlongTheTurnOrder)
{
    constexpr float half = 0.70710678f;

    struct Case
    {
        int path;
        double phrase;
        std::array<float, 4> weights;
    };

    // Bands 0..2 eligible, leader Body: the order is 1, 2, 0.
    const Case cases[]{
        { 0, 0.0, { 0.0f, 1.0f, 0.0f, 0.0f } },
        { 0, 1.0 / 6.0, { 0.0f, half, half, 0.0f } },
        { 0, 0.3, { 0.0f, 0.31622777f, 0.94868330f, 0.0f } },
        { 0, 0.75, { 0.8660254f, 0.5f, 0.0f, 0.0f } }, // from the last band back toward the leader
        { 1, 0.0, { 0.0f, 1.0f, 0.0f, 0.0f } },
        { 1, 1.0 / 6.0, { half, half, 0.0f, 0.0f } }, // Reverse runs from the leader to the last band
        { 1, 0.5, { half, 0.0f, half, 0.0f } },
        { 2, 0.125, { 0.0f, half, half, 0.0f } },
        { 2, 0.5, { 1.0f, 0.0f, 0.0f, 0.0f } }, // Pendulum reaches the last band at mid-phrase
        { 2, 0.875, { 0.0f, half, half, 0.0f } },
    };

    // Forward, three bands split the phrase into thirds. A fraction of 0.3 is 0.9 of the first
    // crossfade, giving sqrt(0.1) = 0.316 for band 1 and sqrt(0.9) = 0.949 for band 2. The
    // pendulum covers two steps out and two back, so 0.125 and 0.875 are both halfway between
    // bands 1 and 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "path " << c.path << " at " << c.phrase);
        const auto time =
            conversationTime (handoffOptions (c.path), phraseAt (c.phrase), beatsPerBar, lowerThree);

        for (size_t b = 0; b < 4; ++b)
            EXPECT_NEAR (time.handoffWeight[b], c.weights[b], 1.0e-5f) << "band " << b;
    }
}

TEST (ConversationTime, HandoffWeightsAreEqualPowerAndReturnToTheLeader)
{
    for (int path = 0; path < 3; ++path)
    {
        for (int i = 0; i < 64; ++i)
        {
            const auto time =
                conversationTime (handoffOptions (path), phraseAt (i / 64.0), beatsPerBar, allBands);
            float power = 0.0f;

            for (float weight : time.handoffWeight)
            {
                EXPECT_GE (weight, 0.0f);
                EXPECT_LE (weight, 1.0f);
                power += weight * weight;
            }

            // Equal power means that the squares add up to 1, not the weights: halfway through a
            // crossfade both are 0.707.
            EXPECT_NEAR (power, 1.0f, 1.0e-5f) << "path " << path << " step " << i;
        }

        const auto nearEnd =
            conversationTime (handoffOptions (path), phraseAt (0.999), beatsPerBar, allBands);
        // Just before the phrase ends, the leader must already hold nearly all the weight, or the
        // wrap to the next phrase would jump.
        EXPECT_GT (nearEnd.handoffWeight[1], 0.95f) << "path " << path;
    }
}

TEST (ConversationTime, HandoffNamesSpeakersOnlyWhenRelayIsOff)
{
    struct Case
    {
        double phrase;
        int speaker;
        int previous;
    };

    // Forward over bands 1, 2, 0: the speaker is the band past the midpoint of the crossfade.
    const Case cases[]{ { 0.1, 1, 2 }, { 0.25, 2, 1 }, { 0.45, 2, 0 }, { 0.99, 1, 0 } };

    // The previous speaker is the other band of the current crossfade, even when that band is
    // still coming in: at 0.1 band 1 leads and band 2 is named as previous. At 0.45 the second
    // crossfade is 35 percent done, so band 2 still leads over band 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phrase);
        const auto time = conversationTime (handoffOptions (0), phraseAt (c.phrase), beatsPerBar, lowerThree);
        EXPECT_EQ (time.speaker, c.speaker);
        EXPECT_EQ (time.previousSpeaker, c.previous);
    }

    // At mid-phrase the pendulum rests on the last band alone, so it is its own previous speaker.
    const auto turnaround = conversationTime (handoffOptions (2), phraseAt (0.5), beatsPerBar, lowerThree);
    EXPECT_EQ (turnaround.speaker, 0);
    EXPECT_EQ (turnaround.previousSpeaker, 0);

    // With relay on the turn order names them: two-bar turns keep the leader speaking through bar 1.
    auto options = handoffOptions (0);
    options.relayAmount = 0.5f;
    options.turnBars = 2.0;
    // A fraction of 0.45 is beat 7.2, still inside the first 8-beat turn, so the leader speaks.
    // The handoff weights move on independently and already favour band 2, with sqrt(0.65) = 0.81.
    const auto withRelay = conversationTime (options, phraseAt (0.45), beatsPerBar, lowerThree);
    EXPECT_EQ (withRelay.speaker, 1);
    EXPECT_EQ (withRelay.previousSpeaker, 0);
    EXPECT_GT (withRelay.handoffWeight[2], 0.5f);
}
