/*
 * Gathers one block's settings from the session's parameters into plain structures.
 * readBlockSettings takes the global values first, then collects solo and mute for all bands,
 * because a band's audibility depends on the others, and only then fills in the bands. The stage
 * is read when its master switch is on, and deriveBandSettings runs last on the filled structure.
 * The tempo comes from the caller's BlockClock, so that has to be resolved beforehand.
 */
#include "session/BlockReading.h"

#include "rhythm/Rules.h"

#include <algorithm>
#include <cmath>

namespace corvanile
{
namespace
{
// Motion off and a switched-off section both come out as 0, which is how conversationActive
// expects to see them.
std::array<float, conversationSections.size()> conversationTargets (const GlobalParameters& globals,
                                                                    bool motion) noexcept
{
    std::array<float, conversationSections.size()> targets{};

    if (!motion)
        return targets;

    // The index pairs a target with its section, so globals.sections must keep the order of
    // conversationSections.
    for (size_t s = 0; s < targets.size(); ++s)
        targets[s] = globals.sections[s].on.on() ? globals.sections[s].amount.value() : 0.0f;

    return targets;
}

ConversationOptions readConversationOptions (const GlobalParameters& globals) noexcept
{
    // These tables are indexed by the parameter's whole value, so their order and length must
    // match the parameter's choices: value 1 selects 4 phrase bars or 1.0 turn bars.
    constexpr int phraseBarChoices[]{ 2, 4, 8 };
    constexpr double turnChoices[]{ 0.5, 1.0, 2.0 };

    ConversationOptions options;
    options.relayStyle = globals.relayStyle.whole();
    // The parameter counts from 0 and the option from 1, so a stored 0 means one voice.
    options.pocketVoices = globals.pocketBudget.whole() + 1;
    options.phraseBars = phraseBarChoices[globals.phraseBars.whole()];
    options.phraseForm = globals.phraseForm.whole();
    options.handoffPath = globals.handoffPath.whole();
    options.ensembleMode = globals.ensembleMode.whole();
    options.leader = globals.leader.whole();
    options.turnBars = turnChoices[globals.turnLength.whole()];
    return options;
}
} // namespace

// Writes into the caller's block and leaves positions and extents past a band's step count as they
// were, so a reused block can still hold older values there.
void readStageBlock (const Session& session, StageBlock& stage) noexcept
{
    const auto& globals = session.global();
    stage.global.master = globals.stageMaster.on();
    stage.global.headphones = globals.spaceMode.choice() == choice::headphones;
    stage.global.space3d = globals.space3d.on();
    stage.global.panOnly = globals.panOnly.on();

    // Each band's centre: the geometric middle of its crossovers (40 Hz and 16 kHz at the ends).
    const std::array<float, 5> edges{ 40.0f, globals.cut[0].value(), globals.cut[1].value(),
                                      globals.cut[2].value(), 16000.0f };
    std::array<float, numBands> bandCentresHz{};
    // Edges of 40 and 160 Hz give sqrt (6400) = 80 Hz, the middle by ear rather than the
    // arithmetic 100. The floor of 1 Hz keeps a zero or negative cutoff from giving a centre of 0
    // or an invalid root.
    for (size_t b = 0; b < (size_t) numBands; ++b)
        bandCentresHz[b] = std::sqrt (std::max (edges[b], 1.0f) * std::max (edges[b + 1], 1.0f));

    for (int b = 0; b < numBands; ++b)
    {
        const auto& parameters = session.band (b);
        auto& band = stage.bands[(size_t) b];
        // The cast is unchecked, so the enumerators of StageRenderer, and of StageRule below, must
        // stay in the order of their parameters' choices.
        band.renderer = (StageRenderer) parameters.renderer.whole();
        band.panWidth = parameters.panWidth.value();
        band.roomSize = parameters.space.value();
        band.tonePreserve = parameters.tonePreserve.value();
        band.nearRange = parameters.nearRange.value();
        band.rule = (StageRule) parameters.spaceRule.whole();
        band.seed = parameters.spaceSeed.whole();
        band.random = parameters.spaceRandom.on();
        band.heightEnable = parameters.heightEnable.on();
        band.heightOffset = parameters.heightOffset.value();
        band.orbitRadius = parameters.orbitRadius.value();
        band.orbitTiltDegrees = parameters.orbitTilt.value();
        band.orbitHeadingDegrees = parameters.orbitHeading.value();
        band.orbitReverse = parameters.orbitReverse.on();
        band.centreHz = bandCentresHz[(size_t) b];

        // Only the steps the band plays can carry a hit (Fixed reads step 0, always among them).
        const int steps = parameters.steps.whole();
        // Starts at zero, so planHits sees silence on steps past the band's length even if their
        // parameters hold a velocity.
        std::array<float, maxSteps> velocities{};
        for (size_t j = 0; j < (size_t) steps; ++j)
        {
            band.positions[j] = { parameters.x[j].value(), parameters.y[j].value(), parameters.z[j].value() };
            band.extent[j] = parameters.extent[j].value();
            velocities[j] = parameters.velocity[j].value();
        }
        stage.plans[(size_t) b] = planHits (velocities, steps);
    }
}

BlockSettings readBlockSettings (const Session& session, const BlockClock& clock) noexcept
{
    const auto& globals = session.global();

    BlockSettings settings;
    settings.motion = globals.motion.on();
    settings.swing = globals.swing.value();
    settings.stereo = globals.stereo.value();
    // Motion off is expressed as an evolution amount of 0, while the seed and phrase length are
    // still read.
    settings.evolution.amount = settings.motion ? globals.evolve.value() : 0.0f;
    settings.evolution.seed = (uint32_t) readWhole (globals.seed.rawValue(), 1, 999);
    settings.evolution.phraseLength = phraseLengths[(size_t) globals.returnBars.whole()];
    settings.autoLevel = globals.autoLevel.on();
    // Converts decibels to a linear factor: 6 dB gives 10^0.3, about 2.
    settings.maximumMakeup = std::pow (10.0f, globals.makeupMax.value() / 20.0f);
    settings.cutoffs = { globals.cut[0].value(), globals.cut[1].value(), globals.cut[2].value() };
    settings.mix = globals.mix.value();
    settings.outputGain = decibelsToGain (globals.output.value());
    settings.conversationTargets = conversationTargets (globals, settings.motion);
    settings.conversation = readConversationOptions (globals);

    std::array<BandVoicing, numBands> voicing{};

    for (int b = 0; b < numBands; ++b)
        voicing[(size_t) b] = { session.band (b).solo.on(), session.band (b).mute.on() };

    for (int b = 0; b < numBands; ++b)
    {
        const auto& parameters = session.band (b);
        auto& band = settings.bands[(size_t) b];

        // Passes unrounded values, since makeBandTiming does the rounding and clamping itself. The
        // host's tempo, when there is one, is already in clock.tempo.
        band.timing = makeBandTiming (parameters.steps.value(), parameters.numerator.value(),
                                      parameters.denominator.value(), parameters.stepMode.value(),
                                      parameters.rate.value(), parameters.phase.value(), clock.tempo);
        band.width = parameters.width.value();
        band.attackMs = parameters.attack.value();
        band.releaseMs = parameters.release.value();
        band.depth = parameters.depth.value();
        band.gain = decibelsToGain (parameters.gain.value());
        band.audible = audibleWithSolo (voicing, b);

        // Reads the full array, unlike the stage above, so velocities and locks past the band's
        // step count are carried along too.
        for (int j = 0; j < maxSteps; ++j)
        {
            band.velocity[(size_t) j] = parameters.velocity[(size_t) j].value();
            band.locked[(size_t) j] = parameters.lock[(size_t) j].on();
        }

        // With motion off the relation reads as independent, for which relatedGateAmount returns
        // the band's own amount.
        band.relation = settings.motion ? parameters.relation.choice() : Relation::independent;
        band.source = parameters.source.whole();
        band.amount = parameters.interaction.value();
        band.replySteps = replySteps[(size_t) parameters.reply.whole()];

        band.joined = parameters.joined.on();
        band.keepRhythm = parameters.keepRhythm.on();
        band.priority = parameters.priority.value();
    }

    // The Stage's settings only matter while it is on.
    if (globals.stageMaster.on())
        readStageBlock (session, settings.stage);

    // Must follow the loop and the stage reading, so that it works on settings that are already
    // filled in.
    deriveBandSettings (settings, clock.tempo);
    return settings;
}
} // namespace corvanile
