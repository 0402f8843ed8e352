/*
 * Renders one audio block. render follows the clock, takes the parameters once through
 * readBlockSettings and then works in chunks of up to 64 samples: gate targets first, then band
 * split and dry delay, then the output stage, which writes over the input. Gate targets come from
 * runBasicGate while the bands are independent; otherwise evaluateMotionFrame computes control
 * points ahead of time and render interpolates between them. Both paths advance the same beat
 * position, and the smoothers, rings and control points carry over from block to block, so blocks
 * have to be rendered in order.
 */
#include "PluginProcessor.h"

#include "engine/BandStage.h"
#include "engine/BlockSettings.h"
#include "parameters/ParameterRead.h"
#include "rhythm/Relations.h"

namespace
{
using corvanile::maxSteps;
using corvanile::numBands;

// These are time constants, not full ramp lengths: after one of them a smoothed value has covered
// about 63 percent of the way to its target.
constexpr double bandSmoothingSeconds = 0.0005;
constexpr double makeupSmoothingSeconds = 0.18;
constexpr double energySmoothingSeconds = 0.35;
constexpr double conversationSmoothingSeconds = 0.02;
// Slightly under full scale, so a sample of exactly 1.0 or -1.0 counts as clipped even after small
// rounding losses.
constexpr float clipThreshold = 0.999f;

// The share of the remaining distance that a smoother covers per sample. For 0.0005 s at 48 kHz
// the constant spans 24 samples and the result is 1 - exp(-1/24), about 0.041. The time constant
// and sample rate must both be above zero.
double onePole (double timeConstantSeconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (timeConstantSeconds * sampleRate));
}

// Not finite or beyond 1e12 in magnitude becomes 0 (a NaN fails the comparison too).
float conditioned (float sample) noexcept
{
    return std::abs (sample) <= 1.0e12f ? sample : 0.0f;
}

// Ring copies of count samples starting at slot start (wrapping; count at most the ring length).
void copyFromRing (const float* ring, int ringLength, int start, float* destination, int count) noexcept
{
    // The caller may pass one slot past the end (write position + 1), which the modulo turns into
    // slot 0. With a ring of 100, start 98 and count 5, two values come from slots 98 and 99 and
    // three from slots 0 to 2.
    start %= ringLength;
    const int first = std::min (count, ringLength - start);
    std::copy_n (ring + start, first, destination);
    std::copy_n (ring, count - first, destination + first);
}

// The mirror of copyFromRing, with the same split at the ring's end. A count above the ring length
// would run past the end in the second copy.
void copyIntoRing (float* ring, int ringLength, int start, const float* source, int count) noexcept
{
    start %= ringLength;
    const int first = std::min (count, ringLength - start);
    std::copy_n (source, first, ring + start);
    std::copy_n (source + first, count - first, ring);
}

// The unswung track q + i × advance of sample i, wrapped into the cycle (0 .. steps).
double trackAt (double start, double advance, int i, double steps) noexcept
{
    // Multiplying from the chunk's start, instead of adding the advance sample by sample, keeps
    // rounding errors from piling up within the chunk.
    double q = start + i * advance;

    // One subtraction covers a normal wrap: with 16 steps, 16.1 becomes 0.1. The slower fmod is
    // reached only if the position is still a whole cycle or more too far, as with very short
    // cycles.
    if (q >= steps)
    {
        q -= steps;

        if (q >= steps)
            q = std::fmod (q, steps);
    }

    return q;
}

// Positions within a billionth of a cycle of either end are treated as the exact start. Otherwise
// a rounding error just below the wrap would place the downbeat's sample at the end of the last
// step and read the wrong velocity.
corvanile::StepLocation locateOnTrack (const corvanile::CycleLocator& locator, double q) noexcept
{
    const double steps = locator.steps;
    const double snapWidth = steps * 1e-9;
    return locator.fromUnswung ((q < snapWidth || steps - q < snapWidth) ? 0.0 : q);
}

// One band's own gate over length samples, without motion: writes the band gain and shape targets
// of samples 0 .. length - 1 (entry `band` of each) and advances the track. Within one step the
// envelope rises, holds and falls, so a run that begins and ends inside the hold, or begins after
// the gate has closed, holds one value throughout and is filled without evaluating every sample.
// Returns the step of the last sample. Audio thread.
int runBasicGate (const corvanile::BandSettings& band, double& track, double advance, int length,
                  float audibleGain, float audibleWeight, size_t bandIndex, corvanile::BandFloats* gainTargets,
                  corvanile::BandFloats* shapeTargets) noexcept
{
    const auto& locator = band.locator;
    const double steps = locator.steps;
    const double start = track;
    // The end is the track at the chunk's last sample, while the stored track moves one sample
    // further, to where the next chunk begins.
    const double end = trackAt (start, advance, length - 1, steps);
    track = trackAt (start, advance, length, steps);

    const auto first = locateOnTrack (locator, start);
    const auto last = locateOnTrack (locator, end);
    const float velocity = band.velocity[(size_t) first.index];
    const double firstElapsed = first.fraction * band.timing.stepSeconds;
    // Equal step indices are not enough: in a one-step cycle a chunk may go from 0.9 through the
    // wrap to 0.1 and report step 0 at both ends. Requiring the end not to lie before the start
    // sends that case to the loop below.
    const bool sameStep = end >= start && last.index == first.index;

    if (sameStep)
    {
        // The gate time itself already counts as closed.
        const bool closed = ! (firstElapsed < band.shape.gate);
        const float firstEnvelope = band.shape.at (firstElapsed);

        // The envelope has a single plateau, so if it is exactly 1 at both the first and last
        // sample, it is 1 at every sample between them. Equal values on a slope would not prove
        // this, hence the comparison with 1.
        if (closed || (firstEnvelope == 1.0f && band.shape.at (last.fraction * band.timing.stepSeconds) == 1.0f))
        {
            // Depth blends between an open band and the pattern. With depth 0.8, velocity 0.5 and
            // a full envelope, the gain is 0.8 * 0.5 + 0.2 = 0.6, while the shape, which leaves
            // velocity out, is 0.8 * 1 + 0.2 = 1.
            const float amount = velocity * firstEnvelope;
            // Below a velocity of 0.01 the envelope is scaled down by velocity * 100, so the shape
            // fades to nothing with the note instead of jumping. Velocity 0.005 gives half the
            // envelope, 0 gives 0, and at 0.01 both branches agree.
            const float unweighted = velocity >= 0.01f ? firstEnvelope : amount * 100.0f;
            const float gain = audibleGain * (band.depth * amount + band.keepOpen);
            const float shape = audibleWeight * (band.depth * std::min (1.0f, unweighted) + band.keepOpen);

            for (int i = 0; i < length; ++i)
            {
                gainTargets[i][bandIndex] = gain;
                shapeTargets[i][bandIndex] = shape;
            }

            return first.index;
        }
    }

    int step = 0;

    // The general case: the chunk crosses a step boundary or lies on a slope. Each sample finds
    // its own step, so velocity can change in the middle of a chunk. The formulas are those of the
    // constant case above, and changing one without the other would make the level jump between
    // chunks.
    for (int i = 0; i < length; ++i)
    {
        const auto location = locateOnTrack (locator, trackAt (start, advance, i, steps));
        step = location.index;
        const float stepVelocity = band.velocity[(size_t) step];
        const float envelope = band.shape.at (location.fraction * band.timing.stepSeconds);
        const float amount = stepVelocity * envelope;
        const float unweighted = stepVelocity >= 0.01f ? envelope : amount * 100.0f;
        gainTargets[i][bandIndex] = audibleGain * (band.depth * amount + band.keepOpen);
        shapeTargets[i][bandIndex] = audibleWeight * (band.depth * std::min (1.0f, unweighted) + band.keepOpen);
    }

    return step;
}
} // namespace

