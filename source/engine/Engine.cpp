/*
 * Runs one audio block through the input split, the gates, the optional Stage and the output, and
 * gathers what the display shows. Each block first sets up its sections, then goes through in
 * chunks, where the gates and the split fill a shared chunk that the output consumes. After the
 * last chunk the clock position, levels, phrase bar, evolved velocities and conversation state are
 * published in blockStatus. prepare must come before process, which otherwise writes silence.
 */
#include "engine/Engine.h"

#include <cmath>

namespace corvanile
{
// Engine::process fills both chunk types with the same sample count, so their capacities must
// agree.
static_assert (StageChunk::capacity == Chunk::length);

void Engine::prepare (double sampleRate, const std::array<double, 3>& cutoffsHz, float mix, float outputGain)
{
    input.prepare (sampleRate, cutoffsHz);
    gates.prepare (sampleRate);
    output.prepare (sampleRate, mix, outputGain);
    stage.prepare (sampleRate);
    stageChunk.stage = &stage;
    reset();
}

// Clears the sound state as well as the clock. The remembered evolution is invalidated together
// with blockStatus, since the emptied table would otherwise be taken as current.
void Engine::reset() noexcept
{
    input.reset();
    gates.reset();
    output.reset();
    stage.reset();
    stagedBefore = false;
    clockPosition = 0.0;
    blockStatus = {};
    shownEvolution.valid = false;
}

// Returns the clock to zero but, unlike reset, leaves the input and output sections' state and the
// published status alone.
void Engine::restart() noexcept
{
    clockPosition = 0.0;
    gates.restart();
    stage.restart();
}

void Engine::process (const BlockSettings& settings, const BlockClock& clock, float* const* channels,
                      int processedChannels, int writtenChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (!input.prepared())
    {
        for (int c = 0; c < writtenChannels; ++c)
            std::fill_n (channels[c], numSamples, 0.0f);

        return;
    }

    const auto crossover = settings.crossover;
    blockStatus.phraseLength = settings.evolution.phraseLength;
    input.setCutoffs (crossover, settings.cutoffs);
    output.beginBlock (settings);

    // Gate values depend on the channel only through the right channel's stereo offset, so without
    // an offset both channels share one evaluation.
    const int gateChannels = (processedChannels > 1 && settings.stereo != 0.0) ? 2 : 1;
    // The gates are moved back by the crossover's latency to line up with the delayed bands,
    // unless the host's position already accounts for it.
    const int gateLatency =
        clock.hostSynced && settings.positionIsCompensated ? 0 : input.latency (crossover);
    gates.beginBlock (settings, clock, gateLatency, gateChannels, processedChannels);
    EvolvedVelocities evolved (settings);

    input.analyzer().beginBlock (numSamples);

    // The block runs in chunks: first the gates and the split of every sample of the chunk, then the
    // band stage and the output.
    // The Stage only while it is on: off, every block is exactly what it was without it.
    const bool staged = settings.stage.global.master && processedChannels == 2;
    if (staged)
    {
        // Switched on again: the voices start from the band as it is, not from what they held.
        if (!stagedBefore)
            stage.reset();
        stage.beginBlock (settings.stage);
        stageChunk.block = &settings.stage;
    }

    // The last chunk may be shorter: a block of two and a half chunks takes three passes.
    for (int start = 0; start < numSamples; start += Chunk::length)
    {
        const int length = std::min (Chunk::length, numSamples - start);
        // Located before fillChunk, while the position is that of the chunk's first sample. The
        // latency is converted to beats: 480 samples at 120 BPM and 48 kHz are 0.02 beats.
        if (staged)
            locateStageSteps (settings, clock, gates.position() - gateLatency * clock.beatsPerSample, length);
        gates.fillChunk (settings, clock, evolved, length, chunk, blockStatus);
        input.process (crossover, channels, processedChannels, start, length, chunk);
        output.process (settings, chunk, channels, processedChannels, writtenChannels, start, length,
                        staged ? &stageChunk : nullptr);
    }

    // Blocks without two processed channels count as unstaged too, so the Stage is also reset when
    // stereo returns.
    stagedBefore = staged;
    for (int b = 0; b < numBands; ++b)
        blockStatus.stagePosition[(size_t) b] = staged ? stage.position (b) : StagePosition{};

    input.analyzer().endBlock();
    clockPosition = gates.position();

    blockStatus.bandLevel = output.blockPeaks();
    blockStatus.makeupDb = output.makeupDb (settings.autoLevel);
    blockStatus.clipped = output.blockClipped();
    blockStatus.inputActive = input.active();

    const int displayBar =
        barInPhrase (gates.lastGatePosition(), clock.beatsPerBar, settings.evolution.phraseLength);
    blockStatus.phraseBar = displayBar;

    publishEvolvedVelocities (settings, evolved, displayBar);

    // Any one of these is enough to publish the conversation as idle: no conversation running,
    // bypass, a mix of practically zero, or no input.
    const bool idle =
        !gates.conversationRuns() || settings.bypassed || output.lastMix() <= 1.0e-6f || !input.active();
    gates.publishConversation (idle, blockStatus);
}

// Writes the bar and each band's step index for every sample of the chunk into stageChunk, which
// the output reads. Only the chunk's two ends are evaluated unless they differ; then each sample
// is located on its own.
void Engine::locateStageSteps (const BlockSettings& settings, const BlockClock& clock, double gatePosition,
                               int length) noexcept
{
    // The position of the last sample, not one past it, so a boundary falling just after the chunk
    // does not force the slow path.
    const double last = gatePosition + (length - 1) * clock.beatsPerSample;
    const double beatsPerBar = clock.beatsPerBar > 0.0 ? clock.beatsPerBar : 4.0;
    // The small offset absorbs rounding in the accumulated position: with four beats to the bar,
    // 7.9999999999 counts as bar 2, not bar 1.
    auto barAt = [beatsPerBar] (double position)
    { return (int) std::floor ((position + 1.0e-9) / beatsPerBar); };

    // A bar and a step last far longer than a chunk: where the chunk's ends agree, so does every
    // sample between them.
    const int firstBar = barAt (gatePosition);
    if (firstBar == barAt (last))
        std::fill_n (stageChunk.bar.data(), length, firstBar);
    else
        for (int n = 0; n < length; ++n)
            stageChunk.bar[(size_t) n] = barAt (gatePosition + n * clock.beatsPerSample);

    for (int b = 0; b < numBands; ++b)
    {
        const auto& locator = settings.bands[(size_t) b].locator;
        // One step index serves both channels, located with the phase of channel 0.
        const double phase = channelPhase (settings, b, 0);
        // The position is scaled to cycles before the phase is added: with an inverseCycle of
        // 0.25, position 5 becomes 1.25 cycles.
        auto stepAt = [&] (double position)
        { return locator.at (position * locator.inverseCycle + phase).index; };
        auto& steps = stageChunk.step[(size_t) b];

        const int firstStep = stepAt (gatePosition);
        if (firstStep == stepAt (last))
            std::fill_n (steps.data(), length, firstStep);
        else
            for (int n = 0; n < length; ++n)
                steps[(size_t) n] = stepAt (gatePosition + n * clock.beatsPerSample);
    }
}

// Compares exactly with what remember stored. A new setting that affects evolved velocities must
// be added to both methods, or the display would keep an outdated table.
bool Engine::ShownEvolution::matches (const BlockSettings& settings, int shownBar) const noexcept
{
    if (!valid || bar != shownBar || evolution.amount != settings.evolution.amount ||
        evolution.seed != settings.evolution.seed ||
        evolution.phraseLength != settings.evolution.phraseLength)
        return false;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& band = settings.bands[b];

        if (hasNotes[b] != band.hasNotes || velocity[b] != band.velocity || locked[b] != band.locked)
            return false;
    }

