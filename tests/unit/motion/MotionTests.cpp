/*
 * These tests drive the whole processor: they set parameters through the session, then either
 * render a test signal and compare buffers, or read the settings and gate values derived from
 * those parameters. plainPatterns lays down a known rhythm, and a test then adds the motion layers
 * it is about. Later writes win, so plainPatterns has to run before a test changes steps or locks.
 * The render tests finish their setup with a restart request and only then process audio. The
 * conversation tests near the end check flags and published status instead of sound.
 */
#include <gtest/gtest.h>

#include "support/ProcessorAccess.h"
#include "support/ProcessorHarness.h"

namespace
{
using Access = CorvanileProcessorTestAccess;
using corvanile::Relation;
using soravik::test::ProcessorHarness;
using soravik::test::testSignal;

// Sample counts in the tests are to be read against this rate: 48000 samples are one second, 4800
// are 100 ms.
constexpr double rate = 48000.0;

// A neutral rhythm on every band: 16 sixteenths, alternating full and empty steps, nothing protected.
void plainPatterns (CorvanileProcessor& processor)
{
    processor.session().set ("swing", 0.0f);

    for (int b = 0; b < 4; ++b)
    {
        processor.session().set (corvanile::bandIdentifier (b, "steps"), 16.0f);
        processor.session().set (corvanile::bandIdentifier (b, "stepMode"), 1.0f);
        processor.session().set (corvanile::bandIdentifier (b, "rate"), 2.0f);
        processor.session().set (corvanile::bandIdentifier (b, "depth"), 1.0f);
        processor.session().set (corvanile::bandIdentifier (b, "width"), 0.5f);

        for (int j = 0; j < 32; ++j)
        {
            // The sum j + b shifts the pattern by one step per band, so BASS (0) and PRESENCE (2)
            // hit on even steps while BODY (1) and AIR (3) hit on odd ones. All 32 slots are
            // written although 16 play, which leaves no default values behind the pattern.
            processor.session().set (corvanile::bandIdentifier (b, "s" + juce::String (j)),
                                     (j + b) % 2 == 0 ? 1.0f : 0.0f);
            processor.session().set (corvanile::bandIdentifier (b, "lock" + juce::String (j)), 0.0f);
        }
    }
}

// Turns on evolution, relations and all five conversation sections, but leaves the "motion" switch
// alone. That lets renderWith combine active layers with motion off.
void everyMotionLayer (CorvanileProcessor& processor)
{
    processor.session().set ("evolve", 1.0f);
    processor.session().set ("returnBars", 0.0f);

    for (int b = 0; b < 4; ++b)
    {
        // Gives bands 0 to 3 the relations 1, 2, 3 and 1, so each kind other than 0 occurs at
        // least once.
        processor.session().set (corvanile::bandIdentifier (b, "relation"), (float) (1 + b % 3));
        processor.session().set (corvanile::bandIdentifier (b, "interaction"), 0.9f);
    }

    for (const char* section : { "Relay", "Pocket", "Phrase", "Handoff", "Ensemble" })
    {
        processor.session().set (juce::String ("conv") + section + "On", 1.0f);
        processor.session().set (juce::String ("conv") + section + "Amount", 1.0f);
    }
}

// Renders from a fresh processor on every call, so two results can differ only through the
// arguments. The default length is two seconds, which at the tempo used here is 16 sixteenths, one
// full pass of the plain pattern.
juce::AudioBuffer<float> renderWith (int block, bool motion, bool layers, int samples = 96000)
{
    ProcessorHarness harness (rate, block, 2);
    plainPatterns (harness.processor);
    harness.set ("motion", motion ? 1.0f : 0.0f);

    if (layers)
        everyMotionLayer (harness.processor);

    // Requested after the last parameter write and before the first block, so the render begins
    // with the complete setup.
    harness.processor.session().requestRestart();
    return harness.render (testSignal (samples, rate));
}

// Compares raw bytes, which is stricter than comparing values: 0.0 and -0.0 count as different.
// The channel and sample counts come from a, so b must be at least as large.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Returns the peak absolute difference over all channels, in full-scale units. As in bitIdentical,
// a sets the size and b must cover it.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int n = 0; n < a.getNumSamples(); ++n)
            worst = std::max (worst, std::abs (a.getSample (c, n) - b.getSample (c, n)));

