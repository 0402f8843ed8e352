#include "stage/StageVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvanile
{
namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float speedOfSound = 343.0f;   // metres per second
constexpr float reflectionLevel = 0.2f;  // wall reflection at 1 m, relative to the direct sound
constexpr float tailLevel = 0.065f;      // feed of the diffuse tail
constexpr float shelfCornerHz = 3000.0f; // air absorption acts above this
constexpr float listenerHeight = 1.2f;   // metres above the floor
constexpr float quietTail = 1.0e-6f;     // -120 dBFS: a tail below this has rung out

constexpr std::array<float, 4> tailLineFactors{ 0.61f, 0.73f, 0.89f, 1.07f };

int powerOfTwoAtLeast (int value)
{
    int size = 1;
    while (size < value)
        size <<= 1;
    return size;
}

StagePlacement lerp (const StagePlacement& a, const StagePlacement& b, float t) noexcept
{
    auto mixed = [t] (float x, float y) { return x + (y - x) * t; };
    StagePlacement p;
    p.width = mixed (a.width, b.width);
    p.left = mixed (a.left, b.left);
    p.right = mixed (a.right, b.right);
    p.direct = mixed (a.direct, b.direct);
    p.tone = mixed (a.tone, b.tone);
    p.binaural = mixed (a.binaural, b.binaural);
    p.roomSend = mixed (a.roomSend, b.roomSend);
    for (size_t i = 0; i < (size_t) stageReflectionCount; ++i)
    {
        p.delay[i] = mixed (a.delay[i], b.delay[i]);
        p.reflectionLeft[i] = mixed (a.reflectionLeft[i], b.reflectionLeft[i]);
        p.reflectionRight[i] = mixed (a.reflectionRight[i], b.reflectionRight[i]);
    }
    return p;
}

bool hasRoom (const StagePlacement& p) noexcept
{
    if (p.roomSend != 0.0f)
        return true;
    for (size_t i = 0; i < (size_t) stageReflectionCount; ++i)
        if (p.reflectionLeft[i] != 0.0f || p.reflectionRight[i] != 0.0f)
            return true;
    return false;
}
} // namespace

void stagePanGains (float pan, float& left, float& right) noexcept
{
    const float angle = (std::clamp (pan, -1.0f, 1.0f) + 1.0f) * (pi / 4.0f);
    left = std::sqrt (2.0f) * std::cos (angle);
    right = std::sqrt (2.0f) * std::sin (angle);
}

float stageRoomDecaySeconds (float roomSizeMetres) noexcept
{
    return 0.12f * std::pow (std::clamp (roomSizeMetres, 2.0f, 30.0f), 0.6f);
}