// Reads the parameters once per block, so that all chunks and both channels work from the same
// values. Two passes over the bands are needed, because relations and reply shapes depend on the
// timing and audibility of another band, which may come later in the order.
corvanile::BlockSettings CorvanileProcessor::readBlockSettings (const corvanile::BlockClock& clock) const noexcept
{
    using namespace corvanile;

    BlockSettings settings;
    settings.motion = readSwitch (globals.motion);
    settings.swing = read (globals.swing);
    settings.stereo = read (globals.stereo);
    // With motion off, evolution is forced to 0 here and every relation to independent further
    // down, whatever their own controls say. That is part of what lets render choose the basic
    // gates.
    settings.evolution.amount = settings.motion ? read (globals.evolve) : 0.0f;
    settings.evolution.seed = (uint32_t) readWhole (globals.seed, 1, 999);
    settings.evolution.phraseLength = phraseLengths[(size_t) readWhole (globals.returnBars, 0, 3)];
    settings.autoLevel = readSwitch (globals.autoLevel);
    // Decibels to a linear factor: 12 dB gives 10^0.6, about 3.98.
    settings.maximumMakeup = std::pow (10.0f, read (globals.makeupMax) / 20.0f);

    bool anySolo = false;

    // All solo switches have to be known before any band's audibility is decided, since a solo on
    // the last band silences the first.
    for (auto& band : bands)
        anySolo = anySolo || readSwitch (band.solo);

    for (int b = 0; b < numBands; ++b)
    {
        const auto& pointers = bands[(size_t) b];
        auto& band = settings.bands[(size_t) b];

        band.timing = makeBandTiming (read (pointers.steps), read (pointers.num), read (pointers.den),
                                      read (pointers.stepMode), read (pointers.rate), read (pointers.phase),
                                      clock.tempo);
        band.locator = CycleLocator (band.timing.cycleBeats, band.timing.steps, settings.swing);
        band.width = read (pointers.width);
        band.attackMs = read (pointers.attack);
        band.releaseMs = read (pointers.release);
        band.depth = read (pointers.depth);
        band.keepOpen = 1.0f - band.depth;
        band.gain = decibelsToGain (read (pointers.gain));
        // Mute wins over solo: a band with both switches on is silent, yet its solo still silences
        // the bands without one.
        band.audible = ! readSwitch (pointers.mute) && (! anySolo || readSwitch (pointers.solo));

        band.hasNotes = false;
        band.hasUnprotectedStep = false;

        for (int j = 0; j < maxSteps; ++j)
        {
            band.velocity[(size_t) j] = read (pointers.velocity[(size_t) j]);
            band.locked[(size_t) j] = readSwitch (pointers.lock[(size_t) j]);

            // All slots are read, but only steps inside the current pattern length count as notes
            // or as unprotected. A note left in step 12 of an 8-step pattern does not make the
            // band eligible.
            if (j < band.timing.steps)
            {
                band.hasNotes = band.hasNotes || band.velocity[(size_t) j] > 0.01f;
                band.hasUnprotectedStep = band.hasUnprotectedStep || ! band.locked[(size_t) j];
            }
        }

        band.relation = settings.motion ? static_cast<Relation> (readWhole (pointers.relation, 0, 3))
                                        : Relation::independent;
        band.source = readWhole (pointers.source, 0, 3);
        band.amount = read (pointers.interaction);
        band.replySteps = replySteps[(size_t) readWhole (pointers.reply, 0, 3)];

        band.joined = readSwitch (pointers.convJoin);
        band.keepRhythm = readSwitch (pointers.convProtect);
        band.priority = read (pointers.convPriority);
    }

    // The second pass, once every band's timing and audibility are settled.
    for (int b = 0; b < numBands; ++b)
    {
        auto& band = settings.bands[(size_t) b];
        const auto& source = settings.bands[(size_t) band.source];
        // Width is a fraction of a step, turned into seconds here: a width of 0.5 with steps of
        // 0.125 s opens the gate for 0.0625 s.
        band.shape = GateShape (band.width * band.timing.stepSeconds, band.attackMs, band.releaseMs);
        // An answer runs through the source's pattern, so the reply gate is measured against the
        // source's step length, with this band's own width, attack and release.
        band.replyShape = GateShape (band.width * source.timing.stepSeconds, band.attackMs, band.releaseMs);
        // 15 / tempo is a quarter of a beat in seconds. At 120 BPM that is 0.125 s, which gives an
        // accent gate of 0.06875 s.
        band.accentShape = GateShape (0.55 * 15.0 / clock.tempo, band.attackMs, band.releaseMs);
        // A relation to the band itself, to an inaudible source or with amount 0 counts as none,
        // so it neither costs the relation pass nor blocks the basic gates.
        band.relationActive = band.relation != Relation::independent && band.source != b
                              && settings.bands[(size_t) band.source].audible && band.amount > 0.0f;
        settings.anyRelation = settings.anyRelation || band.relationActive;
        band.eligible = band.audible && band.hasNotes && band.hasUnprotectedStep && band.joined && ! band.keepRhythm;
    }

    return settings;
}