    return worst;
}

TEST (MotionThroughTheProcessor, MotionOffIgnoresEveryMotionSetting)
{
    // Both renders have motion off and differ only in the layers. Exact equality is required, so
    // even a rounding difference caused by an unused motion setting fails the test.
    EXPECT_TRUE (bitIdentical (renderWith (512, false, true), renderWith (512, false, false)));
}

TEST (MotionThroughTheProcessor, MotionChangesTheSoundDeterministicallyAtAnyBlockSize)
{
    // One render serves as the reference for three checks: against a render without motion,
    // against a repeat of itself, and against single-sample blocks. The last limit is -120 dB,
    // which is 1.0e-6, so block size may cause rounding noise but not an audible change.
    const auto moving = renderWith (512, true, true);
    EXPECT_GT (largestDifference (moving, renderWith (512, false, false)), 1.0e-2f) << "motion is audible";
    EXPECT_TRUE (bitIdentical (moving, renderWith (512, true, true))) << "the same render twice";
    EXPECT_LT (largestDifference (moving, renderWith (1, true, true)), std::pow (10.0f, -120.0f / 20.0f))
        << "block sizes 1 and 512 agree";
}

TEST (MotionThroughTheProcessor, ControlPointsTrackTheExactGates)
{
    // Evolution on but every step protected: the motion path must sound like the basic gates, up to
    // its ramps between control points (an off-by-one point or a reversed ramp is far larger).
    const auto renderProtected = [] (bool motion, int block)
    {
        ProcessorHarness harness (rate, block, 2);
        plainPatterns (harness.processor);

        // Must follow plainPatterns, which clears these same locks. With each step protected,
        // evolution has nothing left to vary, and the gates without motion become a valid
        // reference.
        for (int b = 0; b < 4; ++b)
            for (int j = 0; j < 32; ++j)
                harness.set (corvanile::bandIdentifier (b, "lock" + juce::String (j)), 1.0f);

        harness.set ("evolve", 1.0f);
        harness.set ("motion", motion ? 1.0f : 0.0f);
        harness.processor.session().requestRestart();
        return harness.render (testSignal (48000, rate));
    };

    // Measured: 1.7e-3 (full-scale 1) with 48 kHz control points a third of a millisecond apart;
    // a reversed ramp gives 5.8e-3, points one interval late 2.5e-2.
    const auto exact = renderProtected (false, 512);

    // The limit lies between the measured 1.7e-3 and the 5.8e-3 of a reversed ramp, so normal ramp
    // error passes and the known mistakes do not. Control points are about 16 samples apart; 512
    // is a multiple of that, while blocks of 7 end in the middle of ramps.
    for (const int block : { 512, 7 })
        EXPECT_LT (largestDifference (renderProtected (true, block), exact), 3.0e-3f) << "block " << block;
}