StagePlacement placementFor (StageRenderer renderer, const StageBandSettings& band,
                             const StagePosition& position, double sampleRate) noexcept
{
    StagePlacement p;
    if (renderer == StageRenderer::off)
        return p;

    const auto direction = directionOf (position, band.nearRange);
    const float distance = std::max (direction.distanceMetres, 1.0f);
    float panLeft = 1.0f, panRight = 1.0f;
    stagePanGains (direction.azimuthDegrees / 90.0f, panLeft, panRight);

    p.width = std::clamp (band.panWidth, 0.0f, 1.0f);
    p.direct = 1.0f / distance;
    p.left = panLeft * p.direct;
    p.right = panRight * p.direct;
    // Air absorption as a first-order high shelf above shelfCornerHz whose high-frequency gain falls
    // with distance, read at the band's centre frequency.
    const float shelf = std::pow (distance, -0.5f * (1.0f - std::clamp (band.tonePreserve, 0.0f, 1.0f)));
    const float ratio = std::max (band.centreHz, 1.0f) / shelfCornerHz;
    p.tone = std::sqrt ((1.0f + shelf * shelf * ratio * ratio) / (1.0f + ratio * ratio));

    if (renderer == StageRenderer::pan)
        return p;

    p.binaural = renderer == StageRenderer::binaural ? 1.0f : 0.0f;
    p.roomSend = tailLevel;

    // The shoebox: the listener stands across the middle, 40 % of the length from the back wall.
    const float length = std::clamp (band.roomSize, 2.0f, 30.0f);
    const float halfWidth = 0.4f * length;
    const float front = 0.6f * length, back = -0.4f * length;
    const float height = std::max (2.5f, 0.35f * length);
    const float floorLevel = -listenerHeight, ceiling = height - listenerHeight;
    const float azimuth = direction.azimuthDegrees * pi / 180.0f;
    const float elevation = direction.elevationDegrees * pi / 180.0f;
    const float margin = 0.2f;

    // The source inside the room (a far stage position may lie beyond the walls).
    const float sx = std::clamp (distance * std::sin (azimuth) * std::cos (elevation), -halfWidth + margin,
                                 halfWidth - margin);
    const float sy = std::clamp (distance * std::sin (elevation), floorLevel + margin, ceiling - margin);
    const float sz =
        std::clamp (distance * std::cos (azimuth) * std::cos (elevation), back + margin, front - margin);

    const std::array<std::array<float, 3>, stageReflectionCount> images{ {
        { -2.0f * halfWidth - sx, sy, sz },
        { 2.0f * halfWidth - sx, sy, sz },
        { sx, sy, 2.0f * front - sz },
        { sx, sy, 2.0f * back - sz },
        { sx, 2.0f * floorLevel - sy, sz },
        { sx, 2.0f * ceiling - sy, sz },
    } };

    const float longest = (float) (StageVoice::maximumReflectionSeconds * sampleRate) - 2.0f;

    for (size_t i = 0; i < images.size(); ++i)
    {
        const auto& v = images[i];
        const float range = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        float imageAzimuth = std::atan2 (v[0], v[2]) * 180.0f / pi;
        // Behind the listener the pan law folds to the same side in front.
        if (imageAzimuth > 90.0f)
            imageAzimuth = 180.0f - imageAzimuth;
        else if (imageAzimuth < -90.0f)
            imageAzimuth = -180.0f - imageAzimuth;

        float l = 1.0f, r = 1.0f;
        stagePanGains (imageAzimuth / 90.0f, l, r);
        const float gain = reflectionLevel / std::max (range, 1.0f);
        p.reflectionLeft[i] = l * gain;
        p.reflectionRight[i] = r * gain;
        p.delay[i] = std::clamp ((range - distance) / speedOfSound * (float) sampleRate, 1.0f, longest);
    }

    return p;
}

void StageVoice::prepare (double sampleRate, std::shared_ptr<const ResponseBank> bank)
{
    rate = sampleRate;
    responses = std::move (bank);
    glideLength = std::max (1, (int) std::lround (glideSeconds * sampleRate));
    tailDampCoefficient = 1.0f - std::exp (-2.0f * pi * 6000.0f / (float) sampleRate);

    // A power-of-two ring and, after it, a copy of its first samples, so that a run's reads from any
    // point are contiguous.
    const int reflectionSize = powerOfTwoAtLeast ((int) (maximumReflectionSeconds * sampleRate) + 4);
    reflectionMask = reflectionSize - 1;
    reflectionRing.assign ((size_t) (reflectionSize + reflectionGuard), 0.0f);
    const int longestLine = (int) std::ceil (30.0f / speedOfSound * tailLineFactors.back() * sampleRate) + 2;
    for (auto& ring : tailRing)
        ring.assign ((size_t) longestLine, 0.0f);

    // Each ear's filter is its minimum-phase response with the fraction of its interaural delay; the
    // whole samples of the delay are where its product starts reading the history.
    const int responseTaps = responses != nullptr ? responses->taps() : 8;
    const float maxDelay = responses != nullptr ? responses->maximumDelaySamples() : 0.0f;
    taps = (responseTaps + 1 + 7) / 8 * 8;
    maximumWholeDelay = (int) std::ceil (maxDelay);
    pastLength = taps + maximumWholeDelay;
    for (size_t set = 0; set < 2; ++set)
    {
        filterLeft[set].assign ((size_t) taps, 0.0f);
        filterRight[set].assign ((size_t) taps, 0.0f);
    }
    responseLeft.assign ((size_t) responseTaps, 0.0f);
    responseRight.assign ((size_t) responseTaps, 0.0f);
    // The kept past, one run and the products' reach beyond a run rounded up to 8 samples.
    history.assign ((size_t) (pastLength + maximumRun + 8 + taps), 0.0f);
    convolve = stageConvolve();
    tailKernel = stageTail();
    mixHeld = stageMixHeld();
    addEcho = stageEcho();

    roomSize = -1.0f;
    setRoom (8.0f);
    reset();
}