// Processes the buffer in place. Bypass does not skip the work: gates, splitter, rings and level
// followers keep running, so leaving bypass crossfades into a signal that is already settled.
void CorvanileProcessor::render (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    using namespace corvanile;

    const juce::ScopedNoDenormals noDenormals;

    // Loaded once, so the whole block uses a single splitter and latency even if the value changes
    // meanwhile. A change resets the state before any processing, since the two splitters differ
    // in their latency and with it in the length of the dry ring.
    const int revision = processingRevision.load();

    if (revision != previousBlockRevision)
    {
        reset();
        previousBlockRevision = revision;
    }

    const int numSamples = buffer.getNumSamples();

    // Leaves before the restart request and the first-block flag are taken, so both wait for a
    // block that has samples.
    if (numSamples <= 0)
        return;

    //==============================================================================
    // Clock.
    if (restartRequest.exchange (false))
    {
        // The smoothed conversation amounts go to zero along with the position, so after a restart
        // they fade in again from nothing.
        beatPosition = 0.0;
        conversationAmounts.fill (0.0f);
    }

    // The transport is followed even while sync is off, so that switching sync on finds it.
    const auto host = followHostTransport (numSamples);
    const bool followsHost = host.has_value() && readSwitch (globals.sync);
    // A null host pointer makes the clock run on from the stored beat position at the plugin's own
    // tempo.
    const auto clock =
        resolveBlockClock (beatPosition, read (globals.bpm), followsHost ? &*host : nullptr, sampleRate);
    beatPosition = clock.beatPosition;
    currentTempo = (float) clock.tempo;
    hostSynced = clock.hostSynced;
    hostStopped = clock.hostStopped;

    const bool legacy = revision < 2;
    const int latency = legacy ? Splitter::latency : precisionLatency.load();
    // Audio leaving the splitter is latency samples old, so gates are looked up that much earlier
    // in the beat. At 120 BPM and 48 kHz, 480 samples make 0.02 beats. No offset is applied while
    // synced to a host that compensates the latency.
    const double latencyBeats =
        (clock.hostSynced && hostCompensatesLatency ? 0 : latency) * clock.beatsPerSample;
    const int ringLength = latency + 1;

    //==============================================================================
    // Per-block settings.
    const auto settings = readBlockSettings (clock);
    phraseLength = settings.evolution.phraseLength;

    if (legacy)
    {
        legacySplitter.setCutoffs ({ read (globals.cut[0]), read (globals.cut[1]), read (globals.cut[2]) });
    }
    else
    {
        precisionSplitter.setTargetCutoffs ({ read (globals.cut[0]), read (globals.cut[1]), read (globals.cut[2]) });
    }

    // At most two channels are processed, which is what the per-channel arrays below have room
    // for.
    const int processedChannels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    const int writtenChannels = std::min (buffer.getNumChannels(), getTotalNumOutputChannels());

    // Channels without processed input may arrive with arbitrary contents, so they are silenced
    // first.
    for (int c = processedChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    const float bypassTarget = bypassed ? 1.0f : 0.0f;

    // On the first block the crossfade starts at its final state; a ramp from the old value would
    // be an audible fade at the start of playback.
    if (firstBlock.exchange (false))
        bypassSmoother.setCurrentAndTargetValue (bypassTarget);
    else
        bypassSmoother.setTargetValue (bypassTarget);

    mixSmoother.setTargetValue (read (globals.mix));
    outputSmoother.setTargetValue (decibelsToGain (read (globals.output)));

    const auto conversationTarget = conversationTargets (settings.motion);
    const auto conversationOptions = readConversationOptions();
    bool conversationRuns = false;

    // An amount that is still fading out keeps the conversation running after its switch is off;
    // stopping at once would cut the effect instead of letting it ramp down.
    for (size_t s = 0; s < conversationAmounts.size(); ++s)
        conversationRuns = conversationRuns || conversationTarget[s] > 0.0f || conversationAmounts[s] > 0.0f;

    std::array<bool, 4> eligible {};

    for (int b = 0; b < numBands; ++b)
        eligible[(size_t) b] = settings.bands[(size_t) b].eligible;

    const float bandCoefficient = (float) onePole (bandSmoothingSeconds, sampleRate);
    const float makeupCoefficient = (float) onePole (makeupSmoothingSeconds, sampleRate);
    const double energyCoefficient = onePole (energySmoothingSeconds, sampleRate);
    const float conversationCoefficient = (float) onePole (conversationSmoothingSeconds, sampleRate);
    // Activity is held for 80 ms after the last audible input sample, 3840 samples at 48 kHz.
    const int activityHold = (int) (0.08 * sampleRate);
    // With no input channels the factor is 0 instead of a division by zero; the loops over the
    // inputs then do not run.
    const double inverseChannelCount = processedChannels > 0 ? 1.0 / processedChannels : 0.0;

    std::array<float, numBands> bandPeak {};
    bool clipped = false;
    float lastMix = mixSmoother.getCurrentValue();
    double position = beatPosition;
    double lastGatePosition = position - latencyBeats;

    // Gate values depend on the channel only through the right channel's stereo offset, so without
    // an offset both channels share one evaluation.
    const int gateChannels = (processedChannels > 1 && settings.stereo != 0.0) ? 2 : 1;

    std::array<float, numBands> audibleGain {}, audibleWeight {};

    // An inaudible band is not skipped but given targets of 0, so the band smoothing fades it out
    // when it is muted and in when it returns.
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];
        audibleGain[(size_t) b] = band.audible ? band.gain : 0.0f;
        audibleWeight[(size_t) b] = band.audible ? 1.0f : 0.0f;
    }

    EvolvedVelocities evolved (settings);
    // The basic path reads the stored velocities directly and handles each band alone, so it is
    // valid only while no conversation, relation or evolution can alter a gate.
    const bool basicGates = ! conversationRuns && ! settings.anyRelation && settings.evolution.amount <= 0.0f;

    // Basic gates: each band's position within its cycle, in unswung steps, located exactly at the
    // block start and then advanced by a constant amount per sample.
    std::array<std::array<double, numBands>, 2> unswung {};
    std::array<double, numBands> unswungAdvance {};

    if (basicGates)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = settings.bands[(size_t) b];
            // Cycles per sample times steps per cycle. At 120 BPM and 48 kHz, a 4-beat cycle of 16
            // steps advances by 1/6000 step per sample.
            unswungAdvance[(size_t) b] = clock.beatsPerSample * band.locator.inverseCycle * band.timing.steps;

            for (int c = 0; c < gateChannels; ++c)
                unswung[(size_t) c][(size_t) b] = band.locator.unswungAt ((beatPosition - latencyBeats) * band.locator.inverseCycle
                                                                         + channelPhase (settings, b, c));
        }
    }

    // Motion path: the control points must still lie where this block expects them, or the clock
    // has jumped, the tempo changed or the basic gates ran meanwhile; then the points start afresh.
    const double controlSpan = motionInterval * clock.beatsPerSample;
    const float inverseInterval = 1.0f / (float) motionInterval;
    // The part of the distance to a target that is left after a full interval of per-sample
    // smoothing, in closed form, so that the amounts at the next control point can be predicted
    // without running the loop.
    const float controlDecay = (float) std::pow (1.0 - (double) conversationCoefficient, (double) motionInterval);

    if (basicGates)
    {
        motionPrimed = false;
    }
    else if (motionPrimed)
    {
        // Where the next point should lie, seen from this block: its start plus the samples left
        // in the countdown. A difference of more than a thousandth of a sample counts as a jump.
        // The negated comparison also starts afresh if the difference is not a number.
        const double expected = (beatPosition - latencyBeats) + motionCountdown * clock.beatsPerSample;

        if (! (std::abs (expected - motionNextPosition) <= 1.0e-3 * clock.beatsPerSample))
            motionPrimed = false;
    }

    // The smoothed conversation amounts only need updating while one of them still moves.
    bool amountsMoving = false;

    for (size_t s = 0; s < conversationAmounts.size(); ++s)
        amountsMoving = amountsMoving || (conversationRuns && conversationAmounts[s] != conversationTarget[s]);

    float* const* channelData = buffer.getArrayOfWritePointers();
    analyzer.beginBlock (numSamples);

    // The block runs in chunks: first the gates and the split of every sample of the chunk, then the
    // gain stage and the output. Each pass stays small enough to stay in the first-level cache.
    constexpr int chunkLength = 64;
    std::array<std::array<BandFloats, chunkLength>, 2> chunkGainTarget, chunkShapeTarget;
    std::array<std::array<float, chunkLength>, 2> chunkInput {}, chunkDry {};
    std::array<std::array<BandSamples, chunkLength>, 2> chunkBands;

    // The gain stage, level compensation and output of one chunk. The usual stereo case gets its
    // own copy with the channel counts fixed, so its per-channel loops unroll.
    const auto runOutputStage = [&] (auto fixedChannels, int chunkStart, int length) noexcept
    {
        // Zero means that the counts are known only at run time; the processed and written channel
        // counts are then used.
        constexpr int fixed = decltype (fixedChannels)::value;
        const int inputs = fixed > 0 ? fixed : processedChannels;
        const int outputs = fixed > 0 ? fixed : writtenChannels;

        for (int i = 0; i < length; ++i)
        {
            const int n = chunkStart + i;
            // Each smoother is advanced exactly once per sample, outside the channel loops, so
            // that both channels get the same values and the ramps keep their duration for any
            // channel count.
            const float mix = mixSmoother.getNextValue();
            const float outputGain = outputSmoother.getNextValue();
            lastMix = mix;

            std::array<float, 2> wet {}, referenceSum {}, shapedSum {};
            std::array<BandFloats, 2> gatedSample {};

            for (int c = 0; c < inputs; ++c)
            {
                // The gain and shape states belong to one channel and are moved on by this call,
                // so it must run once per channel and sample, in order. Besides the wet sum it
                // returns the reference and shaped sums that drive the level compensation.
                const auto sums = runBandStage (chunkBands[(size_t) c][(size_t) i].band,
                                                chunkGainTarget[(size_t) c][(size_t) i],
                                                chunkShapeTarget[(size_t) c][(size_t) i], audibleWeight,
                                                bandCoefficient, bandGainState[(size_t) c], shapeGainState[(size_t) c],
                                                gatedSample[(size_t) c]);
                wet[(size_t) c] = sums.wet;
                referenceSum[(size_t) c] = sums.reference;
                shapedSum[(size_t) c] = sums.shaped;
            }

            // Level compensation.
            if (inputs > 0)
            {
                // Squares are summed over the channels and averaged, so both channels share one
                // makeup gain and the stereo balance stays as it is.
                double referenceInput = 0.0, shapedInput = 0.0;

                for (int c = 0; c < inputs; ++c)
                {
                    referenceInput += (double) referenceSum[(size_t) c] * referenceSum[(size_t) c];
                    shapedInput += (double) shapedSum[(size_t) c] * shapedSum[(size_t) c];
                }

                referenceEnergy += (referenceInput * inverseChannelCount - referenceEnergy) * energyCoefficient;
                shapedEnergy += (shapedInput * inverseChannelCount - shapedEnergy) * energyCoefficient;
            }

            float makeupTarget = 1.0f;

            // The floors keep near silence from producing an erratic ratio or a division by zero;
            // below them the target is unity gain.
            if (settings.autoLevel && referenceEnergy > 1.0e-9 && shapedEnergy > 1.0e-11)
            {
                // Energies are squared levels, hence the root: 0.04 against 0.01 is a ratio of 4
                // and a gain of 2, about 6 dB. Compensation only raises the level, up to the
                // configured maximum.
                const float ratio = (float) std::sqrt (referenceEnergy / shapedEnergy);
                makeupTarget = ratio < 1.0f ? 1.0f : std::min (ratio, settings.maximumMakeup);
            }

            // The follower runs even with auto level off, gliding back to 1 while the applied gain
            // is 1 at once. Switching it on again therefore continues from wherever the follower
            // has got to, not from a stale gain.
            makeupGain += (makeupTarget - makeupGain) * makeupCoefficient;
            const float appliedMakeup = settings.autoLevel ? makeupGain : 1.0f;

            for (int c = 0; c < inputs; ++c)
                wet[(size_t) c] *= appliedMakeup;

            // Meters, bypass and output.
            const float dryPart = bypassed ? 1.0f : (1.0f - mix) * outputGain;
            // The makeup is included because the gated bands used for the meters are taken before
            // it. Under bypass the meters switch to the dry bands at once, while the audio
            // crossfades.
            const float wetPart = bypassed ? 0.0f : mix * appliedMakeup * outputGain;

            for (int c = 0; c < inputs; ++c)
                trackBandPeaks (chunkBands[(size_t) c][(size_t) i].band, gatedSample[(size_t) c], dryPart, wetPart,
                                bandPeak);

            const float bypassAmount = bypassSmoother.getNextValue();

            for (int c = 0; c < outputs; ++c)
            {
                // Output channels without a matching input receive silence.
                const float drySample = c < inputs ? chunkDry[(size_t) c][(size_t) i] : 0.0f;
                const float wetSample = c < inputs ? wet[(size_t) c] : 0.0f;
                float out;

                // Full bypass copies the dry sample directly. The crossfade formula could round it
                // differently, and a wet value that is not finite would spoil the result even at
                // full bypass.
                if (bypassAmount >= 1.0f)
                {
                    out = drySample;
                }
                else
                {
                    const float processed = ((1.0f - mix) * drySample + mix * wetSample) * outputGain;
                    out = processed + (drySample - processed) * bypassAmount;
                }

                // Tested before the finite check, so an infinite sample still counts as clipping.
                // NaN fails the comparison and is just replaced by 0.
                if (std::abs (out) >= clipThreshold)
                    clipped = true;

                if (! std::isfinite (out))
                    out = 0.0f;

                channelData[c][n] = out;
            }
        }
    };

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunkLength)
    {
        // The last chunk takes what is left: 150 samples run as 64, 64 and 22.
        const int length = std::min (chunkLength, numSamples - chunkStart);

        //==========================================================================
        // Gates. Without motion every band follows its own pattern alone, so each band runs through
        // the chunk by itself; otherwise the bands are evaluated together at the control points.
        if (basicGates)
        {
            for (int c = 0; c < gateChannels; ++c)
                for (int b = 0; b < numBands; ++b)
                {
                    const auto& band = settings.bands[(size_t) b];
                    auto& track = unswung[(size_t) c][(size_t) b];
                    auto& gainTargets = chunkGainTarget[(size_t) c];
                    auto& shapeTargets = chunkShapeTarget[(size_t) c];
                    // The track is passed by reference and left at the start of the next chunk, so
                    // each band and channel pair must be run exactly once per chunk.
                    const auto step = runBasicGate (band, track, unswungAdvance[(size_t) b], length,
                                                    audibleGain[(size_t) b], audibleWeight[(size_t) b],
                                                    (size_t) b, gainTargets.data(), shapeTargets.data());

                    // Only the left channel's step is published; the right one may be offset.
                    // Nothing else is ordered by this store, so relaxed is enough.
                    if (c == 0)
                        currentStep[(size_t) b].store (step, std::memory_order_relaxed);
                }

            // The output stage reads targets per channel, so the shared evaluation is copied to
            // the right channel.
            if (gateChannels == 1 && processedChannels > 1)
            {
                chunkGainTarget[1] = chunkGainTarget[0];
                chunkShapeTarget[1] = chunkShapeTarget[0];
            }

            lastGatePosition = position + (length - 1) * clock.beatsPerSample - latencyBeats;
            position += length * clock.beatsPerSample;
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                const double gatePosition = position - latencyBeats;
                lastGatePosition = gatePosition;

                if (amountsMoving)
                {
                    amountsMoving = false;

                    for (size_t s = 0; s < conversationAmounts.size(); ++s)
                    {
                        auto& amount = conversationAmounts[s];
                        const float previous = amount;
                        // These updates run per sample even though the gates are evaluated only at
                        // control points, because controlDecay predicts exactly this recursion.
                        amount += (conversationTarget[s] - amount) * conversationCoefficient;

                        if (std::abs (amount - conversationTarget[s]) < 1.0e-6f)
                            amount = conversationTarget[s];

                        // In float the approach can stall short of the target; a stalled amount
                        // stays where it is, so it needs no further updates.
                        amountsMoving = amountsMoving || amount != previous;
                    }
                }

                // At a control point the former end becomes the start of the next segment and a
                // new end is computed one interval ahead. Without valid points the present
                // position has to be evaluated first, which costs a second evaluation.
                if (motionCountdown <= 0 || ! motionPrimed)
                {
                    auto options = conversationOptions;

                    if (! motionPrimed)
                    {
                        // The starting point takes the amounts as they are now; only the point
                        // ahead needs predicted ones.
                        options.relayAmount = conversationAmounts[0];
                        options.pocketAmount = conversationAmounts[1];
                        options.phraseAmount = conversationAmounts[2];
                        options.handoffAmount = conversationAmounts[3];
                        options.ensembleAmount = conversationAmounts[4];
                        evaluateMotionFrame (settings, clock, options, conversationRuns, eligible, evolved,
                                             gatePosition, gateChannels, motionTo);
                        motionPrimed = true;
                    }

                    motionFrom = motionTo;

                    // The smoothed amounts where the next point lies, as the per-sample smoothing
                    // will have brought them there.
                    std::array<float, 5> ahead {};

                    for (size_t s = 0; s < ahead.size(); ++s)
                    {
                        // With target 1, amount 0.5 and a decay of 0.9, the amount ahead is 1 -
                        // 0.5 * 0.9 = 0.55. The snap below uses the same limit as the per-sample
                        // smoothing.
                        ahead[s] = conversationTarget[s] + (conversationAmounts[s] - conversationTarget[s]) * controlDecay;

                        if (std::abs (ahead[s] - conversationTarget[s]) < 1.0e-6f)
                            ahead[s] = conversationTarget[s];
                    }

                    options.relayAmount = ahead[0];
                    options.pocketAmount = ahead[1];
                    options.phraseAmount = ahead[2];
                    options.handoffAmount = ahead[3];
                    options.ensembleAmount = ahead[4];
                    // Kept so that the next block can check whether the clock still leads to this
                    // point.
                    motionNextPosition = gatePosition + controlSpan;
                    // The conversation time, levels and steps stored by this call belong to the
                    // point ahead, so what is published runs up to one interval early.
                    evaluateMotionFrame (settings, clock, options, conversationRuns, eligible, evolved,
                                         motionNextPosition, gateChannels, motionTo);
                    motionCountdown = motionInterval;
                }

                // Runs from 0 to just under 1: with an interval of 16 the last sample of a segment
                // uses 15/16, and the next segment starts exactly on the point reached.
                const float ramp = (float) (motionInterval - motionCountdown) * inverseInterval;
                --motionCountdown;

                // Both channels are filled even when they share one evaluation, since
                // evaluateMotionFrame copies the left values to the right.
                for (size_t c = 0; c < 2; ++c)
                {
                    interpolateBands (motionFrom.gain[c], motionTo.gain[c], ramp, chunkGainTarget[c][(size_t) i]);
                    interpolateBands (motionFrom.shape[c], motionTo.shape[c], ramp, chunkShapeTarget[c][(size_t) i]);
                }

                position += clock.beatsPerSample;
            }
        }

        //==========================================================================
        // Input conditioning, activity, the analyzer, the split and the dry path.
        int lastActive = -1;

        // The input is copied out here, before the output stage overwrites the same buffer range.
        // Conditioning comes before splitter and ring, so a non-finite sample cannot lodge in
        // their memory.
        for (int c = 0; c < processedChannels; ++c)
        {
            const float* source = channelData[c] + chunkStart;
            float* conditionedInput = chunkInput[(size_t) c].data();

            for (int i = 0; i < length; ++i)
                conditionedInput[i] = conditioned (source[i]);

            // Searches backward and ends at the first hit, because storing the index also fails
            // the loop condition. The second channel looks only at samples later than the first
            // one's hit, which leaves the latest active sample of both.
            for (int i = length - 1; i > lastActive; --i)
                if (std::abs (conditionedInput[i]) > 1.0e-6f)
                    lastActive = i;
        }

        // The countdown restarts at every active sample (the hold is far longer than a chunk).
        if (lastActive >= 0)
            inputActivityCountdown = std::max (0, activityHold - (length - 1 - lastActive));
        else
            inputActivityCountdown = std::max (0, inputActivityCountdown - length);

        // Mono input feeds both sides of the analyzer. With no input at all the zeros from the
        // initialization are pushed.
        for (int i = 0; i < length; ++i)
            analyzer.push (chunkStart + i, chunkInput[0][(size_t) i], chunkInput[processedChannels > 1 ? 1 : 0][(size_t) i]);

        for (int c = 0; c < processedChannels; ++c)
        {
            const float* input = chunkInput[(size_t) c].data();
            auto* split = chunkBands[(size_t) c].data();

            if (legacy)
                legacySplitter.process (c, input, length, split);
            else
                precisionSplitter.process (c, input, length, split);

            // The dry ring shares its write position between the channels; the slot after the one
            // written is the input from exactly latency samples ago. The ring is longer than a
            // chunk, so the chunk's reads all come before its writes.
            float* ring = dryRing[(size_t) c].data();
            // With a latency of 100 the ring has 101 slots: while slot 10 is being written, slot
            // 11 holds the input of 100 samples ago. This aligns the dry signal with the split
            // bands.
            copyFromRing (ring, ringLength, dryWritePosition + 1, chunkDry[(size_t) c].data(), length);
            copyIntoRing (ring, ringLength, dryWritePosition, input, length);
        }

        // Moved only after both channels are done; moving it inside the loop would shift the
        // second channel's delay.
        dryWritePosition = (dryWritePosition + length) % ringLength;

        //==========================================================================
        // Gain stage, level compensation and output.
        if (processedChannels == 2 && writtenChannels == 2)
            runOutputStage (std::integral_constant<int, 2> {}, chunkStart, length);
        else
            runOutputStage (std::integral_constant<int, 0> {}, chunkStart, length);
    }

    analyzer.endBlock();
    // The samples were written through raw pointers, so the buffer must not keep a flag that marks
    // it as silent.
    buffer.setNotClear();
    // The next block continues from here unless its clock supplies another position.
    beatPosition = position;

    //==============================================================================
    // Status for the editor.
    for (int b = 0; b < numBands; ++b)
        bandLevel[(size_t) b] = bandPeak[(size_t) b];

    // The logarithm is taken only of a positive gain and limited to -100 dB below; a gain of 2
    // shows as about 6 dB.
    makeupDb = settings.autoLevel ? (makeupGain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (makeupGain)) : -100.0f)
                                  : 0.0f;

    // Only set here, not cleared by later blocks without clipping, so a short clip is not lost
    // before it is read.
    if (clipped)
        clipEvent = true;

    inputActive = inputActivityCountdown > 0;

    // Taken from the last sample's gate position, latency included, so the bar shown is the one
    // being heard.
    const int displayBar = barInPhrase (lastGatePosition, clock.beatsPerBar, settings.evolution.phraseLength);
    phraseBar = displayBar;

    // Slots beyond the pattern length are published as well, so every entry belongs to the same
    // bar.
    for (int b = 0; b < numBands; ++b)
        for (int j = 0; j < maxSteps; ++j)
            evolvedVelocity[(size_t) b][(size_t) j].store (evolved.at (b, j, displayBar), std::memory_order_relaxed);

    // The conversation is also shown as idle when it runs but cannot be heard: in bypass, with the
    // mix at zero or after the input has fallen silent.
    const bool idle = ! conversationRuns || bypassed || lastMix <= 1.0e-6f || inputActivityCountdown == 0;

    if (idle)
    {
        publishIdleConversation();
    }
    else
    {
        // A running conversation rules out the basic gates, so these values come from an evaluated
        // control point.
        conversationSpeaker = motionTime.speaker;
        conversationPrevious = motionTime.previousSpeaker;
        conversationBar = motionTime.phraseBar;

        for (int b = 0; b < numBands; ++b)
            conversationLevel[(size_t) b] = motionLevels[(size_t) b];
    }

    // Blocks without samples return earlier and do not refresh this time.
    lastBlockMs = juce::Time::getMillisecondCounter();
}

