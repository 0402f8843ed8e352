/*
 * Turns the block's band settings and clock into the gain and shape targets of each band for every
 * sample of a chunk. prepare must come before use; after that beginBlock plans one block and
 * fillChunk is called for its chunks in order, because the plan carries the running position from
 * one chunk to the next. With no conversation, relation or evolution in play, each band's gate is
 * worked out sample by sample or filled as a constant run. Otherwise full frames are evaluated at
 * sparse control points and the samples between them are interpolated. The smoothed conversation
 * amounts and the two frames around the current sample outlive the block, so a ramp may cross
 * block borders.
 */
#include "engine/GateScheduler.h"

#include "crossover/CrossoverKernels.h"

#include "rhythm/Relations.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanile
{
namespace
{
// The time constant of a one-pole approach, not its full duration: after 20 ms an amount has
// covered about 63 % of the way to its target.
constexpr double conversationSmoothingSeconds = 0.02;

// The unswung track q + i × advance of sample i, wrapped into the cycle (0 .. steps).
double trackAt (double start, double advance, int i, double steps) noexcept
{
    // Multiplying from the start instead of adding the advance sample by sample keeps rounding
    // from piling up. It also lets a caller ask for any sample directly, as runBasicGate does for
    // the last one of a run.
    double q = start + i * advance;

    // One subtraction covers an ordinary wrap: start 15.5, advance 0.25 and i = 4 in 16 steps give
    // 16.5, so 0.5. The fmod is reached only when the run has gone round more than once.
    if (q >= steps)
    {
        q -= steps;

        if (q >= steps)
            q = std::fmod (q, steps);
    }

    return q;
}

StepLocation locateOnTrack (const CycleLocator& locator, double q) noexcept
{
    const double steps = locator.steps;
    // A position within a billionth of a cycle of either end counts as the cycle's start. Without
    // this, rounding that leaves q just below 16 in a 16-step cycle would show the tail of the
    // last step where step 0 begins.
    const double snapWidth = steps * 1e-9;
    return locator.fromUnswung ((q < snapWidth || steps - q < snapWidth) ? 0.0 : q);
}

using FourFloats = float __attribute__ ((vector_size (16)));
using FourInts = int __attribute__ ((vector_size (16)));

// Four floats or four ints fill one 16-byte vector, so this must change together with FourFloats
// and FourInts.
constexpr int laneCount = 4;

// Room for a chunk rounded up to whole lanes.
constexpr int laneRoom = Chunk::length + laneCount;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANILE_GATE_AVX2 1

// One band's track, gate shape and targets, as the per-sample evaluation reads them.
struct GateTrack
{
    // Both in steps: the unswung position of sample 0 and the distance covered per sample.
    double start, advance;
    double steps, snapWidth;
    bool swung;
    // How a swung pair of steps maps back to two even ones. With stretched at 1.25 and the
    // inverses at 0.8 and 4/3, a local position of 1.25 becomes 1.0 and 1.625 becomes 1.5.
    double stretched, inverseStretched, inverseSqueezed;
    // Times in seconds within one step: the envelope is zero once gate seconds have passed, and
    // the two inverses turn seconds into the rise and fall of the ramp.
    double stepSeconds, gate, inverseAttack, inverseRelease;
    // Points into the band's own velocity table, so the settings must outlive the evaluation. It
    // is indexed by step, 0 to steps - 1.
    const float* velocity;
    float depth, keepOpen, audibleGain, audibleWeight;
};

// Vectors of `width` samples' doubles, and the ints and floats that go with them.
template <int width>
struct Vectors
{
    // Sizes are in bytes, so width 4 gives 32 bytes of doubles but 16 of ints or floats. The lane
    // counts must agree for the conversions between them.
    typedef double Doubles __attribute__ ((vector_size (8 * width)));
    typedef int Ints __attribute__ ((vector_size (4 * width)));
    typedef float Floats __attribute__ ((vector_size (4 * width)));
};

// The step index (as a double) and envelope of samples first .. first + width - 1 of a track that
// wraps at most once: the same double operations, in the same order, as trackAt, locateOnTrack and
// GateShape::at, each branch replaced by a lane-wise choice, so every lane gets the bits the scalar
// form gives.
template <int width>
__attribute__ ((always_inline)) inline void locateLanes (const GateTrack& track, int first,
                                                         typename Vectors<width>::Doubles& index,
                                                         typename Vectors<width>::Floats& envelope) noexcept
{
    using Doubles = typename Vectors<width>::Doubles;
    using Ints = typename Vectors<width>::Ints;
    using Floats = typename Vectors<width>::Floats;

    Doubles sample;

    for (int k = 0; k < width; ++k)
        sample[k] = (double) (first + k);

    Doubles q = track.start + sample * track.advance;
    // A single subtraction, with no fmod behind it: the caller has to rule out runs that go round
    // the cycle more than once.
    q = q >= track.steps ? q - track.steps : q;
    // Vector comparisons yield a mask per lane, so the conditions are joined with | and both are
    // always computed.
    q = (q < track.snapWidth) | (track.steps - q < track.snapWidth) ? 0.0 : q;

    if (track.swung)
    {
        // (int) q & ~1 as twice the truncated half: q >= 0, and halving is exact.
        const Doubles even = 2.0 * __builtin_convertvector(__builtin_convertvector(q * 0.5, Ints), Doubles);
        // The position within a pair of steps, from 0 up to 2, which is the unit that swing works
        // on.
        const Doubles local = q - even;
        const Doubles swungLocal = local < track.stretched
                                       ? local * track.inverseStretched
                                       : 1.0 + (local - track.stretched) * track.inverseSqueezed;
        // Swing needs a whole pair. In a cycle of 5 steps the last one starts at 4, and 4 + 1 < 5
        // fails, so that step keeps its straight timing.
        q = even + 1.0 < track.steps ? even + swungLocal : q;
    }

    // Converting to int truncates, which equals rounding down here because q is not negative.
    index = __builtin_convertvector(__builtin_convertvector(q, Ints), Doubles);
    Doubles fraction = q - index;
    // A position a hair short of a step boundary belongs to the step that follows: 2.9999999999
    // becomes step 3 with fraction 0, so the new gate starts on time instead of reading the end of
    // step 2.
    const auto nextStep = 1.0 - fraction < 1e-9;
    index = nextStep ? index + 1.0 : index;
    fraction = nextStep | (fraction < 1e-9) ? 0.0 : fraction;
    const double lastStep = track.steps - 1.0;
    // Rounding up at the very end of the cycle can give an index equal to the step count. It
    // becomes the end of the last step, so in 16 steps index 16 turns into 15 with fraction 1.
    // This also keeps the velocity lookup inside the table.
    const auto pastEnd = index > lastStep;
    index = pastEnd ? lastStep : index;
    fraction = pastEnd ? 1.0 : fraction;

    const Doubles elapsed = fraction * track.stepSeconds;
    const Doubles rising = elapsed * track.inverseAttack;
    const Doubles falling = (track.gate - elapsed) * track.inverseRelease;
    // The ramp is the lowest of 1, the rise and the fall. A gate too short to finish its attack
    // therefore peaks below 1 where the two slopes cross.
    Doubles x = 1.0 < rising ? 1.0 : rising;
    x = falling < x ? falling : x;
    // Besides clearing tiny values, this catches the negative fall after the gate time, which the
    // cubic below would otherwise turn into a positive envelope.
    x = x < 1e-10 ? 0.0 : x;
    // Smoothstep: the ends 0 and 1 stay put with flat slopes, 0.5 stays 0.5 and 0.25 becomes
    // 0.15625.
    Doubles smooth = x * x * (3.0 - 2.0 * x);
    smooth = elapsed < track.gate ? smooth : 0.0;
    // Narrowed to float only at the end, after all the timing arithmetic has been done in double.
    envelope = __builtin_convertvector(smooth, Floats);
}

// The step, gain and shape targets of samples 0 .. length - 1 (rounded up to whole lanes), four
// samples at a time. Compiled for AVX2 without FMA: four doubles per register, the products and
// sums rounded one by one, as in the scalar form.
__attribute__ ((target ("avx2"))) void
evaluateLanesAvx2 (const GateTrack& track, int length, int* stepIndices, float* gains, float* shapes) noexcept
{
    // The last pass may write up to three samples beyond length: 62 samples fill entries 0 to 63.
    // The caller's buffers need that extra room, which laneRoom provides.
    for (int i = 0; i < length; i += laneCount)
    {
        typename Vectors<laneCount>::Doubles index;
        FourFloats envelope;
        locateLanes<laneCount> (track, i, index, envelope);
        const FourInts steps = __builtin_convertvector(index, FourInts);
        // Neighbouring samples may lie in different steps, so each lane looks up its own velocity.
        const FourFloats velocity{ track.velocity[steps[0]], track.velocity[steps[1]],
                                   track.velocity[steps[2]], track.velocity[steps[3]] };
        const FourFloats amount = velocity * envelope;
        // The shape is the envelope with the velocity taken out. Below a velocity of 0.01 it fades
        // instead: velocity 0.005 under a full envelope gives 0.5, and a silent step gives 0. The
        // two forms meet at 0.01, so there is no jump.
        const FourFloats unweighted = velocity >= 0.01f ? envelope : amount * 100.0f;
        const FourFloats limited = unweighted < 1.0f ? unweighted : 1.0f;
        // With depth 0.75, keepOpen 0.25, an amount of 0.4 and a gain of 1 the target is 0.55. An
        // inaudible band arrives with an audibleGain of 0 and so gets 0 whatever its gate does.
        const FourFloats gain = track.audibleGain * (track.depth * amount + track.keepOpen);
        const FourFloats shape = track.audibleWeight * (track.depth * limited + track.keepOpen);

        // memcpy asks for no alignment of the output arrays, so they need not start on a vector
        // boundary.
        __builtin_memcpy (stepIndices + i, &steps, sizeof (steps));
        __builtin_memcpy (gains + i, &gain, sizeof (gain));
        __builtin_memcpy (shapes + i, &shape, sizeof (shape));
    }
}
#endif

// value into samples 0 .. length - 1.
void fillRun (float* run, int length, float value) noexcept
{
    const FourFloats values{ value, value, value, value };
    int i = 0;

    // Whole vectors first, single samples after: a length of 10 takes two vectors and then samples
    // 8 and 9. Unlike the lane evaluation, this never writes past length.
    for (; i + laneCount <= length; i += laneCount)
        __builtin_memcpy (run + i, &values, sizeof (values));

    for (; i < length; ++i)
        run[i] = value;
}

// One band's own gate over length samples (at most a chunk), without motion: writes the band's
// gain and shape targets of samples 0 .. length - 1 and advances the track. Within one step the
// envelope rises, holds and falls, so a run that begins and ends inside the hold, or begins after
// the gate has closed, holds one value throughout and is filled without evaluating every sample.
// Returns the step of the last sample.
int runBasicGate (const BandSettings& band, double& track, double advance, int length, float audibleGain,
                  float audibleWeight, [[maybe_unused]] bool avx2, float* gains, float* shapes) noexcept
{
    const auto& locator = band.locator;
    const double steps = locator.steps;
    const double start = track;
    const double end = trackAt (start, advance, length - 1, steps);
    // The track moves on before any of the returns below, so each exit leaves it at the first
    // sample of the next chunk. The evaluation itself works from the saved start.
    track = trackAt (start, advance, length, steps);

    const auto first = locateOnTrack (locator, start);
    const auto last = locateOnTrack (locator, end);
    const float velocity = band.velocity[(size_t) first.index];
    const double firstElapsed = first.fraction * band.timing.stepSeconds;
    // Equal indices alone do not prove that the run stays in one step. In a one-step cycle a run
    // from 0.9 to 0.1 has index 0 at both ends yet passes a new gate onset; the end lying before
    // the start reveals the wrap.
    const bool sameStep = end >= start && last.index == first.index;

    if (sameStep)
    {
        // Elapsed time only grows within a step, so a gate that is closed at the first sample
        // remains closed for the rest of the run.
        const bool closed = !(firstElapsed < band.shape.gate);
        const float firstEnvelope = band.shape.at (firstElapsed);

        if (closed ||
            (firstEnvelope == 1.0f && band.shape.at (last.fraction * band.timing.stepSeconds) == 1.0f))
        {
            // The same formulas as in the per-sample evaluation below, so that a chunk filled this
            // way joins its neighbours without a step. A change to one form has to be made in all
            // of them.
            const float amount = velocity * firstEnvelope;
            const float unweighted = velocity >= 0.01f ? firstEnvelope : amount * 100.0f;
            const float gain = audibleGain * (band.depth * amount + band.keepOpen);
            const float shape = audibleWeight * (band.depth * std::min (1.0f, unweighted) + band.keepOpen);
            fillRun (gains, length, gain);
            fillRun (shapes, length, shape);
            return first.index;
        }
    }

#if CORVANILE_GATE_AVX2
    // The lanes assume the run wraps at most once, as trackAt does without its fmod.
    if (avx2 && !(start + (length - 1) * advance - steps >= steps))
    {
        // Filled by position, so this list must follow the order in which GateTrack declares its
        // fields.
        const GateTrack gateTrack{ start,
                                   advance,
                                   steps,
                                   steps * 1e-9,
                                   locator.swung,
                                   locator.stretched,
                                   locator.inverseStretched,
                                   locator.inverseSqueezed,
                                   band.timing.stepSeconds,
                                   band.shape.gate,
                                   band.shape.inverseAttack,
                                   band.shape.inverseRelease,
                                   band.velocity.data(),
                                   band.depth,
                                   band.keepOpen,
                                   audibleGain,
                                   audibleWeight };
        alignas (16) int stepIndices[laneRoom];
        // The lanes hold plain arithmetic on copied values and leave the band and the track
        // untouched.
        evaluateLanesAvx2 (gateTrack, length, stepIndices, gains, shapes);
        // The entries after length - 1 belong to samples rounded up to a whole lane, so the step
        // has to be read at the last real sample.
        return length > 0 ? stepIndices[length - 1] : 0;
    }
#endif

    int step = 0;

    // The general form, one sample at a time. It also takes the runs that wrap more than once,
    // since trackAt can handle them.
    for (int i = 0; i < length; ++i)
    {
        const auto location = locateOnTrack (locator, trackAt (start, advance, i, steps));
        step = location.index;
        const float stepVelocity = band.velocity[(size_t) step];
        const float envelope = band.shape.at (location.fraction * band.timing.stepSeconds);
        const float amount = stepVelocity * envelope;
        const float unweighted = stepVelocity >= 0.01f ? envelope : amount * 100.0f;
        gains[i] = audibleGain * (band.depth * amount + band.keepOpen);
        shapes[i] = audibleWeight * (band.depth * std::min (1.0f, unweighted) + band.keepOpen);
    }

    return step;
}

// Interleaves the four bands' targets of samples 0 .. length - 1 into per-sample band entries of
// one or two channels (second may be null), four samples at a time as a 4 × 4 transpose.
void interleaveBands (const float (*perBand)[laneRoom], int length, BandFloats* first,
                      BandFloats* second) noexcept
{
    int i = 0;

    for (; i + laneCount <= length; i += laneCount)
    {
        FourFloats rows[numBands];

        for (int b = 0; b < numBands; ++b)
            __builtin_memcpy (&rows[b], perBand[b] + i, sizeof (FourFloats));

        // In a shuffle, indices 0 to 3 pick from the first vector and 4 to 7 from the second. With
        // bands a, b, c and d, low01 is a0 b0 a1 b1 and low23 is c0 d0 c1 d1, and their first
        // halves join to a0 b0 c0 d0, which is sample 0.
        const FourFloats low01 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
        const FourFloats high01 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
        const FourFloats low23 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
        const FourFloats high23 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
        const FourFloats samples[laneCount]{ __builtin_shufflevector (low01, low23, 0, 1, 4, 5),
                                             __builtin_shufflevector (low01, low23, 2, 3, 6, 7),
                                             __builtin_shufflevector (high01, high23, 0, 1, 4, 5),
                                             __builtin_shufflevector (high01, high23, 2, 3, 6, 7) };

        // The copy writes sixteen floats straight over four entries, which works only while an
        // entry is exactly four floats without padding.
        static_assert (sizeof (BandFloats) == sizeof (FourFloats));
        __builtin_memcpy (first + i, samples, sizeof (samples));

        if (second != nullptr)
            __builtin_memcpy (second + i, samples, sizeof (samples));
    }

    // The samples left over when length is not a multiple of four are picked out one by one, so
    // nothing is written beyond length in the chunk.
    for (; i < length; ++i)
    {
        const BandFloats sample{ perBand[0][i], perBand[1][i], perBand[2][i], perBand[3][i] };
        first[i] = sample;

        if (second != nullptr)
            second[i] = sample;
    }
}

// Writes every field of every voice.
void buildVoices (const BlockSettings& settings, const BlockClock& clock, const ConversationOptions& options,
                  const ConversationTime& time, GateValues& gates, double gatePosition, int channel,
                  EvolvedVelocities& evolved, std::array<ConversationVoice, 4>& voices) noexcept
{
    const double barBeats = time.barPosition * clock.beatsPerBar;
    // In this relay style the speaking band is also heard half a step late, so it needs a second
    // envelope.
    const bool contrastSpeaker = options.relayAmount > 0.0f && options.relayStyle == 1;
    const int previous = time.previousSpeaker;
    // The previous speaker's bar, only where a voice borrows from it and evolution reads the bar.
    const int borrowedBar = previous >= 0 && settings.evolution.amount > 0.0f
                                ? barInPhrase (gatePosition - options.turnBars * clock.beatsPerBar,
                                               clock.beatsPerBar, settings.evolution.phraseLength)
                                : 0;
    // Stays 0 unless the speaker is handled below; the caller reads it only when there is a
    // speaker in that relay style.
    gates.delayedStep = 0;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];
        auto& voice = voices[(size_t) b];
        // The step that picks the borrowed velocity. It starts as the band's own step and may be
        // replaced by the delayed one below, so the contrast branch must run before the borrowing.
        int motifStep = gates.step[(size_t) b];

        // The voices are reused from frame to frame and channel to channel, so the fields that are
        // set only under a condition have to be cleared first.
        voice.borrowedVelocity = 0.0f;
        voice.accentEnvelope = 0.0f;
        voice.delayedEnvelope = 0.0f;
        voice.level = band.audible ? gates.value[(size_t) b] : 0.0f;
        voice.envelope = gates.envelope[(size_t) b];
        voice.velocity = gates.velocity[(size_t) b];
        voice.priority = band.priority;
        // A band takes part only if it has something to play and at least one step that may be
        // changed.
        voice.joined = band.joined && band.audible && band.hasNotes && band.hasUnprotectedStep;
        voice.keepRhythm = band.keepRhythm;
        voice.stepProtected = band.locked[(size_t) gates.step[(size_t) b]];

        if (contrastSpeaker && b == time.speaker)
        {
            // Reading the gate half a step earlier delays it by that much: with steps of 0.25
            // beats, position 1.0 reads the gate at 0.875. The channel's phase is included, so the
            // delay follows the stereo offset.
            const auto earlier =
                band.locator.at ((gatePosition - band.timing.stepBeats() * 0.5) * band.locator.inverseCycle +
                                 channelPhase (settings, b, channel));
            voice.delayedEnvelope = band.shape.at (earlier.fraction * band.timing.stepSeconds);
            // The result can draw on both the current and the delayed step, so a lock on either
            // one protects it.
            voice.stepProtected = voice.stepProtected || band.locked[(size_t) earlier.index];
            motifStep = earlier.index;
            gates.delayedStep = earlier.index;
        }

        if (previous >= 0)
        {
            const auto& speaker = settings.bands[(size_t) previous];
            // The two bands may differ in step count and phase, so the band's step is first
            // translated into a step of the previous speaker's pattern.
            const int sourceStep = borrowedStep ((float) speaker.timing.phase, speaker.timing.steps,
                                                 motifStep, band.timing.steps);
            voice.borrowedVelocity = evolved.at (previous, sourceStep, borrowedBar);
        }

        // The accent belongs to the first quarter beat of the bar. Beats become seconds through
        // the tempo: 0.1 beats at 120 BPM are 0.05 s.
        if (barBeats < 0.25)
            voice.accentEnvelope = band.accentShape.at (barBeats * 60.0 / clock.tempo);
    }
}