void StageVoice::reset() noexcept
{
    from = to = current = StagePlacement{};
    glideRemaining = glidePosition = 0;
    heldPosition = {};
    heldRenderer = StageRenderer::off;
    earDelay = {};
    std::fill (reflectionRing.begin(), reflectionRing.end(), 0.0f);
    reflectionWrite = 0;
    for (auto& ring : tailRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    tailWrite = {};
    tailDamp = {};
    tailEnergy = 0.0f;
    std::fill (history.begin(), history.end(), 0.0f);
    activeSet = 0;
    crossfade = 1.0f;
    crossfadeStep = 0.0f;
    for (size_t set = 0; set < 2; ++set)
    {
        std::fill (filterLeft[set].begin(), filterLeft[set].end(), 0.0f);
        std::fill (filterRight[set].begin(), filterRight[set].end(), 0.0f);
    }
}

void StageVoice::setRoom (float roomSizeMetres) noexcept
{
    const float size = std::clamp (roomSizeMetres, 2.0f, 30.0f);
    if (size == roomSize || tailRing[0].empty())
        return;

    roomSize = size;
    const float decay = stageRoomDecaySeconds (size);
    for (size_t i = 0; i < (size_t) tailLines; ++i)
    {
        const int wanted = (int) std::lround (size / speedOfSound * tailLineFactors[i] * rate);
        tailLength[i] = std::clamp (wanted, 8, (int) tailRing[i].size());
        tailWrite[i] %= tailLength[i];
        // -60 dB after the decay time: each pass through a line loses its share of that.
        tailFeedback[i] = std::pow (10.0f, -3.0f * (float) tailLength[i] / (float) rate / decay);
    }
}

void StageVoice::loadResponses (int set, const StageDirection& direction) noexcept
{
    if (responses == nullptr)
        return;

    float delays[2] = {};
    responses->responsesFor (direction.azimuthDegrees, direction.elevationDegrees, responseLeft.data(),
                             responseRight.data(), delays[0], delays[1]);

    // Each ear: its response behind the whole part of its delay (where the product starts reading the
    // history) and the fraction (linear interpolation folded into the taps), stored reversed, newest
    // tap last, for the forward product.
    const int responseTaps = (int) responseLeft.size();
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto& response = ear == 0 ? responseLeft : responseRight;
        auto& filter = ear == 0 ? filterLeft[(size_t) set] : filterRight[(size_t) set];
        const float delay = std::clamp (delays[ear], 0.0f, (float) maximumWholeDelay);
        const int whole = std::min ((int) delay, maximumWholeDelay);
        const float fraction = delay - (float) whole;
        earDelay[(size_t) set][(size_t) ear] = whole;
        for (int m = 0; m < taps; ++m)
        {
            const float a = m < responseTaps ? response[(size_t) m] : 0.0f;
            const float b = (m >= 1 && m - 1 < responseTaps) ? response[(size_t) (m - 1)] : 0.0f;
            filter[(size_t) (taps - 1 - m)] = a + (b - a) * fraction;
        }
    }
}