// Computes the gain and shape targets of both channels at one beat position. For each channel it
// locates the steps, lets computeGates apply patterns and relations, and then lets the
// conversation change the result. It also updates the conversation time, levels and displayed
// steps, so calls have to follow the order of the control points.
void CorvanileProcessor::evaluateMotionFrame (const corvanile::BlockSettings& settings,
                                              const corvanile::BlockClock& clock,
                                              const corvanile::ConversationOptions& options, bool conversationRuns,
                                              const std::array<bool, 4>& eligible,
                                              corvanile::EvolvedVelocities& evolved, double gatePosition,
                                              int gateChannels, corvanile::MotionFrame& frame) noexcept
{
    using namespace corvanile;

    // The conversation's timing is shared by both channels; its values follow each channel's gates.
    ConversationTime time;

    if (conversationRuns)
        time = conversationTime (options, gatePosition, clock.beatsPerBar, eligible);

    // The bar only matters to evolution, which leaves every step alone at amount 0.
    const int bar = settings.evolution.amount > 0.0f
                        ? barInPhrase (gatePosition, clock.beatsPerBar, settings.evolution.phraseLength)
                        : 0;

    for (int c = 0; c < gateChannels; ++c)
    {
        std::array<StepLocation, numBands> ownSteps;

        for (int b = 0; b < numBands; ++b)
        {
            const auto& locator = settings.bands[(size_t) b].locator;
            ownSteps[(size_t) b] = locator.at (gatePosition * locator.inverseCycle + channelPhase (settings, b, c));
        }

        GateValues gates;
        computeGates (settings, clock, gatePosition, bar, c, ownSteps, evolved, gates);
        // A copy, so that bands taking no part in the conversation keep their pattern value.
        auto gateValue = gates.value;

        if (conversationRuns)
        {
            const auto voices = buildVoices (settings, clock, options, time, gates, gatePosition, c, evolved);
            const auto conversed = converse (options, time, voices);

            for (int b = 0; b < numBands; ++b)
            {
                if (voices[(size_t) b].takesPart())
                    gateValue[(size_t) b] = conversed[(size_t) b];

                if (c == 0)
                    motionLevels[(size_t) b] = settings.bands[(size_t) b].audible ? conversed[(size_t) b] : 0.0f;
            }

            // In this relay style the speaker follows an earlier step. Once that effect makes up
            // half or more of the amount, the display shows the delayed step in place of the one
            // computeGates stored.
            if (c == 0 && time.speaker >= 0 && options.relayStyle == 1 && options.relayAmount >= 0.5f)
                currentStep[(size_t) time.speaker].store (gates.delayedStep, std::memory_order_relaxed);
        }

        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = settings.bands[(size_t) b];
            // Muting is applied only at this point. The conversation changes the gain but not the
            // shape, which stays as the pattern and relations left it.
            frame.gain[(size_t) c][(size_t) b] = band.audible ? band.gain * gateValue[(size_t) b] : 0.0f;
            frame.shape[(size_t) c][(size_t) b] = band.audible ? gates.shape[(size_t) b] : 0.0f;
        }
    }

    if (gateChannels == 1)
    {
        frame.gain[1] = frame.gain[0];
        frame.shape[1] = frame.shape[0];
    }

    motionTime = time;
}