// The gain and shape targets between two control points: from + (to − from) × ramp per band, the
// differences formed once, in registers for the whole run.
struct RampedFrames
{
    RampedFrames (const MotionFrame& from, const MotionFrame& to) noexcept
    {
        // Both channels are read even when only one is gated, which is why evaluateMotionFrame
        // fills the second channel of a frame too.
        for (size_t c = 0; c < 2; ++c)
            for (size_t b = 0; b < (size_t) numBands; ++b)
            {
                startGain[c][b] = from.gain[c][b];
                startShape[c][b] = from.shape[c][b];
                stepGain[c][b] = to.gain[c][b] - from.gain[c][b];
                stepShape[c][b] = to.shape[c][b] - from.shape[c][b];
            }
    }

    // The channel count is a template argument, so the loop has a fixed length and needs no test
    // per sample. The entry written is chunk sample n, while ramp is measured between the control
    // points.
    template <int channels>
    void write (float ramp, Chunk& chunk, size_t n) const noexcept
    {
        for (size_t c = 0; c < (size_t) channels; ++c)
        {
#if defined(__SSE2__)
            // Unaligned loads and stores, as the arrays of floats promise no 16-byte alignment.
            // The arithmetic is that of the plain loop in the other branch.
            const __m128 t = _mm_set1_ps (ramp);
            _mm_storeu_ps (chunk.gainTarget[c][n].data(),
                           _mm_add_ps (_mm_loadu_ps (startGain[c].data()),
                                       _mm_mul_ps (_mm_loadu_ps (stepGain[c].data()), t)));
            _mm_storeu_ps (chunk.shapeTarget[c][n].data(),
                           _mm_add_ps (_mm_loadu_ps (startShape[c].data()),
                                       _mm_mul_ps (_mm_loadu_ps (stepShape[c].data()), t)));
#else
            for (size_t b = 0; b < (size_t) numBands; ++b)
            {
                chunk.gainTarget[c][n][b] = startGain[c][b] + stepGain[c][b] * ramp;
                chunk.shapeTarget[c][n][b] = startShape[c][b] + stepShape[c][b] * ramp;
            }
#endif
        }
    }

