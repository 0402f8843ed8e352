#pragma once

#include "stage/ResponseBank.h"
#include "stage/StageKernels.h"
#include "stage/StagePosition.h"

#include <array>
#include <memory>
#include <vector>

namespace corvanile
{
// First-order images of the shoebox room: left, right, front, back, floor, ceiling.
constexpr int stageReflectionCount = 6;

// What the renderers do with a band at one placement: every value a glide moves linearly from one
// placement to the next. Gains are factors.
struct StagePlacement
{
    float width = 1.0f; // side signal kept before placing
    float left = 1.0f;  // direct gains of the placed band (pan law, distance included)
    float right = 1.0f;
    float direct = 1.0f;   // distance gain alone, for the binaural direct sound
    float tone = 1.0f;     // air absorption at the band's frequencies
    float binaural = 0.0f; // 1: the direct sound goes through the head-related responses
    float roomSend = 0.0f; // into the diffuse tail
    std::array<float, stageReflectionCount> delay{}; // samples after the direct sound
    std::array<float, stageReflectionCount> reflectionLeft{}, reflectionRight{};
};

// The pan law: the band at azimuth/90 = pan in -1 .. 1, constant power and unity at the centre.
void stagePanGains (float pan, float& left, float& right) noexcept;

// The placement of a band at a position under a renderer (Off: the band as it is).
StagePlacement placementFor (StageRenderer renderer, const StageBandSettings& band,
                             const StagePosition& position, double sampleRate) noexcept;

// Reverberation time of the diffuse tail of a room, seconds.
float stageRoomDecaySeconds (float roomSizeMetres) noexcept;

// One band's Stage: holds the placement of the current gate, glides to the next one, and renders
// the band's stereo signal through pan, depth, room and binaural direct sound. Audio thread, except
// prepare.
class StageVoice
{
public:
    static constexpr double glideSeconds = 0.005;           // where gates touch
    static constexpr double closedCrossfadeSeconds = 0.001; // a closed band's held responses
    static constexpr double maximumReflectionSeconds = 0.25;

    // bank may be null (no binaural rendering: the Room renderer takes its place).
    void prepare (double sampleRate, std::shared_ptr<const ResponseBank> bank);
    void reset() noexcept;

    // A gate opens at a new position. closed: the band is silent now, so the move is immediate;
    // otherwise it glides over glideSeconds.
    void moveTo (StageRenderer renderer, const StageBandSettings& band, const StagePosition& position,
                 bool closed) noexcept;

    // The room size and tone of the tail follow the band's settings (once per block).
    void setRoom (float roomSizeMetres) noexcept;

    // Renders length samples of the band (left[n * stride], right[n * stride]) and adds them to
    // sumLeft, sumRight.
    void render (const float* left, const float* right, int stride, float* sumLeft, float* sumRight,
                 int length) noexcept;

    // True while the voice changes nothing: renderer Off, no glide, no tail left ringing.
    bool transparent() const noexcept;

    const StagePosition& position() const noexcept { return heldPosition; }
    StageRenderer renderer() const noexcept { return heldRenderer; }

private:
    static constexpr int maximumRun = 64; // samples rendered at a time

    void loadResponses (int set, const StageDirection& direction) noexcept;
    // The diffuse tail of a run into `tail`; returns its peak.
    float renderTail (const float* left, const float* right, int stride, int length) noexcept;
    void renderRun (const float* left, const float* right, int stride, float* sumLeft, float* sumRight,
                    int length, bool roomOn, bool binauralOn) noexcept;
    static float readDelay (const std::vector<float>& ring, int mask, int writeIndex,
                            float delaySamples) noexcept;

    double rate = 48000.0;
    std::shared_ptr<const ResponseBank> responses;

    StagePlacement from, to, current;
    int glideLength = 1, glideRemaining = 0, glidePosition = 0;
    StagePosition heldPosition;
    StageRenderer heldRenderer = StageRenderer::off;

    // Early reflections: the band's mid signal, delayed.
    static constexpr int reflectionGuard = maximumRun + 1;
    std::vector<float> reflectionRing; // reflectionMask + 1 samples, then a copy of the first guard ones
    int reflectionMask = 0;
    int reflectionWrite = 0;
    std::array<std::array<float, maximumRun>, 2> reflections{}, tail{};

    // Diffuse tail: four delay lines with a Hadamard feedback matrix and damping.
    static constexpr int tailLines = stageTailLines;
    std::array<std::vector<float>, tailLines> tailRing;
    std::array<int, tailLines> tailLength{}, tailWrite{};
    std::array<float, tailLines> tailFeedback{}, tailDamp{};
    float tailDampCoefficient = 0.3f;
    float roomSize = -1.0f;
    float tailEnergy = 0.0f; // decays with the tail; the voice is transparent once it is tiny

    // Binaural direct sound: two filter sets per ear (the held one and the one crossfaded in), each a
    // minimum-phase response behind its ear's interaural delay, and a history of the direct signal
    // written twice so each product reads one contiguous run.
    int taps = 0;
    std::array<std::vector<float>, 2> filterLeft, filterRight;
    std::vector<float> responseLeft, responseRight; // the bank's responses, before the delay
    int activeSet = 0;
    float crossfade = 1.0f, crossfadeStep = 0.0f; // weight of the active set
    std::array<std::array<int, 2>, 2> earDelay{}; // whole samples, per set and ear
    int maximumWholeDelay = 0;
    std::vector<float> history; // the direct signal: pastLength kept samples, then the current run
    int pastLength = 0;
    std::array<std::array<std::array<float, maximumRun + 8>, 2>, 2> earProducts{}; // [active, held][ear]
    StageConvolve convolve = &stageConvolveScalar;
    StageTail tailKernel = &stageTailScalar;
    StageMixHeld mixHeld = &stageMixHeldScalar;
    StageEcho addEcho = &stageEchoScalar;
    std::array<float, maximumRun> halfDifference{}; // the run's (left - right) / 2, with the history
};
} // namespace corvanile