double CorvanileProcessor::channelPhase (const corvanile::BlockSettings& settings, int band, int channel) noexcept
{
    const auto& timing = settings.bands[(size_t) band].timing;
    // The stereo setting is in steps and the phase in cycles: an offset of 2 steps in a 16-step
    // pattern adds 0.125 cycle, to the right channel only.
    return timing.phase + (channel == 1 ? settings.stereo / timing.steps : 0.0);
}

// Works in two passes: every band's own pattern first, then the relations on top. The first pass
// uses the same gain and shape formulas as runBasicGate; if they drifted apart, levels would jump
// when render changes path.
void CorvanileProcessor::computeGates (const corvanile::BlockSettings& settings, const corvanile::BlockClock& clock,
                                       double gatePosition, int bar, int channel,
                                       const std::array<corvanile::StepLocation, corvanile::numBands>& ownSteps,
                                       corvanile::EvolvedVelocities& evolved, corvanile::GateValues& gates) noexcept
{
    using namespace corvanile;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];
        const auto location = ownSteps[(size_t) b];
        const int step = location.index;

        const float velocity = evolved.at (b, step, bar);
        const float envelope = band.shape.at (location.fraction * band.timing.stepSeconds);
        const float amount = velocity * envelope;

        gates.step[(size_t) b] = step;
        gates.velocity[(size_t) b] = velocity;
        gates.envelope[(size_t) b] = envelope;
        gates.amount[(size_t) b] = amount;
        // The first-pass value is 0 for an inaudible band, since other bands may listen to it. The
        // plain value below leaves muting to evaluateMotionFrame.
        gates.firstPass[(size_t) b] = band.audible ? band.depth * amount + band.keepOpen : 0.0f;
        gates.value[(size_t) b] = band.depth * amount + band.keepOpen;

        // Without a relation the gate's effect apart from its velocity is just the envelope.
        const float unweighted = velocity >= 0.01f ? envelope : amount * 100.0f;
        gates.shape[(size_t) b] = band.depth * std::min (1.0f, unweighted) + band.keepOpen;

        if (channel == 0)
            currentStep[(size_t) b].store (step, std::memory_order_relaxed);
    }

    if (! settings.anyRelation)
        return;

    // Relations read the first-pass values only, so they never chain or feed back.
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];

        if (! band.relationActive)
            continue;

        float reply = 0.0f;

        if (band.relation == Relation::answer)
        {
            const auto& source = settings.bands[(size_t) band.source];
            // The reply looks back along the source's pattern: 2 reply steps of 0.25 beat each
            // read it half a beat earlier.
            const double delayed = gatePosition - band.replySteps * source.timing.stepBeats();
            const auto location =
                source.locator.at (delayed * source.locator.inverseCycle + channelPhase (settings, band.source, channel));
            // The delayed position may lie in the preceding bar, where evolution can give the step
            // another velocity, so the bar is worked out again.
            const int delayedBar = barInPhrase (delayed, clock.beatsPerBar, settings.evolution.phraseLength);
            const float velocity = evolved.at (band.source, location.index, delayedBar);
            const float envelope = band.replyShape.at (location.fraction * source.timing.stepSeconds);
            // The source's own depth applies: with depth 0.8, velocity 0.5 and a full envelope the
            // reply is 0.8 * 0.5 + 0.2 = 0.6.
            reply = source.depth * velocity * envelope + (1.0f - source.depth);
        }

        const float amount = relatedGateAmount (band.relation, band.amount, gates.amount[(size_t) b],
                                                gates.firstPass[(size_t) band.source], reply);
        gates.amount[(size_t) b] = amount;
        gates.value[(size_t) b] = band.depth * amount + band.keepOpen;
        // Dividing by the velocity takes it out again, which leaves the gate's form including the
        // relation: amount 0.25 at velocity 0.5 gives 0.5. The floor of 0.01 prevents a division
        // by zero, and the limit of 1 caps what a relation adds.
        gates.shape[(size_t) b] =
            band.depth * std::min (1.0f, amount / std::max (gates.velocity[(size_t) b], 0.01f)) + band.keepOpen;
    }
}