    std::array<BandFloats, 2> startGain, startShape, stepGain, stepShape;
};
} // namespace

double channelPhase (const BlockSettings& settings, int band, int channel) noexcept
{
    // The result is in cycles, while the stereo offset is in steps: an offset of 2 in a 16-step
    // pattern adds 0.125 of a cycle. Only the right channel is shifted.
    const auto& timing = settings.bands[(size_t) band].timing;
    return timing.phase + (channel == 1 ? settings.stereo / timing.steps : 0.0);
}

void computeGates (const BlockSettings& settings, const BlockClock& clock, double gatePosition, int bar,
                   int channel, const std::array<StepLocation, numBands>& ownSteps,
                   EvolvedVelocities& evolved, GateValues& gates) noexcept
{
    // The first pass works out every band's own gate. It must be complete before the relations
    // run, since a band may relate to one that comes later in the order.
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
        // An inaudible band counts as 0 for the bands that relate to it. Its value in the line
        // below keeps the gate as it is, and the muting is applied further on, in buildVoices and
        // in the frame.
        gates.firstPass[(size_t) b] = band.audible ? band.depth * amount + band.keepOpen : 0.0f;
        gates.value[(size_t) b] = band.depth * amount + band.keepOpen;

        // Without a relation the gate's effect apart from its velocity is just the envelope.
        const float unweighted = velocity >= 0.01f ? envelope : amount * 100.0f;
        gates.shape[(size_t) b] = band.depth * std::min (1.0f, unweighted) + band.keepOpen;
    }

    if (!settings.anyRelation)
        return;

    // Relations read the first-pass values only, so they never chain or feed back.
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];

        if (!band.relationActive)
            continue;

        // Only the answer relation computes a reply; the others are passed 0.
        float reply = 0.0f;

        if (band.relation == Relation::answer)
        {
            const auto& source = settings.bands[(size_t) band.source];
            // The reply looks back by whole steps of the source, not of the replying band: 2 reply
            // steps of 0.25 beats read the source 0.5 beats earlier.
            const double delayed = gatePosition - band.replySteps * source.timing.stepBeats();
            const auto location = source.locator.at (delayed * source.locator.inverseCycle +
                                                     channelPhase (settings, band.source, channel));
            // The bar is taken at the delayed position, so a reply that reaches across a bar line
            // uses the velocity the source had in the earlier bar.
            const int delayedBar = barInPhrase (delayed, clock.beatsPerBar, settings.evolution.phraseLength);
            const float velocity = evolved.at (band.source, location.index, delayedBar);
            // The source supplies the step and its timing, while the contour comes from the
            // replying band's own reply shape.
            const float envelope = band.replyShape.at (location.fraction * source.timing.stepSeconds);
            reply = source.depth * velocity * envelope + (1.0f - source.depth);
        }

        const float amount = relatedGateAmount (band.relation, band.amount, gates.amount[(size_t) b],
                                                gates.firstPass[(size_t) band.source], reply);
        gates.amount[(size_t) b] = amount;
        gates.value[(size_t) b] = band.depth * amount + band.keepOpen;
        // Dividing by the velocity leaves the gate's effect apart from it: an amount of 0.4 at
        // velocity 0.8 gives 0.5. The floor of 0.01 avoids a division by zero and matches the
        // factor of 100 in the first pass.
        gates.shape[(size_t) b] =
            band.depth * std::min (1.0f, amount / std::max (gates.velocity[(size_t) b], 0.01f)) +
            band.keepOpen;
    }
}