void StageVoice::moveTo (StageRenderer renderer, const StageBandSettings& band, const StagePosition& position,
                         bool closed) noexcept
{
    if (renderer == StageRenderer::binaural && responses == nullptr)
        renderer = StageRenderer::room;

    const bool roomWasOn = hasRoom (current) || hasRoom (to) || tailEnergy > quietTail;
    const bool binauralWasOn = current.binaural > 0.0f || to.binaural > 0.0f;

    heldPosition = position;
    heldRenderer = renderer;
    from = current;
    to = placementFor (renderer, band, position, rate);

    // A room or binaural path that was idle starts from silence, not from what it held before.
    if (!roomWasOn && hasRoom (to))
    {
        std::fill (reflectionRing.begin(), reflectionRing.end(), 0.0f);
        for (auto& ring : tailRing)
            std::fill (ring.begin(), ring.end(), 0.0f);
        tailDamp = {};
    }
    if (!binauralWasOn && to.binaural > 0.0f)
    {
        std::fill (history.begin(), history.end(), 0.0f);
    }

    if (to.binaural > 0.0f || from.binaural > 0.0f)
    {
        const auto direction = directionOf (position, band.nearRange);
        if (!binauralWasOn)
        {
            loadResponses (activeSet, direction);
            crossfade = 1.0f;
            crossfadeStep = 0.0f;
        }
        else
        {
            // The new responses come in as the active set; the held ones fade out.
            activeSet = 1 - activeSet;
            loadResponses (activeSet, direction);
            const double seconds = closed ? closedCrossfadeSeconds : glideSeconds;
            crossfade = 0.0f;
            crossfadeStep = 1.0f / (float) std::max (1.0, seconds * rate);
        }
    }

    if (closed)
    {
        current = to;
        glideRemaining = 0;
    }
    else
    {
        glidePosition = 0;
        glideRemaining = glideLength;
    }
}

float StageVoice::readDelay (const std::vector<float>& ring, int mask, int writeIndex,
                             float delaySamples) noexcept
{
    const int whole = (int) delaySamples;
    const float fraction = delaySamples - (float) whole;
    const float a = ring[(size_t) ((writeIndex - whole) & mask)];
    const float b = ring[(size_t) ((writeIndex - whole - 1) & mask)];
    return a + (b - a) * fraction;
}

bool StageVoice::transparent() const noexcept
{
    return heldRenderer == StageRenderer::off && glideRemaining == 0 && tailEnergy <= quietTail &&
           !hasRoom (current) && current.binaural == 0.0f;
}

void StageVoice::render (const float* left, const float* right, int stride, float* sumLeft, float* sumRight,
                         int length) noexcept
{
    const bool roomOn = hasRoom (current) || hasRoom (to) || tailEnergy > quietTail;
    const bool binauralOn = current.binaural > 0.0f || to.binaural > 0.0f;

    int n = 0;

    // Held in place with only the pan law: a 2 x 2 matrix per sample, the common case.
    if (!roomOn && !binauralOn && glideRemaining == 0)
    {
        const float near = 0.5f * (1.0f + current.width), far = 0.5f * (1.0f - current.width);
        const float leftGain = current.left * current.tone, rightGain = current.right * current.tone;
        const float ll = leftGain * near, lr = leftGain * far, rl = rightGain * far, rr = rightGain * near;
        for (; n < length; ++n)
        {
            const float inLeft = left[n * stride], inRight = right[n * stride];
            sumLeft[n] += ll * inLeft + lr * inRight;
            sumRight[n] += rl * inLeft + rr * inRight;
        }
        tailEnergy = 0.0f;
        return;
    }

    for (; n < length; n += maximumRun)
        renderRun (left + n * stride, right + n * stride, stride, sumLeft + n, sumRight + n,
                   std::min (maximumRun, length - n), roomOn, binauralOn);
}

float StageVoice::renderTail (const float* left, const float* right, int stride, int length) noexcept
{
    // The feed of each sample with the room send the glide gives it there (the same steps as the
    // placement's glide in renderRun).
    std::array<float, maximumRun> feed;
    for (int n = 0; n < length; ++n)
    {
        const int remaining = glideRemaining - n;
        float send = current.roomSend;
        if (remaining > 0)
            send = remaining == 1
                       ? to.roomSend
                       : from.roomSend + (to.roomSend - from.roomSend) *
                                             ((float) (glidePosition + n + 1) / (float) glideLength);
        feed[(size_t) n] = send * 0.5f * (left[n * stride] + right[n * stride]);
    }

    // Four lines, damped, mixed by a scaled Hadamard matrix (energy preserving), in place: each line's
    // slot holds what it delivers now and takes what goes in, so a piece only stops where a line wraps.
    StageTailState state;
    for (size_t i = 0; i < (size_t) tailLines; ++i)
    {
        state.damp[i] = tailDamp[i];
        state.feedback[i] = tailFeedback[i];
    }
    state.coefficient = tailDampCoefficient;

    float peak = 0.0f;
    for (int start = 0; start < length;)
    {
        int count = length - start;
        for (size_t i = 0; i < (size_t) tailLines; ++i)
        {
            count = std::min (count, tailLength[i] - tailWrite[i]);
            state.lines[i] = tailRing[i].data() + tailWrite[i];
        }
        peak = std::max (peak, tailKernel (state, feed.data() + start, tail[0].data() + start,
                                           tail[1].data() + start, count));
        for (size_t i = 0; i < (size_t) tailLines; ++i)
        {
            tailWrite[i] += count;
            if (tailWrite[i] == tailLength[i])
                tailWrite[i] = 0;
        }
        start += count;
    }

    for (size_t i = 0; i < (size_t) tailLines; ++i)
        tailDamp[i] = state.damp[i];
    return peak;
}