TEST (MotionThroughTheProcessor, SwitchingMotionOffGlidesBackToTheBasicGates)
{
    // One continuous signal is cut in two, so the switch happens between two renders without a
    // break in the input.
    const int half = 48000;
    const auto input = testSignal (2 * half, rate);
    const auto first = soravik::test::excerpt (input, 0, half);
    const auto second = soravik::test::excerpt (input, half, half);

    // Both processors get the same settings and the same input. They differ in when motion goes
    // off: still before its first sample, moving after one second.
    ProcessorHarness moving (rate, 512, 2), still (rate, 512, 2);

    for (auto* harness : { &moving, &still })
    {
        plainPatterns (harness->processor);
        harness->set ("autoLevel", 0.0f);
        harness->set ("motion", 1.0f);
        harness->set ("b1_relation", 1.0f);
        harness->set ("convPocketOn", 1.0f);
        harness->set ("convPocketAmount", 1.0f);
        harness->set ("convCapacity", 0.0f);
        harness->processor.session().requestRestart();
    }

    moving.render (first);
    still.set ("motion", 0.0f);
    still.render (first);
    moving.set ("motion", 0.0f);

    // Motion is off in both from here on, so what remains between the outputs is what the earlier
    // motion left behind in moving.
    const auto gliding = moving.render (second);
    const auto settled = still.render (second);

    // Relations stop at once and the conversation fades over its 20 ms time constant, then stops.
    float early = 0.0f, late = 0.0f;

    // The second half starts as step 8 begins; the gates lag it by the 1088-sample latency.
    for (int n = 1100; n < 1600; ++n)
        early = std::max (early, std::abs (gliding.getSample (0, n) - settled.getSample (0, n)));

    // The late window starts half a second after the switch. That is 25 time constants of 20 ms,
    // so the fade has long died away.
    for (int n = 24000; n < half; ++n)
        late = std::max (late, std::abs (gliding.getSample (0, n) - settled.getSample (0, n)));

    // The early window covers samples 1100 to 1599, just past the 1088-sample latency and within
    // the first 20 ms (960 samples) of the fade. A difference must still be present there; an
    // instant switch would leave none.
    EXPECT_GT (early, 1.0e-3f) << "no jump: the engine fades out";
    EXPECT_LT (late, 1.0e-4f);
}

// Gives each test its own processor with a single relation: BODY yields to BASS at full amount.
// The tests read derived settings and gate values directly, so no audio is rendered.
class RelationWiring : public testing::Test
{
protected:
    void SetUp() override
    {
        plainPatterns (processor);
        processor.session().set ("motion", 1.0f);
        processor.session().set ("b1_relation", 1.0f); // BODY yields to
        processor.session().set ("b1_source", 0.0f);   // BASS
        processor.session().set ("b1_interaction", 1.0f);
    }

    CorvanileProcessor processor;
};

// In the plain pattern BODY is empty on step 2, so it would be silent there even without the
// relation. The added hit makes the silence prove the ducking.
TEST_F (RelationWiring, YieldDucksUnderAnOpenSource)
{
    // Step 2: BASS plays its even steps; give BODY a hit there too.
    processor.session().set ("b1_s2", 1.0f);
    const auto settings = Access::settings (processor);
    ASSERT_TRUE (settings.bands[1].relationActive);
    // The position is in beats. Step 2 starts at 2 * 0.25 = 0.5, and 0.05 more is a fifth of the
    // step, well inside the gate width of 0.5.
    const auto gates = Access::gates (processor, settings, 2 * 0.25 + 0.05);
    EXPECT_GT (gates.firstPass[0], 0.99f) << "BASS open at step 2";
    EXPECT_NEAR (gates.amount[1], 0.0f, 1.0e-6f) << "BODY silent under an open source at amount 1";
}

TEST_F (RelationWiring, ConditionsThatRemoveARelation)
{
    struct Case
    {
        const char* what;
        std::function<void (CorvanileProcessor&)> change;
    };

    // The self-source row points BODY, band 1, at index 1. The solo row solos BODY, which leaves
    // its source BASS outside the solo.
    const Case cases[]{
        { "motion off", [] (CorvanileProcessor& p) { p.session().set ("motion", 0.0f); } },
        { "source is itself", [] (CorvanileProcessor& p) { p.session().set ("b1_source", 1.0f); } },
        { "source muted", [] (CorvanileProcessor& p) { p.session().set ("b0_mute", 1.0f); } },
        { "source excluded by a solo", [] (CorvanileProcessor& p) { p.session().set ("b1_solo", 1.0f); } },
        { "amount 0", [] (CorvanileProcessor& p) { p.session().set ("b1_interaction", 0.0f); } },
    };

    for (const auto& row : cases)
    {
        SetUp();
        row.change (processor);
        const auto settings = Access::settings (processor);
        EXPECT_FALSE (settings.bands[1].relationActive) << row.what;
    }
}