void GateScheduler::prepare (double sampleRate) noexcept
{
    // About a third of a millisecond between the control points.
    motionInterval = std::max (1, (int) std::lround (sampleRate / 3000.0));
    // The share of the remaining distance covered per sample, about 0.00104 at 48 kHz. Deriving it
    // from the rate keeps the smoothing time the same at every rate.
    conversationCoefficient = (float) (1.0 - std::exp (-1.0 / (conversationSmoothingSeconds * sampleRate)));
    inverseInterval = 1.0f / (float) motionInterval;
    // What remains of the distance after a whole control interval, so the amounts at the next
    // point follow from one multiplication. At 48 kHz the interval is 16 samples and this is about
    // 0.983.
    controlDecay = (float) std::pow (1.0 - (double) conversationCoefficient, (double) motionInterval);
    reset();
}

void GateScheduler::reset() noexcept
{
    conversationAmounts.fill (0.0f);
    // Clearing this flag is enough for the frames: the next motion gate evaluates a new frame at
    // its own position and overwrites both ends of the ramp.
    motionPrimed = false;
    motionCountdown = 0;
    motionTime = {};
    motionLevels.fill (0.0f);
}

void GateScheduler::beginBlock (const BlockSettings& settings, const BlockClock& clock, int latencySamples,
                                int gateChannels, int processedChannels) noexcept
{
    auto& plan = block;
    plan.position = clock.beatPosition;
    // Gates are looked up this far behind the clock. At 120 BPM and 48 kHz, 480 samples of latency
    // are 0.02 beats.
    plan.latencyBeats = latencySamples * clock.beatsPerSample;
    plan.lastGatePosition = plan.position - plan.latencyBeats;
    plan.gateChannels = gateChannels;
    plan.processedChannels = processedChannels;
    plan.conversationTarget = settings.conversationTargets;
    // The conversation counts as running until the smoothed amounts have reached 0 as well, so
    // switching it off fades it out instead of cutting it.
    plan.conversationRuns = false;

    for (size_t s = 0; s < conversationAmounts.size(); ++s)
        plan.conversationRuns =
            plan.conversationRuns || plan.conversationTarget[s] > 0.0f || conversationAmounts[s] > 0.0f;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = settings.bands[(size_t) b];
        plan.eligible[(size_t) b] = band.eligible;
        plan.audibleGain[(size_t) b] = band.audible ? band.gain : 0.0f;
        plan.audibleWeight[(size_t) b] = band.audible ? 1.0f : 0.0f;
    }

    // The basic path knows only a band's own pattern. Anything that depends on another band, on
    // the bar or on an amount in motion needs the frames.
    plan.basicGates = !plan.conversationRuns && !settings.anyRelation && settings.evolution.amount <= 0.0f;

    if (plan.basicGates)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = settings.bands[(size_t) b];
            // Beats per sample times cycles per beat times steps per cycle gives steps per sample.
            plan.unswungAdvance[(size_t) b] =
                clock.beatsPerSample * band.locator.inverseCycle * band.timing.steps;

            // The tracks are set from the clock at each block, so they follow a jump or tempo
            // change at once and rounding cannot build up across blocks.
            for (int c = 0; c < gateChannels; ++c)
                plan.unswung[(size_t) c][(size_t) b] = band.locator.unswungAt (
                    (clock.beatPosition - plan.latencyBeats) * band.locator.inverseCycle +
                    channelPhase (settings, b, c));
        }
    }

    // The control points must still lie where this block expects them, or the clock has jumped, the
    // tempo changed or the basic gates ran meanwhile; then the points start afresh.
    plan.controlSpan = motionInterval * clock.beatsPerSample;

    if (plan.basicGates)
    {
        // No control points are kept while the basic gates run, so a later return to motion must
        // not continue an old ramp.
        motionPrimed = false;
    }
    else if (motionPrimed)
    {
        // The next control point should lie as many samples ahead as the countdown has left. A
        // thousandth of a sample of tolerance absorbs rounding but not a real jump.
        const double expected =
            (clock.beatPosition - plan.latencyBeats) + motionCountdown * clock.beatsPerSample;

        // Written as a negated comparison so that a position that is not a number also makes the
        // points start afresh.
        if (!(std::abs (expected - motionNextPosition) <= 1.0e-3 * clock.beatsPerSample))
            motionPrimed = false;
    }

    // The smoothed conversation amounts only need updating while one of them still moves.
    plan.amountsMoving = false;

    // An exact comparison works because the smoothing sets an amount equal to its target once it
    // is close. An amount that stalled short of it is tried once more per block.
    for (size_t s = 0; s < conversationAmounts.size(); ++s)
        plan.amountsMoving = plan.amountsMoving ||
                             (plan.conversationRuns && conversationAmounts[s] != plan.conversationTarget[s]);
}