void StageVoice::renderRun (const float* left, const float* right, int stride, float* sumLeft,
                            float* sumRight, int length, bool roomOn, bool binauralOn) noexcept
{
    float tailPeak = 0.0f;

    // history[pastLength + n] is the run's mid sample n; an ear's product with whole delay k for sample n
    // reads taps values from history[pastLength + n - k - taps + 1].
    float* const runHistory = history.data() + pastLength;
    const auto earStart = [this] (int set, int ear)
    { return pastLength - earDelay[(size_t) set][(size_t) ear] - taps + 1; };

    // Each ear's products for the whole run at once, of the held responses too while they fade out:
    // the same arithmetic for every sample, however the runs fall.
    const bool fading = crossfade < 1.0f;
    if (binauralOn)
    {
        for (int n = 0; n < length; ++n)
        {
            runHistory[n] = 0.5f * (left[n * stride] + right[n * stride]);
            halfDifference[(size_t) n] = 0.5f * (left[n * stride] - right[n * stride]);
        }
        for (int set = 0; set < (fading ? 2 : 1); ++set)
        {
            const int chosen = set == 0 ? activeSet : 1 - activeSet;
            convolve (history.data() + earStart (chosen, 0), filterLeft[(size_t) chosen].data(), taps,
                      earProducts[(size_t) set][0].data(), length);
            convolve (history.data() + earStart (chosen, 1), filterRight[(size_t) chosen].data(), taps,
                      earProducts[(size_t) set][1].data(), length);
        }
    }

    // Held in place, the early reflections of the whole run at once: the run's mid samples go into the
    // ring first (every delay is at least one sample), then each image adds its taps.
    const bool blockReflections = roomOn && glideRemaining == 0;
    if (blockReflections)
    {
        // The mid samples (the binaural history holds them already), in at most two stretches, then the
        // ring's first samples copied again after its end.
        std::array<float, maximumRun> mids;
        const float* runMid = runHistory;
        if (!binauralOn)
        {
            for (int n = 0; n < length; ++n)
                mids[(size_t) n] = 0.5f * (left[n * stride] + right[n * stride]);
            runMid = mids.data();
        }
        const int beforeEnd = std::min (length, reflectionMask + 1 - reflectionWrite);
        std::copy_n (runMid, beforeEnd, reflectionRing.data() + reflectionWrite);
        std::copy_n (runMid + beforeEnd, length - beforeEnd, reflectionRing.data());
        if (reflectionWrite < reflectionGuard || beforeEnd < length)
            std::copy_n (reflectionRing.data(), reflectionGuard, reflectionRing.data() + reflectionMask + 1);

        std::fill_n (reflections[0].data(), length, 0.0f);
        std::fill_n (reflections[1].data(), length, 0.0f);
        for (size_t i = 0; i < (size_t) stageReflectionCount; ++i)
        {
            const float delay = current.delay[i];
            const int whole = (int) delay;
            const float fraction = delay - (float) whole;
            const float* older = reflectionRing.data() + ((reflectionWrite - whole - 1) & reflectionMask);
            const float gainLeft = current.reflectionLeft[i], gainRight = current.reflectionRight[i];
            addEcho (older, fraction, gainLeft, gainRight, reflections[0].data(), reflections[1].data(),
                     length);
        }
        reflectionWrite = (reflectionWrite + length) & reflectionMask;
    }

    if (roomOn)
        tailPeak = renderTail (left, right, stride, length);

    // One output sample at placement p; fade is the active responses' weight, stepped here.
    const auto mixSample = [&] (int n, const StagePlacement& p, float& fade)
    {
        const float inLeft = left[n * stride], inRight = right[n * stride];
        const float mid = 0.5f * (inLeft + inRight);
        const float side = 0.5f * (inLeft - inRight) * p.width;

        // Air absorption at this band's frequencies: a gain, as the band is narrow.
        const float toneLeft = p.tone * (mid + side);
        const float toneRight = p.tone * (mid - side);
        float l = p.left * toneLeft;
        float r = p.right * toneRight;

        if (binauralOn)
        {
            float binauralLeft = earProducts[0][0][(size_t) n];
            float binauralRight = earProducts[0][1][(size_t) n];

            if (fading && fade < 1.0f)
            {
                const float heldLeft = earProducts[1][0][(size_t) n];
                const float heldRight = earProducts[1][1][(size_t) n];
                binauralLeft = heldLeft + fade * (binauralLeft - heldLeft);
                binauralRight = heldRight + fade * (binauralRight - heldRight);
                fade = std::min (1.0f, fade + crossfadeStep);
            }

            // The air absorption's gain after the products: it moves only in glides, and slowly.
            const float b = p.binaural;
            const float gain = p.direct * p.tone;
            l = (1.0f - b) * l + b * gain * (binauralLeft + side);
            r = (1.0f - b) * r + b * gain * (binauralRight - side);
        }

        if (blockReflections)
        {
            l += reflections[0][(size_t) n];
            r += reflections[1][(size_t) n];
        }
        else if (roomOn)
        {
            reflectionRing[(size_t) reflectionWrite] = mid;
            if (reflectionWrite < reflectionGuard)
                reflectionRing[(size_t) (reflectionMask + 1 + reflectionWrite)] = mid;
            for (size_t i = 0; i < (size_t) stageReflectionCount; ++i)
            {
                const float echo = readDelay (reflectionRing, reflectionMask, reflectionWrite, p.delay[i]);
                l += p.reflectionLeft[i] * echo;
                r += p.reflectionRight[i] * echo;
            }
            reflectionWrite = (reflectionWrite + 1) & reflectionMask;
        }

        if (roomOn)
        {
            l += tail[0][(size_t) n];
            r += tail[1][(size_t) n];
        }

        sumLeft[n] += l;
        sumRight[n] += r;
    };

    int n = 0;
    for (; n < length && glideRemaining > 0; ++n)
    {
        --glideRemaining;
        current = glideRemaining == 0 ? to : lerp (from, to, (float) ++glidePosition / (float) glideLength);
        mixSample (n, current, crossfade);
    }

    // Held from here on: the placement and the fade in locals, which the output stores cannot touch.
    if (n < length)
    {
        const StagePlacement held = current;
        float fade = crossfade;
        for (; n < length && (fading && fade < 1.0f); ++n)
            mixSample (n, held, fade);
        crossfade = fade;

        // The binaural room at rest, the common case: a whole stretch at once.
        if (n < length && binauralOn && blockReflections)
        {
            const StageHeldMix mix{ runHistory + n,
                                    halfDifference.data() + n,
                                    earProducts[0][0].data() + n,
                                    earProducts[0][1].data() + n,
                                    reflections[0].data() + n,
                                    reflections[1].data() + n,
                                    tail[0].data() + n,
                                    tail[1].data() + n,
                                    held.width,
                                    held.tone,
                                    held.left,
                                    held.right,
                                    held.binaural,
                                    held.direct * held.tone };
            mixHeld (mix, sumLeft + n, sumRight + n, length - n);
            n = length;
        }
        for (; n < length; ++n)
            mixSample (n, held, fade);
    }

    // The run's newest samples become the kept past.
    if (binauralOn)
        std::memmove (history.data(), history.data() + length, (size_t) pastLength * sizeof (float));

    tailEnergy = roomOn ? std::max (tailPeak, 0.0f) : 0.0f;
}
} // namespace corvanile