TEST_F (RelationWiring, RelationsReadOnlyFirstPassValues)
{
    // BASS answers BODY while BODY yields to BASS: neither sees the other's result.
    processor.session().set ("b0_relation", 2.0f);
    processor.session().set ("b0_source", 1.0f);
    processor.session().set ("b0_interaction", 1.0f);
    const auto settings = Access::settings (processor);

    // The positions fall in different steps and at different depths within them: 0.03 is early in
    // step 0, 0.3 is in step 1, and 2.71 is late in step 10, past the half-step gate width.
    for (double position : { 0.03, 0.3, 0.55, 1.1, 2.71 })
    {
        // A copy with both relations switched off supplies the gates as they are before relations
        // act. The fixture's amount is 1, so a yield multiplies BODY by one minus the BASS gate.
        // Using the BASS value after its own answer would break this equality and make the result
        // depend on band order.
        auto unrelated = settings;
        unrelated.bands[0].relationActive = unrelated.bands[1].relationActive = false;
        const auto base = Access::gates (processor, unrelated, position);
        const auto related = Access::gates (processor, settings, position);
        EXPECT_NEAR (related.amount[1], base.amount[1] * (1.0f - base.firstPass[0]), 1.0e-6f) << position;
    }
}

TEST_F (RelationWiring, AnswerLocatesTheSourceHalfAStepLaterWithItsSwing)
{
    // BODY answers BASS half a step late, BASS swung; BODY's own shape applies to the reply.
    processor.session().set ("b1_relation", 2.0f);
    processor.session().set ("b1_reply", 0.0f);
    processor.session().set ("swing", 0.8f);
    processor.session().set ("b0_depth", 1.0f);
    const auto settings = Access::settings (processor);
    const auto& body = settings.bands[1];
    const auto& bass = settings.bands[0];

    for (double position : { 0.1, 0.26, 0.4, 0.77, 1.9 })
    {
        // Reply 0 means half a step, here 0.125 beats. Position 0.1 therefore becomes -0.025,
        // which also exercises locating a step before the start of the cycle. The 0.8 in the next
        // call repeats the swing set above.
        const double delayed = position - 0.5 * bass.timing.stepBeats();
        const auto source =
            corvanile::locateStep (delayed, bass.timing.cycleBeats, bass.timing.steps, 0.0, 0.8);
        const float velocity = bass.velocity[(size_t) source.index];
        // The reply takes its step, velocity and step length from BASS, but width, attack and
        // release from BODY. BODY's own pattern does not enter the expected value.
        const float envelope =
            corvanile::gateEnvelope (source.fraction * bass.timing.stepSeconds,
                                     body.width * bass.timing.stepSeconds, body.attackMs, body.releaseMs);
        EXPECT_NEAR (Access::gates (processor, settings, position).amount[1], velocity * envelope, 1.0e-5f)
            << position;
    }
}