void GateScheduler::fillChunk (const BlockSettings& settings, const BlockClock& clock,
                               EvolvedVelocities& evolved, int length, Chunk& chunk,
                               EngineStatus& status) noexcept
{
    // The choice is made once in beginBlock and holds for the block, so a block never mixes the
    // two ways of keeping its position.
    if (block.basicGates)
        fillBasicGates (settings, clock, length, chunk, status);
    else
        fillMotionGates (settings, clock, evolved, length, chunk, status);
}

void GateScheduler::fillBasicGates (const BlockSettings& settings, const BlockClock& clock, int length,
                                    Chunk& chunk, EngineStatus& status) noexcept
{
    // The crossovers' choice of instruction set (AVX2 or wider), so that forcing the baseline forces
    // it here too.
    const bool avx2 = CORVANILE_GATE_AVX2 && simd::activeVariant() != simd::Variant::baseline;
    // One row per band, reused for each channel, so a channel must be interleaved into the chunk
    // before the next one is evaluated. The room beyond a chunk takes the lanes' rounded-up
    // writes.
    alignas (16) float gains[numBands][laneRoom];
    alignas (16) float shapes[numBands][laneRoom];

    for (int c = 0; c < block.gateChannels; ++c)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const auto step =
                runBasicGate (settings.bands[(size_t) b], block.unswung[(size_t) c][(size_t) b],
                              block.unswungAdvance[(size_t) b], length, block.audibleGain[(size_t) b],
                              block.audibleWeight[(size_t) b], avx2, gains[b], shapes[b]);

            // The status has one step per band, and it follows the left channel even when the
            // right one is offset.
            if (c == 0)
                status.currentStep[(size_t) b] = step;
        }

        // Without a stereo offset the right channel's gates are the left's.
        const bool copyRight = block.gateChannels == 1 && block.processedChannels > 1;
        interleaveBands (gains, length, chunk.gainTarget[(size_t) c].data(),
                         copyRight ? chunk.gainTarget[1].data() : nullptr);
        interleaveBands (shapes, length, chunk.shapeTarget[(size_t) c].data(),
                         copyRight ? chunk.shapeTarget[1].data() : nullptr);
    }

    // Taken before the position advances, as it refers to the last sample of this chunk and not to
    // the first of the next.
    block.lastGatePosition = block.position + (length - 1) * clock.beatsPerSample - block.latencyBeats;
    block.position += length * clock.beatsPerSample;
}