    return true;
}

void Engine::ShownEvolution::remember (const BlockSettings& settings, int shownBar) noexcept
{
    valid = true;
    bar = shownBar;
    evolution = settings.evolution;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& band = settings.bands[b];
        hasNotes[b] = band.hasNotes;
        velocity[b] = band.velocity;
        locked[b] = band.locked;
    }
}

// Refreshes the displayed velocities only when their inputs changed. On a match the table already
// in blockStatus stays as it is, so nothing else may overwrite it without clearing
// shownEvolution.valid.
void Engine::publishEvolvedVelocities (const BlockSettings& settings, EvolvedVelocities& evolved,
                                       int bar) noexcept
{
    // Without evolution the table is the patterns themselves, cheaper to copy than to compare.
    if (settings.evolution.amount > 0.0f && shownEvolution.matches (settings, bar))
        return;

    // Covers all maxSteps entries, including those past a band's step count; values the gates
    // already worked out for this bar can come from the block's cache.
    for (int b = 0; b < numBands; ++b)
        for (int j = 0; j < maxSteps; ++j)
            blockStatus.evolvedVelocity[(size_t) b][(size_t) j] = evolved.at (b, j, bar);

    // Without evolution the table now holds the plain patterns, so the remembered inputs no longer
    // describe it; clearing the flag forces a fresh table when evolution is turned up again.
    if (settings.evolution.amount > 0.0f)
        shownEvolution.remember (settings, bar);
    else
        shownEvolution.valid = false;
}
} // namespace corvanile