// The conversation counts as enabled only when motion is on and a section is both on and above
// amount 0; the checks add and remove these one at a time. Relay's amount is not set before the
// first true result, so the test relies on a default above 0.
TEST (ConversationControls, EnabledAndEligibleReadTheRawParameters)
{
    CorvanileProcessor processor;
    plainPatterns (processor);
    EXPECT_FALSE (processor.session().conversationEnabled());

    processor.session().set ("convRelayOn", 1.0f);
    EXPECT_FALSE (processor.session().conversationEnabled()) << "motion is off";
    processor.session().set ("motion", 1.0f);
    EXPECT_TRUE (processor.session().conversationEnabled());
    processor.session().set ("convRelayAmount", 0.0f);
    EXPECT_FALSE (processor.session().conversationEnabled());

    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE (processor.session().conversationBandEligible (b)) << b;

    // Each of the first three bands loses eligibility for a different reason. AIR alone stays
    // eligible, so the later check with 99 can only succeed if the index clamps to the top band.
    processor.session().set ("b0_mute", 1.0f);
    processor.session().set ("b1_convProtect", 1.0f);
    processor.session().set ("b2_convJoin", 0.0f);
    EXPECT_FALSE (processor.session().conversationBandEligible (0)) << "muted";
    EXPECT_FALSE (processor.session().conversationBandEligible (1)) << "keeps its rhythm";
    EXPECT_FALSE (processor.session().conversationBandEligible (2)) << "not joined";
    EXPECT_TRUE (processor.session().conversationBandEligible (3));
    EXPECT_TRUE (processor.session().conversationBandEligible (99)) << "clamped to AIR";

    processor.session().set ("b0_solo", 1.0f);
    EXPECT_FALSE (processor.session().conversationBandEligible (3)) << "excluded by a solo";

    processor.session().set ("b0_solo", 0.0f);

    // Locks only the 16 steps that play. Slots 16 to 31 stay unprotected, which shows that steps
    // beyond the band's count are not considered.
    for (int j = 0; j < 16; ++j)
        processor.session().set ("b3_lock" + juce::String (j), 1.0f);

    EXPECT_FALSE (processor.session().conversationBandEligible (3)) << "every step protected";
}

TEST (ConversationControls, RecipesSetTheSectionsAndReleaseTheRelations)
{
    CorvanileProcessor processor;
    processor.session().set ("b2_relation", 2.0f);
    processor.session().set ("b2_source", 0.0f);
    processor.session().set ("b2_interaction", 0.42f);
    // Clears the flag raised by the writes above, so the modified state checked later must come
    // from the recipe itself.
    processor.session().clearModified();

    processor.session().applyConversationRecipe (5);

    // Reads the stored parameter value by identifier, in real units rather than the normalised 0
    // to 1 range.
    auto value = [&] (const char* id)
    { return processor.session().tree().getRawParameterValue (id)->load(); };
    EXPECT_TRUE (processor.session().presetIdentity().modified);
    EXPECT_EQ (value ("b2_relation"), 0.0f);
    EXPECT_EQ (value ("b2_source"), 0.0f) << "source kept";
    EXPECT_NEAR (value ("b2_interaction"), 0.42f, 1.0e-6f) << "amount kept";

    for (const char* section :
         { "convRelayOn", "convPocketOn", "convPhraseOn", "convHandoffOn", "convEnsembleOn" })
        EXPECT_EQ (value (section), 1.0f) << section;
}

// Takes one processor through playing, silence and bypass. A value of -1 means that there is no
// speaker or bar to show.
TEST (ConversationThroughTheProcessor, PublishesTurnsWhileAudioPlaysAndIdlesOtherwise)
{
    ProcessorHarness harness (rate, 512, 2);
    auto& processor = harness.processor;
    plainPatterns (processor);
    processor.session().set ("motion", 1.0f);
    processor.session().set ("convRelayOn", 1.0f);
    processor.session().set ("convRelayAmount", 1.0f);
    processor.session().requestRestart();

    harness.render (testSignal (48000, rate));
    EXPECT_GE (processor.session().status().conversationSpeaker, 0);
    EXPECT_GE (processor.session().status().conversationPrevious, 0);
    EXPECT_GE (processor.session().status().conversationBar, 0);

    // One second of silence is far longer than the 80 ms limit, so the status has time to go idle
    // before the render ends.
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    harness.render (silence);
    EXPECT_EQ (processor.session().status().conversationSpeaker, -1) << "no input for 80 ms";
    EXPECT_EQ (processor.session().status().conversationBar, -1);

    // The second argument bypasses the processor. The input is a real signal again, so an idle
    // status here cannot be put down to silence.
    harness.render (testSignal (4800, rate), true);
    EXPECT_EQ (processor.session().status().conversationSpeaker, -1) << "bypassed";

    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (processor.session().status().conversationLevel[(size_t) b], 0.0f);
}
} // namespace