void GateScheduler::smoothConversationAmounts (bool& amountsMoving) noexcept
{
    if (!amountsMoving)
        return;

    amountsMoving = false;

    for (size_t s = 0; s < conversationAmounts.size(); ++s)
    {
        auto& amount = conversationAmounts[s];
        const float target = block.conversationTarget[s];
        const float previous = amount;
        amount += (target - amount) * conversationCoefficient;

        // Without this the amount would only creep towards its target; reaching it exactly is what
        // lets the updates stop and a faded conversation be recognised as over.
        if (std::abs (amount - target) < 1.0e-6f)
            amount = target;

        // In float the approach can stall short of the target; a stalled amount stays where it is, so
        // it needs no further updates.
        amountsMoving = amountsMoving || amount != previous;
    }
}

void GateScheduler::fillMotionGates (const BlockSettings& settings, const BlockClock& clock,
                                     EvolvedVelocities& evolved, int length, Chunk& chunk,
                                     EngineStatus& status) noexcept
{
    const auto& target = block.conversationTarget;

    // The running position and the smoothing flag live in locals: as members, every sample would wait
    // for the previous sample's store to come back. The frames are evaluated for the gate channels
    // only; a single gate channel serves both processed channels.
    double position = block.position;
    const double latencyBeats = block.latencyBeats;
    bool amountsMoving = block.amountsMoving;
    const int interpolatedChannels = block.gateChannels;

    for (int i = 0; i < length;)
    {
        // One update per sample: this one belongs to the first sample of the run, ahead of any new
        // control point, and the loop below does the rest.
        smoothConversationAmounts (amountsMoving);

        if (motionCountdown <= 0 || !motionPrimed)
        {
            const double gatePosition = position - latencyBeats;
            auto options = settings.conversation;

            // With no valid frame to start from, one is evaluated right here with the present
            // amounts. It becomes the start of the ramp in the assignment below.
            if (!motionPrimed)
            {
                options.relayAmount = conversationAmounts[0];
                options.pocketAmount = conversationAmounts[1];
                options.phraseAmount = conversationAmounts[2];
                options.handoffAmount = conversationAmounts[3];
                options.ensembleAmount = conversationAmounts[4];
                evaluateMotionFrame (settings, clock, options, evolved, gatePosition, motionTo, status);
                motionPrimed = true;
            }

            // The old end point becomes the new start, so the ramps join without a jump and a
            // steady run costs one evaluation per interval.
            motionFrom = motionTo;

            // The smoothed amounts where the next point lies, as the per-sample smoothing will have
            // brought them there.
            std::array<float, 5> ahead{};

            for (size_t s = 0; s < ahead.size(); ++s)
            {
                // The one-pole approach in closed form. From 0 towards 1 at 48 kHz the next point
                // gets about 0.0165, as 16 single updates would give apart from rounding.
                ahead[s] = target[s] + (conversationAmounts[s] - target[s]) * controlDecay;

                if (std::abs (ahead[s] - target[s]) < 1.0e-6f)
                    ahead[s] = target[s];
            }

            options.relayAmount = ahead[0];
            options.pocketAmount = ahead[1];
            options.phraseAmount = ahead[2];
            options.handoffAmount = ahead[3];
            options.ensembleAmount = ahead[4];
            motionNextPosition = gatePosition + block.controlSpan;
            // This evaluation comes last, so the step it leaves in the status belongs to the
            // coming control point, one interval ahead of the current sample.
            evaluateMotionFrame (settings, clock, options, evolved, motionNextPosition, motionTo, status);
            motionCountdown = motionInterval;
        }

        // The samples up to the next control point ramp between the same two frames; the first one's
        // amounts are smoothed already. The countdown and the last gate position run in locals for the
        // same reason as the position.
        const int run = std::min (motionCountdown, length - i);
        int countdown = motionCountdown;
        double lastGatePosition = block.lastGatePosition;
        const RampedFrames ramped (motionFrom, motionTo);
        const int interval = motionInterval;
        const float inverse = inverseInterval;
        const double beatsPerSample = clock.beatsPerSample;

        for (int k = 0; k < run; ++k)
        {
            // The first sample was smoothed before the run began; smoothing it again here would
            // make the amounts run ahead of the predicted ones.
            if (k > 0 && amountsMoving)
                smoothConversationAmounts (amountsMoving);

            // Runs from 0 at a control point to 15/16 on the last sample of a 16-sample interval.
            // It never reaches 1, because that value is the start of the next ramp.
            const float ramp = (float) (interval - countdown) * inverse;
            const auto n = (size_t) (i + k);

            if (interpolatedChannels == 1)
                ramped.write<1> (ramp, chunk, n);
            else
                ramped.write<2> (ramp, chunk, n);

            --countdown;
            lastGatePosition = position - latencyBeats;
            position += beatsPerSample;
        }

        // Written back so that the next chunk or block resumes the ramp in the middle of an
        // interval.
        motionCountdown = countdown;
        block.lastGatePosition = lastGatePosition;
        i += run;
    }

    if (interpolatedChannels == 1 && block.processedChannels > 1)
    {
        std::copy_n (chunk.gainTarget[0].begin(), length, chunk.gainTarget[1].begin());
        std::copy_n (chunk.shapeTarget[0].begin(), length, chunk.shapeTarget[1].begin());
    }

    block.position = position;
    block.amountsMoving = amountsMoving;
}