// Gathers what converse needs to know of each band at this position. It also sets
// gates.delayedStep, which evaluateMotionFrame reads afterwards for the display.
std::array<corvanile::ConversationVoice, 4>
    CorvanileProcessor::buildVoices (const corvanile::BlockSettings& settings, const corvanile::BlockClock& clock,
                                     const corvanile::ConversationOptions& options, const corvanile::ConversationTime& time,
                                     corvanile::GateValues& gates, double gatePosition, int channel,
                                     corvanile::EvolvedVelocities& evolved) const noexcept
{
    using namespace corvanile;

    std::array<ConversationVoice, 4> voices;
    const double barBeats = time.barPosition * clock.beatsPerBar;
    const bool contrastSpeaker = options.relayAmount > 0.0f && options.relayStyle == 1;
    const int previous = time.previousSpeaker;
    // One turn back, where the previous speaker was heard: with 2-bar turns in 4/4 that is 8
    // beats. Its evolved velocities are taken from that bar.
    const int borrowedBar = barInPhrase (gatePosition - options.turnBars * clock.beatsPerBar, clock.beatsPerBar,
                                         settings.evolution.phraseLength);
    gates.delayedStep = 0;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];
        auto& voice = voices[(size_t) b];
        int motifStep = gates.step[(size_t) b];

        voice.level = band.audible ? gates.value[(size_t) b] : 0.0f;
        voice.envelope = gates.envelope[(size_t) b];
        voice.velocity = gates.velocity[(size_t) b];
        voice.priority = band.priority;
        // Unlike the eligibility in readBlockSettings this ignores keepRhythm, which is passed on
        // separately.
        voice.joined = band.joined && band.audible && band.hasNotes && band.hasUnprotectedStep;
        voice.keepRhythm = band.keepRhythm;
        voice.stepProtected = band.locked[(size_t) gates.step[(size_t) b]];

        if (contrastSpeaker && b == time.speaker)
        {
            // Half a step earlier on the same pattern; with steps of 0.25 beat that is 0.125 beat.
            const auto earlier = band.locator.at ((gatePosition - band.timing.stepBeats() * 0.5) * band.locator.inverseCycle
                                                  + channelPhase (settings, b, channel));
            voice.delayedEnvelope = band.shape.at (earlier.fraction * band.timing.stepSeconds);
            // A lock on either the current or the earlier step protects the voice, as both
            // contribute to what is heard. The borrowed velocity below then follows the earlier
            // step too.
            voice.stepProtected = voice.stepProtected || band.locked[(size_t) earlier.index];
            motifStep = earlier.index;
            gates.delayedStep = earlier.index;
        }

        // A negative index means that nobody has spoken before, so there is nothing to borrow.
        if (previous >= 0)
        {
            const auto& speaker = settings.bands[(size_t) previous];
            const int sourceStep = borrowedStep ((float) speaker.timing.phase, speaker.timing.steps, motifStep,
                                                 band.timing.steps);
            voice.borrowedVelocity = evolved.at (previous, sourceStep, borrowedBar);
        }

        // Accents exist only in the first quarter beat of a bar. The position is converted to
        // seconds for the shape: 0.1 beat at 120 BPM is 0.05 s.
        if (barBeats < 0.25)
            voice.accentEnvelope = band.accentShape.at (barBeats * 60.0 / clock.tempo);
    }

    return voices;
}

