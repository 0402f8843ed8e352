/*
 * Drives one voice per band from the step and gate given for each sample. Call prepare first, then
 * beginBlock for each block, so that room sizes and renderer changes reach the voices before
 * process renders the block's runs. process cuts a run where a hit begins and moves the voice
 * there; lastStep and lastGate carry the band's state from one run to the next.
 */
#include "stage/Stage.h"

#include <algorithm>

namespace corvanile
{
void Stage::prepare (double sampleRate)
{
    bank = ResponseBank::shared (sampleRate);
    for (auto& voice : voices)
        voice.prepare (sampleRate, bank);
    reset();
}

void Stage::reset() noexcept
{
    for (auto& voice : voices)
        voice.reset();
    restart();
    lastGate.fill (0.0f);
}

void Stage::restart() noexcept
{
    // No clamped step equals -1, so the next step counts as new even if it was already playing.
    // lastGate is kept here, so a gate still sounding is not taken for closed.
    lastStep.fill (-1);
}

void Stage::beginBlock (const StageBlock& block) noexcept
{
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const auto& band = block.bands[b];
        auto& voice = voices[b];
        voice.setRoom (band.roomSize);

        auto renderer = effectiveRenderer (block.global, band);
        // process makes the same fallback, so both ask the voice for the same renderer.
        if (renderer == StageRenderer::binaural && bank == nullptr)
            renderer = StageRenderer::room;

        // A renderer switched while a gate sounds glides there at the gate's place.
        if (renderer != voice.renderer())
            voice.moveTo (renderer, band, renderer == StageRenderer::off ? StagePosition{} : voice.position(),
                          lastGate[b] < closedGate);
    }
}

void Stage::process (const StageBlock& block, int band, const StageBandRun& run, float* sumLeft,
                     float* sumRight, int length) noexcept
{
    const auto b = (size_t) band;
    auto& voice = voices[b];
    const auto& settings = block.bands[b];
    const auto& plan = block.plans[b];
    auto renderer = effectiveRenderer (block.global, settings);
    if (renderer == StageRenderer::binaural && bank == nullptr)
        renderer = StageRenderer::room;

    // Steps run in order and last longer than a run: where the run's ends hold the step already
    // playing, no step begins inside it.
    if (length > 0 && run.step[0] == lastStep[b] && run.step[length - 1] == lastStep[b])
    {
        voice.render (run.left, run.right, run.stride, sumLeft, sumRight, length);
        lastGate[b] = run.gate[(length - 1) * run.stride];
        return;
    }

    // start marks the first sample not yet rendered. With 64 samples and a hit at n = 20, samples
    // 0 to 19 sound at the old place and 20 to 63 at the new one.
    int start = 0;
    for (int n = 0; n < length; ++n)
    {
        const int step = std::clamp (run.step[n], 0, maxSteps - 1);
        const float gate = run.gate[n * run.stride];

        if (step != lastStep[b])
        {
            // Recorded even when the rank is negative; such a step leaves the voice where it is.
            lastStep[b] = step;
            const int rank = plan.rank[(size_t) step];

            if (rank >= 0 && renderer != StageRenderer::off)
            {
                if (n > start)
                    voice.render (run.left + start * run.stride, run.right + start * run.stride, run.stride,
                                  sumLeft + start, sumRight + start, n - start);
                start = n;

                const auto position =
                    positionForHit (block.global, settings, band, step, rank, plan.hits, run.bar[n]);
                // lastGate still holds the previous sample's gate, so the move is immediate only
                // if the gate is closed on both sides of the step's start.
                voice.moveTo (renderer, settings, position, std::max (lastGate[b], gate) < closedGate);
            }
        }

        lastGate[b] = gate;
    }

    if (length > start)
        voice.render (run.left + start * run.stride, run.right + start * run.stride, run.stride,
                      sumLeft + start, sumRight + start, length - start);
}

double Stage::tailSeconds (const StageBlock& block) noexcept
{
    double longest = 0.0;
    for (const auto& band : block.bands)
    {
        const auto renderer = effectiveRenderer (block.global, band);
        // Binaural counts like the room, so the result also holds when process falls back to the
        // room.
        if (renderer == StageRenderer::room || renderer == StageRenderer::binaural)
            longest = std::max (longest, (double) stageRoomDecaySeconds (band.roomSize) +
                                             StageVoice::maximumReflectionSeconds);
    }
    return longest;
}
} // namespace corvanile