void GateScheduler::evaluateMotionFrame (const BlockSettings& settings, const BlockClock& clock,
                                         const ConversationOptions& options, EvolvedVelocities& evolved,
                                         double gatePosition, MotionFrame& frame,
                                         EngineStatus& status) noexcept
{
    const bool conversationRuns = block.conversationRuns;

    // The conversation's timing is shared by both channels; its values follow each channel's gates.
    ConversationTime time;

    // Computed before the channel loop from the bands that may take part. When no conversation
    // runs, the default time is kept.
    if (conversationRuns)
        time = conversationTime (options, gatePosition, clock.beatsPerBar, block.eligible);

    // The bar only matters to evolution, which leaves every step alone at amount 0.
    const int bar = settings.evolution.amount > 0.0f
                        ? barInPhrase (gatePosition, clock.beatsPerBar, settings.evolution.phraseLength)
                        : 0;

    for (int c = 0; c < block.gateChannels; ++c)
    {
        std::array<StepLocation, numBands> ownSteps;

        for (int b = 0; b < numBands; ++b)
        {
            const auto& locator = settings.bands[(size_t) b].locator;
            ownSteps[(size_t) b] =
                locator.at (gatePosition * locator.inverseCycle + channelPhase (settings, b, c));
        }

        GateValues gates;
        computeGates (settings, clock, gatePosition, bar, c, ownSteps, evolved, gates);
        // A copy, so the conversation can replace single bands while the gates themselves stay as
        // the relations left them.
        auto gateValue = gates.value;

        if (c == 0)
            status.currentStep = gates.step;

        if (conversationRuns)
        {
            auto& voices = frameVoices;
            buildVoices (settings, clock, options, time, gates, gatePosition, c, evolved, voices);
            const auto conversed = converse (options, time, voices);

            for (int b = 0; b < numBands; ++b)
            {
                // Bands outside the conversation keep their own gate, including what the relations
                // made of it.
                if (voices[(size_t) b].takesPart())
                    gateValue[(size_t) b] = conversed[(size_t) b];

                if (c == 0)
                    motionLevels[(size_t) b] =
                        settings.bands[(size_t) b].audible ? conversed[(size_t) b] : 0.0f;
            }

            // At half amount or more the delayed gate replaces the speaker's own step in the
            // display. This must follow the general step assignment above, which would otherwise
            // overwrite it.
            if (c == 0 && time.speaker >= 0 && options.relayStyle == 1 && options.relayAmount >= 0.5f)
                status.currentStep[(size_t) time.speaker] = gates.delayedStep;
        }

        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = settings.bands[(size_t) b];
            // Muting and band gain come in last, after the conversation, so they cannot alter what
            // the bands exchange. The shape leaves the band gain out.
            const float gain = band.audible ? band.gain * gateValue[(size_t) b] : 0.0f;
            const float shape = band.audible ? gates.shape[(size_t) b] : 0.0f;
            frame.gain[(size_t) c][(size_t) b] = gain;
            frame.shape[(size_t) c][(size_t) b] = shape;

            // One gate channel serves both.
            if (block.gateChannels == 1)
            {
                frame.gain[1][(size_t) b] = gain;
                frame.shape[1][(size_t) b] = shape;
            }
        }
    }

    // Kept for publishConversation, which therefore reports the frame evaluated last.
    motionTime = time;
}

void GateScheduler::publishConversation (bool idle, EngineStatus& status) const noexcept
{
    // Idle clears every conversation field, so the editor does not go on showing the last speaker
    // once the conversation has ended.
    if (idle)
    {
        status.conversationSpeaker = -1;
        status.conversationPrevious = -1;
        status.conversationBar = -1;
        status.conversationLevel.fill (0.0f);
        return;
    }

    status.conversationSpeaker = motionTime.speaker;
    status.conversationPrevious = motionTime.previousSpeaker;
    status.conversationBar = motionTime.phraseBar;
    status.conversationLevel = motionLevels;
}
} // namespace corvanile