// The amounts that the smoothed values move toward, 0 for a part that is off. Their order is
// relay, pocket, phrase, handoff, ensemble, and render relies on it when it copies them into the
// options.
std::array<float, 5> CorvanileProcessor::conversationTargets (bool motion) const noexcept
{
    std::array<float, 5> targets {};

    if (! motion)
        return targets;

    for (size_t s = 0; s < targets.size(); ++s)
        targets[s] = corvanile::readSwitch (globals.convOn[s]) ? corvanile::read (globals.convAmount[s]) : 0.0f;

    return targets;
}

// Reads the conversation's choices but not its amounts, which render fills in for each control
// point. The choices are not smoothed and hold for the whole block.
corvanile::ConversationOptions CorvanileProcessor::readConversationOptions() const noexcept
{
    using namespace corvanile;

    // The ranges given to readWhole match the last index of these tables; a longer or shorter
    // table needs its range changed as well.
    constexpr int phraseBarChoices[] { 2, 4, 8 };
    constexpr double turnChoices[] { 0.5, 1.0, 2.0 };

    ConversationOptions options;
    options.relayStyle = readWhole (globals.convStyle, 0, 2);
    // The choice counts from 0 and the voices from 1, so 0 to 3 become 1 to 4.
    options.pocketVoices = readWhole (globals.convCapacity, 0, 3) + 1;
    options.phraseBars = phraseBarChoices[readWhole (globals.convBars, 0, 2)];
    options.phraseForm = readWhole (globals.convForm, 0, 2);
    options.handoffPath = readWhole (globals.convPath, 0, 2);
    options.ensembleMode = readWhole (globals.convTogether, 0, 2);
    options.leader = readWhole (globals.convLeader, 0, 3);
    options.turnBars = turnChoices[readWhole (globals.convTurn, 0, 2)];
    return options;
}

void CorvanileProcessor::publishIdleConversation() noexcept
{
    // Minus one stands for no speaker and no bar, which a 0 could not express because it is a
    // valid index.
    conversationSpeaker = -1;
    conversationPrevious = -1;
    conversationBar = -1;

    for (auto& level : conversationLevel)
        level = 0.0f;
}
