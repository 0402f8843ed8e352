/*
 * Reshapes the gate levels of four bands so that they take turns, share phrases and leave room for
 * each other. conversationTime turns a beat position into phrase, bar and turn positions, a
 * speaker and handoff weights, and converse applies that result to the bands' voices. Each
 * participating band passes relay, phrase, handoff and ensemble on its own; the pocket comes last
 * because it divides one budget among the finished values. A section whose amount is zero is
 * skipped. borrowedStep stands apart and finds which step of another pattern lines up with a
 * band's own step.
 */
#include "Conversation.h"

#include "parameters/ParameterLayout.h"
#include "rhythm/StepClock.h"

#include <algorithm>
#include <cmath>

// Audio thread: every function here is pure, allocation-free and lock-free; the turn, phrase and
// handoff follow from the position alone, so the same position always gives the same conversation.
namespace corvanile
{
namespace
{
constexpr int bandCount = numBands;

// Keeps a gate value inside 0..1; a non-finite value (which never comes from a sane voice) reads as 0.
float limitUnit (float x) noexcept
{
    // The test is needed because clamp hands a NaN straight back. Infinity also becomes 0 here,
    // not 1.
    if (!std::isfinite (x))
        return 0.0f;

    return std::clamp (x, 0.0f, 1.0f);
}

double limitUnit (double x) noexcept
{
    if (!std::isfinite (x))
        return 0.0;

    return std::clamp (x, 0.0, 1.0);
}

// Fraction of x in 0..1, with a 1e-10 allowance so a position a rounding error short of a whole
// number counts as that whole number.
double wrapUnit (double x) noexcept
{
    // A hair below 3, the floor with its allowance is already 3 and the difference slightly
    // negative; limitUnit raises that to 0, so the new cycle starts on time.
    return limitUnit (x - detail::fastFloor (x + 1.0e-10));
}

double fractionOf (double x) noexcept
{
    return x - detail::fastFloor (x);
}

// The option integers are compared with these values directly, here and in the three enumerations
// below, so renumbering them would change what a stored choice does.
enum RelayStyle
{
    echo = 0,
    contrast = 1,
    complete = 2
};

enum PhraseForm
{
    buildAndFill = 0,
    callAndRest = 1,
    riseAndReset = 2
};

enum HandoffPath
{
    forward = 0,
    reverse = 1,
    pendulum = 2
};

enum EnsembleMode
{
    unisonAccents = 0,
    sharedBreath = 1,
    accentsAndBreath = 2
};

// The amounts arrive smoothed from the processor; anything outside 0..1 would let a section push a
// gate past its own value, so they are limited here as well.
struct Amounts
{
    float relay, pocket, phrase, handoff, ensemble;
};

Amounts limitedAmounts (const ConversationOptions& options) noexcept
{
    return { limitUnit (options.relayAmount), limitUnit (options.pocketAmount),
             limitUnit (options.phraseAmount), limitUnit (options.handoffAmount),
             limitUnit (options.ensembleAmount) };
}

// The speaker's motif value before it is shaped by its envelope.
float relayMotif (int style, const ConversationVoice& voice, float turnPosition) noexcept
{
    const float borrowed = limitUnit (voice.borrowedVelocity);
    const float own = limitUnit (voice.velocity);

    switch (style)
    {
        case contrast:
            // Strong where the borrowed step is weak. Borrowed 0 with own 1 gives 1; borrowed 1
            // with own 0 gives 0.35 × 0.55, about 0.19, so the motif does not reach zero.
            return (0.35f + 0.65f * (1.0f - borrowed)) * (0.55f + 0.45f * own);
        case complete:
            if (turnPosition < 0.5f)
                return own;
            // The second half of the turn answers the gaps in the borrowed pattern while the
            // band's own value recedes, further still in the last eighth. With own 1 and borrowed
            // 0.5, position 0.6 gives max (0.65, 0.4) = 0.65 and position 0.9 gives max (0.35,
            // 0.4) = 0.4.
            return std::max (own * (turnPosition > 0.875f ? 0.35f : 0.65f), 0.8f * (1.0f - borrowed));
        default:
            return borrowed;
    }
}

float phraseShape (int form, int phraseBar, int phraseBars, float phrasePosition) noexcept
{
    switch (form)
    {
        case callAndRest:
            return phrasePosition < 0.5f ? 1.0f : 0.55f;
        case riseAndReset:
            return 0.4f + 0.6f * phrasePosition;
        default:
        {
            // A four-bar phrase has a span of 3 and steps through 0.45, 0.63, 0.82 and 1. The
            // minimum of 1 avoids a division by zero in a one-bar phrase.
            const int span = phraseBars < 3 ? 1 : phraseBars - 1;
            return 0.45f + 0.55f * (float) phraseBar / (float) span;
        }
    }
}

// What the phrase and ensemble steps apply to every taking-part band alike, worked out once per call.
struct SharedShape
{
    int relayStyle = echo;
    bool relayActive = false;
    int phraseForm = buildAndFill;
    float phraseScale = 1.0f; // 1 − y × (1 − shape)
    bool phraseFill = false;  // the fill at the end of a build-and-fill phrase
    bool phraseRest = false;  // the rest at the end of a call-and-rest phrase
    int ensembleMode = unisonAccents;
    float offAccent = 1.0f;
    bool breathing = false;
    float breathScale = 1.0f; // 1 − g × the breath's depth
};

SharedShape sharedShape (const ConversationOptions& options, const Amounts& amounts,
                         const ConversationTime& time) noexcept
{
    SharedShape shape;
    // When speaker and previous speaker are the same band there is nobody to borrow from, so the
    // relay stays off.
    shape.relayActive = amounts.relay > 0.0f && time.speaker >= 0 && time.speaker != time.previousSpeaker;
    shape.relayStyle = std::clamp ((int) options.relayStyle, 0, 2);

    if (amounts.phrase > 0.0f)
    {
        const float y = amounts.phrase;
        shape.phraseForm = std::clamp ((int) options.phraseForm, 0, 2);
        const float form =
            phraseShape (shape.phraseForm, time.phraseBar, options.phraseBars, time.phrasePosition);
        // Blends from no change towards the full shape: amount 0.5 with shape 0.55 gives 0.775.
        shape.phraseScale = 1.0f - y * (1.0f - form);
        // The fill takes the last quarter of the phrase's last bar; the rest below takes the last
        // sixteenth of the whole phrase.
        shape.phraseFill = shape.phraseForm == buildAndFill && time.phraseBar == options.phraseBars - 1 &&
                           time.barPosition > 0.75f;
        shape.phraseRest =
            !shape.phraseFill && shape.phraseForm == callAndRest && time.phrasePosition > 0.9375f;
    }

    if (amounts.ensemble > 0.0f)
    {
        const float g = amounts.ensemble;
        shape.ensembleMode = std::clamp ((int) options.ensembleMode, 0, 2);

        // The first sixteenth of the bar keeps offAccent at 1. After it the bar is treated as four
        // equal parts whatever its beat count: at full amount the first quarter of each part is
        // scaled by 0.8 and the remainder by 0.45.
        if (time.barPosition >= 0.0625f)
        {
            const bool onBeat = fractionOf (4.0 * (double) time.barPosition) < 0.25;
            shape.offAccent = onBeat ? 1.0f - g * 0.2f : 1.0f - g * 0.55f;
        }

        shape.breathing = (shape.ensembleMode == sharedBreath || shape.ensembleMode == accentsAndBreath) &&
                          time.phrasePosition > 0.9375f;

        // The factor 16 stretches the last sixteenth of the phrase to 0..1. At phrase position
        // 0.96875 and full amount the scale is 0.5.
        if (shape.breathing)
            shape.breathScale = 1.0f - g * std::min (1.0f, (time.phrasePosition - 0.9375f) * 16.0f);
    }

    return shape;
}

// Steps 1-5 for one taking-part band: relay, phrase, handoff, ensemble, then the 0..1 limit.
float converseBand (int band, const Amounts& amounts, const SharedShape& shape, const ConversationTime& time,
                    const ConversationVoice& voice) noexcept
{
    float x = voice.level;

    if (shape.relayActive)
    {
        const float a = amounts.relay;

        if (band == time.speaker)
        {
            const float motif = relayMotif (shape.relayStyle, voice, time.turnPosition);
            const float envelope = shape.relayStyle == contrast ? voice.delayedEnvelope : voice.envelope;
            // Crossfades from the band's own level to the motif; at full amount nothing of the
            // original level is left.
            x += (motif * envelope - x) * a;
        }
        else
        {
            // The other bands are ducked, not muted: full amount still leaves 28 percent.
            x *= 1.0f - 0.72f * a;
        }
    }

    if (amounts.phrase > 0.0f)
    {
        const float y = amounts.phrase;
        x *= shape.phraseScale;

        // The fill is a floor, not a gain. It lifts a quiet band to between 0.3 and 0.55 of its
        // envelope at full amount, depending on priority, and leaves a louder one alone. Applying
        // it after phraseScale keeps the scale from lowering it.
        if (shape.phraseFill)
            x = std::max (x, (0.3f + 0.25f * limitUnit (voice.priority)) * voice.envelope * y);
        else if (shape.phraseRest)
            x *= 1.0f - y;
    }

    // Weight 1 leaves a band as it is, and weight 0 removes it at full amount. The weights count
    // only when a speaker was found.
    if (amounts.handoff > 0.0f && time.speaker >= 0)
        x *= 1.0f - amounts.handoff * (1.0f - time.handoffWeight[(size_t) band]);

    if (amounts.ensemble > 0.0f)
    {
        const float g = amounts.ensemble;

        // The accent also works as a floor, so it sounds even where the band's own level is low;
        // the breath below then scales both.
        if (shape.ensembleMode == unisonAccents || shape.ensembleMode == accentsAndBreath)
            x = std::max (x * shape.offAccent, 0.85f * g * voice.accentEnvelope);

        if (shape.breathing)
            x *= shape.breathScale;
    }

    return limitUnit (x);
}

// Hands out the budget of simultaneous gate strength by score; bands that do not take part have
// already spent their share, so the budget can be exceeded by them but never by the others.
void applyPocket (float q, int voicesBudget, int speaker, const std::array<ConversationVoice, 4>& voices,
                  std::array<float, 4>& values) noexcept
{
    std::array<bool, bandCount> served{};
    float budget = (float) std::clamp (voicesBudget, 1, bandCount);

    for (int b = 0; b < bandCount; ++b)
    {
        if (!voices[(size_t) b].takesPart())
        {
            served[(size_t) b] = true;

            // A single non-finite level would otherwise spoil the budget for every other band.
            if (std::isfinite (values[(size_t) b]))
                budget -= values[(size_t) b];
        }
    }

    // Bands outside the conversation may use up more than the whole budget. The others then share
    // zero, not a negative amount.
    float remaining = std::max (budget, 0.0f);
    std::array<float, bandCount> priority{};

    for (int b = 0; b < bandCount; ++b)
        priority[(size_t) b] = limitUnit (voices[(size_t) b].priority);

    for (int round = 0; round < bandCount; ++round)
    {
        int winner = -1;
        float best = -1.0f;

        for (int b = 0; b < bandCount; ++b)
        {
            if (served[(size_t) b])
                continue;

            // Priority weighs most. Speaking is worth 0.15 of priority, and the level adds at most
            // 0.01, enough to separate bands that are otherwise equal.
            const float score =
                values[(size_t) b] * 0.01f + (b == speaker ? 0.15f : 0.0f) + priority[(size_t) b];

            // The strict comparison gives a tied score to the lower band.
            if (score > best)
            {
                best = score;
                winner = b;
            }
        }

        if (winner < 0)
            break;

        served[(size_t) winner] = true;
        float& value = values[(size_t) winner];
        const float share = std::min (value, remaining);
        // q blends the cut in, but the full share is charged whatever q is. With 1.0 remaining, q
        // = 0.5 and values 0.8 then 0.6, the first keeps 0.8, the second has a share of 0.2 and
        // ends at 0.4, and nothing remains.
        value += (share - value) * q;
        remaining -= share;
    }
}
} // namespace

ConversationTime conversationTime (const ConversationOptions& options, double position, double beatsPerBar,
                                   const std::array<bool, 4>& eligible) noexcept
{
    ConversationTime time;

    // These values become divisors below, so anything non-finite or not positive ends with a
    // default time.
    if (!std::isfinite (position) || !std::isfinite (beatsPerBar) || !(beatsPerBar > 0.0) ||
        !(options.phraseBars > 0) || !std::isfinite (options.turnBars) || !(options.turnBars > 0.0))
        return time;

    const double phraseBars = (double) options.phraseBars;
    // With four-bar phrases of four beats, position 22 is 1.375 phrases: the phrase fraction is
    // 0.375, the bar position 0.5 and the phrase bar 1.
    const double phraseFraction = wrapUnit (position / (phraseBars * beatsPerBar));
    time.phrasePosition = (float) phraseFraction;
    time.barPosition = (float) wrapUnit (position / beatsPerBar);
    time.phraseBar = std::clamp ((int) (phraseBars * phraseFraction), 0, options.phraseBars - 1);

    // Turn order: the eligible bands, starting at the leader and going upward with wrap-around.
    std::array<int, bandCount> order{};
    int n = 0;
    const int leader = std::clamp ((int) options.leader, 0, bandCount - 1);

    for (int offset = 0; offset < bandCount; ++offset)
    {
        const int band = (leader + offset) % bandCount;

        // Leader 2 with bands 0, 2 and 3 eligible gives the order 2, 3, 0. A leader that is not
        // eligible is passed over and the next eligible band starts.
        if (eligible[(size_t) band])
            order[(size_t) n++] = band;
    }

    if (n == 0)
        return time;

    const double turns = position / (options.turnBars * beatsPerBar);
    // Uses the same allowance as wrapUnit, so the turn does not change later than the bar it falls
    // on. The limit below absorbs the tiny negative remainder this can leave.
    const double turnNumber = detail::fastFloor (turns + 1.0e-10);
    time.turnPosition = (float) limitUnit (turns - turnNumber);

    const float relayAmount = limitUnit (options.relayAmount);
    const float handoffAmount = limitUnit (options.handoffAmount);

    if (relayAmount > 0.0f && n > 1)
    {
        // A non-negative remainder also for negative turn numbers; integer arithmetic while the turn
        // number fits, fmod beyond that.
        double remainder;

        if (std::abs (turnNumber) < 4.0e18)
        {
            // The % operator keeps the sign: turn -1 with three bands gives -1, which becomes 2,
            // so the rotation runs on unbroken through position 0.
            const auto whole = (int64_t) turnNumber % n;
            remainder = (double) (whole < 0 ? whole + n : whole);
        }
        else
        {
            remainder = std::fmod (turnNumber, (double) n);

            if (remainder < 0.0)
                remainder += (double) n;
        }

        const int k = std::clamp ((int) remainder, 0, n - 1);
        time.speaker = order[(size_t) k];
        // Adding n - 1 steps back by one without going negative: for k = 0 of three bands it gives
        // 2.
        time.previousSpeaker = order[(size_t) ((k + n - 1) % n)];
    }

    if (!(handoffAmount > 0.0f))
        return time;

    // A lone band holds the full weight throughout. Naming it as its own predecessor also keeps
    // the relay off in sharedShape.
    if (n == 1)
    {
        time.speaker = time.previousSpeaker = order[0];
        time.handoffWeight[(size_t) order[0]] = 1.0f;
        return time;
    }

    const double phrase = (double) time.phrasePosition;
    const int path = std::clamp ((int) options.handoffPath, 0, 2);
    double h = 0.0;
    int i = 0;
    int j = 0;

    if (path == pendulum)
    {
        // Runs up the order and back within one phrase. With four bands, phrase 0.25 gives 1.5,
        // midway between the second and third; phrase 0.5 reaches the last.
        h = (double) (n - 1) * 2.0 * std::min (phrase, 1.0 - phrase);
        i = std::min (n - 1, (int) h);
        j = std::min (i + 1, n - 1);
    }
    else
    {
        // Goes round in a circle, the last band fading into the first. In reverse, phrase 0 gives
        // h = n, so i is the last band, f is 1 and the weight lies wholly on the first band: both
        // directions start there.
        h = (double) n * (path == reverse ? 1.0 - phrase : phrase);
        i = std::min (n - 1, (int) h);
        j = (i + 1) % n;
    }

    const double f = limitUnit (h - (double) i);
    // Square roots keep the sum of the squared weights at 1; halfway through a handoff both are
    // about 0.707.
    time.handoffWeight[(size_t) order[(size_t) i]] = (float) std::sqrt (1.0 - f);

    // At the pendulum's far end j equals i, and writing the root of 0 would erase the weight just
    // set.
    if (j != i)
        time.handoffWeight[(size_t) order[(size_t) j]] = (float) std::sqrt (f);

    // While the relay is active its turns name the speaker. Without it, the band with the larger
    // weight speaks and the other one counts as previous.
    if (!(relayAmount > 0.0f))
    {
        time.speaker = order[(size_t) (f > 0.5 ? j : i)];
        time.previousSpeaker = j != i ? order[(size_t) (f > 0.5 ? i : j)] : time.speaker;
    }

    return time;
}

std::array<float, 4> converse (const ConversationOptions& options, const ConversationTime& time,
                               const std::array<ConversationVoice, 4>& voices) noexcept
{
    const Amounts amounts = limitedAmounts (options);
    const SharedShape shape = sharedShape (options, amounts, time);
    std::array<float, 4> values{};

    for (int b = 0; b < bandCount; ++b)
    {
        const ConversationVoice& voice = voices[(size_t) b];
        // A band that does not take part keeps its level as given, without the 0..1 limit, and
        // applyPocket only subtracts it from the budget.
        values[(size_t) b] = voice.takesPart() ? converseBand (b, amounts, shape, time, voice) : voice.level;
    }

    if (amounts.pocket > 0.0f)
        applyPocket (amounts.pocket, options.pocketVoices, time.speaker, voices, values);

    return values;
}

int borrowedStep (float previousPhase, int previousSteps, int step, int steps) noexcept
{
    const int sourceSteps = std::clamp (previousSteps, 1, maxSteps);
    const int ownSteps = std::clamp (steps, 1, maxSteps);
    const double phase = limitUnit ((double) previousPhase);
    const int i = std::clamp (step, 0, ownSteps - 1);

    const double sourceStepsPerStep = (double) sourceSteps / (double) ownSteps;
    // Each own step covers sourceSteps / ownSteps source steps, counted from the source's phase.
    // With phase 0.25, 8 source steps, 4 own steps and step 3, this is 2 + 6 = 8, which the
    // remainder below wraps to step 0.
    const double source = phase * (double) sourceSteps + (double) i * sourceStepsPerStep;
    return (int) source % sourceSteps;
}

bool anyConversationAmount (const ConversationOptions& options) noexcept
{
    // Negative and NaN amounts compare as false, matching limitedAmounts, which turns both into 0.
    return options.relayAmount > 0.0f || options.pocketAmount > 0.0f || options.phraseAmount > 0.0f ||
           options.handoffAmount > 0.0f || options.ensembleAmount > 0.0f;
}
} // namespace corvanile
