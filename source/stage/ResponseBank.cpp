/*
 * Turns measured head responses into a regular grid of short minimum-phase filters and reads a
 * filter pair for a direction back from it. build does the slow work: it groups the measurements
 * into elevation rings, blends the log magnitudes of the two neighbours of each grid azimuth,
 * derives a minimum-phase response from the blend and scales the whole bank by one factor. shared
 * keeps finished banks by sample rate behind a lock. responsesFor only reads a finished bank: it
 * blends four grid filters and takes the ear delays from a formula, since the filters do not carry
 * them.
 */
#include "stage/ResponseBank.h"

#include <StageData.h>
#include <juce_dsp/juce_dsp.h>
#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>

namespace corvanile
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float headRadiusMetres = 0.0875f;
constexpr float speedOfSoundMetresPerSecond = 343.0f;
// Length of each minimum-phase response: long enough for the pinna's notches, short enough to
// convolve per band and ear on every sample.
constexpr double responseSeconds = 0.001;

using Complex = std::complex<float>;

// Smallest exponent whose power of two reaches atLeast: 1024 gives 10, 1025 gives 11. Values up to
// 1 give 0.
int nextPowerOfTwoOrder (int atLeast)
{
    int order = 0;
    while ((1 << order) < atLeast)
        ++order;
    return order;
}

struct Measurement
{
    float azimuthDegrees; // positive to the right
    int index;
};

// The measurements of one elevation ring, sorted by azimuth.
using Ring = std::vector<Measurement>;

// Frees the loaded measurements on every return from build, the early null ones included.
struct SofaHandle
{
    MYSOFA_HRTF* hrtf = nullptr;
    ~SofaHandle()
    {
        if (hrtf != nullptr)
            mysofa_free (hrtf);
    }
};
} // namespace

float ResponseBank::interauralDelaySeconds (float azimuthDegrees, float elevationDegrees) noexcept
{
    // The clamp keeps a product rounded just past 1 from making asin return NaN. At azimuth 90,
    // elevation 0 the angle is pi / 2, so the delay is 0.0875 / 343 * 2.571, about 0.66 ms.
    const float lateral = std::asin (std::clamp (std::sin (azimuthDegrees * (float) pi / 180.0f) *
                                                     std::cos (elevationDegrees * (float) pi / 180.0f),
                                                 -1.0f, 1.0f));
    return headRadiusMetres / speedOfSoundMetresPerSecond * (lateral + std::sin (lateral));
}

float ResponseBank::maximumDelaySamples() const noexcept
{
    // The lateral angle peaks directly to the side, so this bounds the delays responsesFor gives:
    // about 31.5 samples at 48000 Hz.
    return interauralDelaySeconds (90.0f, 0.0f) * (float) rate;
}

std::unique_ptr<ResponseBank> ResponseBank::build (double sampleRate)
{
    SofaHandle sofa;
    int error = 0;
    sofa.hrtf = mysofa_load_data (corvanile_stage_data::MIT_KEMAR_normal_pinna_sofa,
                                  (size_t) corvanile_stage_data::MIT_KEMAR_normal_pinna_sofaSize, &error);
    // The code below reads the first rate value and indexes the impulse data as two ears of N
    // samples per measurement, so data of another shape is refused here.
    if (sofa.hrtf == nullptr || error != MYSOFA_OK || sofa.hrtf->R != 2 || sofa.hrtf->N == 0 ||
        sofa.hrtf->DataSamplingRate.elements < 1)
        return nullptr;

    mysofa_tospherical (sofa.hrtf);
    const auto& hrtf = *sofa.hrtf;
    const double sourceRate = hrtf.DataSamplingRate.values[0];
    const int sourceLength = (int) hrtf.N;

    std::map<int, Ring> rings;
    for (unsigned m = 0; m < hrtf.M; ++m)
    {
        const float* position = hrtf.SourcePosition.values + m * 3;
        // SOFA counts azimuth counter-clockwise (to the left); the stage counts to the right.
        float azimuth = -position[0];
        // Wraps into (-180, 180]: a source azimuth of 270 is negated to -270 and comes out as 90,
        // on the right.
        while (azimuth <= -180.0f)
            azimuth += 360.0f;
        while (azimuth > 180.0f)
            azimuth -= 360.0f;
        // Whole-degree keys let the grid loop find a ring by integer elevation despite small float
        // errors in the stored angles.
        rings[(int) std::lround (position[1])].push_back ({ azimuth, (int) m });
    }
    for (auto& [elevation, ring] : rings)
        std::sort (ring.begin(), ring.end(),
                   [] (const Measurement& a, const Measurement& b)
                   { return a.azimuthDegrees < b.azimuthDegrees; });

    // Log magnitudes of the measured responses, on demand.
    const int sourceOrder = nextPowerOfTwoOrder (2 * sourceLength);
    const int sourceSize = 1 << sourceOrder;
    juce::dsp::FFT sourceFft (sourceOrder);
    std::map<int, std::vector<float>> logMagnitudes; // key: measurement * 2 + ear
    std::vector<Complex> sourceIn ((size_t) sourceSize), sourceOut ((size_t) sourceSize);

    // Each spectrum is computed once, as neighbouring grid points share measurements. The returned
    // reference survives later calls because std::map does not move its elements when it grows;
    // the grid loop holds two at once.
    auto logMagnitudeOf = [&] (int measurement, int ear) -> const std::vector<float>&
    {
        auto& slot = logMagnitudes[measurement * 2 + ear];
        if (slot.empty())
        {
            const float* ir =
                hrtf.DataIR.values + ((size_t) measurement * 2 + (size_t) ear) * (size_t) sourceLength;
            std::fill (sourceIn.begin(), sourceIn.end(), Complex{});
            for (int n = 0; n < sourceLength; ++n)
                sourceIn[(size_t) n] = ir[n];
            sourceFft.perform (sourceIn.data(), sourceOut.data(), false);
            slot.resize ((size_t) sourceSize / 2 + 1);
            // The floor keeps the logarithm finite where a bin is empty.
            for (size_t k = 0; k < slot.size(); ++k)
                slot[k] = std::log (std::max (std::abs (sourceOut[k]), 1.0e-6f));
        }
        return slot;
    };

    auto bank = std::make_unique<ResponseBank>();
    bank->rate = sampleRate;
    // About one millisecond, in whole groups of 8 taps: 48000 Hz gives 48, 96000 Hz gives 96, and
    // 44100 Hz (5.51 groups, rounded to 6) also gives 48.
    bank->tapCount = std::clamp ((int) std::lround (responseSeconds * sampleRate / 8.0) * 8, 32, 512);
    bank->responses.assign ((size_t) azimuthCount * elevationCount * 2 * (size_t) bank->tapCount, 0.0f);

    // The measurement's length at the session rate, with room for the cepstrum to decay.
    const int targetOrder = nextPowerOfTwoOrder (
        std::max (1024, (int) std::ceil (1.25 * sourceLength * sampleRate / sourceRate)));
    const int targetSize = 1 << targetOrder;
    juce::dsp::FFT targetFft (targetOrder);
    std::vector<Complex> spectrum ((size_t) targetSize), cepstrum ((size_t) targetSize);
    std::vector<float> logMagnitude ((size_t) targetSize / 2 + 1);
    const int taps = bank->tapCount;
    const int fadeLength = taps / 4;

    for (int e = 0; e < elevationCount; ++e)
    {
        const int elevation = (int) std::lround (lowestElevationDegrees + (float) e * elevationStepDegrees);
        const auto found = rings.find (elevation);
        if (found == rings.end() || found->second.empty())
            return nullptr;
        const Ring& ring = found->second;

        for (int a = 0; a < azimuthCount; ++a)
        {
            const float azimuth = -90.0f + (float) a * azimuthStepDegrees;

            // The two measurements either side of the azimuth on this ring (around the circle).
            size_t upper = 0;
            // Stops at the first measurement at or past the azimuth, so an exact match becomes
            // after and gets weight 1. The modulo below joins the ends of the ring, whether upper
            // is 0 or the ring's size.
            while (upper < ring.size() && ring[upper].azimuthDegrees < azimuth)
                ++upper;
            const Measurement& after = ring[upper % ring.size()];
            const Measurement& before = ring[(upper + ring.size() - 1) % ring.size()];
            float span = after.azimuthDegrees - before.azimuthDegrees;
            float offset = azimuth - before.azimuthDegrees;
            // Across the seam the plain difference is negative: from 170 to -170 it is -340, and
            // adding 360 gives the true 20 degrees.
            if (span <= 0.0f)
                span += 360.0f;
            if (offset < 0.0f)
                offset += 360.0f;
            const float weight = span > 0.0f ? std::clamp (offset / span, 0.0f, 1.0f) : 0.0f;

            for (int ear = 0; ear < 2; ++ear)
            {
                const auto& first = logMagnitudeOf (before.index, ear);
                const auto& second = logMagnitudeOf (after.index, ear);

                // The measured magnitude, interpolated between the directions and read at the
                // session rate's frequencies (held above the measurement's Nyquist frequency).
                for (size_t k = 0; k < logMagnitude.size(); ++k)
                {
                    // Converts target bin k to hertz, then to a source bin. With 1024 target
                    // points at 48000 Hz, bin 64 is 3000 Hz. Stopping lower one short of the last
                    // bin keeps lower + 1 inside the half spectrum.
                    const double sourceBin = (double) k * sampleRate / targetSize * sourceSize / sourceRate;
                    const double clampedBin = std::min (sourceBin, (double) (sourceSize / 2));
                    const size_t lower = std::min ((size_t) clampedBin, (size_t) (sourceSize / 2 - 1));
                    const float fraction = (float) (clampedBin - (double) lower);
                    const float a0 = first[lower] + (first[lower + 1] - first[lower]) * fraction;
                    const float a1 = second[lower] + (second[lower + 1] - second[lower]) * fraction;
                    // Blending logarithms gives a geometric mean: magnitudes 1 and 4 at weight 0.5
                    // make 2.
                    logMagnitude[k] = a0 + (a1 - a0) * weight;
                }

                // Minimum phase through the folded real cepstrum.
                for (int k = 0; k < targetSize; ++k)
                    spectrum[(size_t) k] = logMagnitude[(size_t) std::min (k, targetSize - k)];
                targetFft.perform (spectrum.data(), cepstrum.data(), true);
                // The log spectrum is real and even, so its cepstrum is too. Doubling the first
                // half and clearing the mirrored half leaves the log magnitude unchanged and makes
                // the next transform add the matching minimum phase as its imaginary part. Entries
                // 0 and targetSize / 2 are their own mirror images, so they are not doubled.
                for (int n = 1; n < targetSize / 2; ++n)
                    cepstrum[(size_t) n] = 2.0f * cepstrum[(size_t) n].real();
                cepstrum[0] = cepstrum[0].real();
                cepstrum[(size_t) targetSize / 2] = cepstrum[(size_t) targetSize / 2].real();
                for (int n = targetSize / 2 + 1; n < targetSize; ++n)
                    cepstrum[(size_t) n] = 0.0f;
                targetFft.perform (cepstrum.data(), spectrum.data(), false);
                for (auto& bin : spectrum)
                    bin = std::exp (bin);
                targetFft.perform (spectrum.data(), cepstrum.data(), true);

                float* out =
                    bank->responses.data() + ((size_t) ((e * azimuthCount + a) * 2 + ear)) * (size_t) taps;
                for (int n = 0; n < taps; ++n)
                {
                    // The last quarter fades out so that the cut makes no step. With 48 taps the
                    // fade starts at tap 36 with 0.98 and reaches 0 at tap 47.
                    const int intoFade = n - (taps - fadeLength);
                    const float fade = intoFade < 0
                                           ? 1.0f
                                           : 0.5f * (1.0f + std::cos ((float) pi * (float) (intoFade + 1) /
                                                                      (float) fadeLength));
                    out[n] = cepstrum[(size_t) n].real() * fade;
                }
            }
        }
    }

    // Unit energy, averaged over both ears, straight ahead at ear level.
    const int frontAzimuth = azimuthCount / 2;
    // The reference direction is grid point 18, 4: azimuth 0, elevation 0.
    const int levelElevation = (int) std::lround (-lowestElevationDegrees / elevationStepDegrees);
    double energy = 0.0;
    for (int ear = 0; ear < 2; ++ear)
    {
        const float* front = bank->response (frontAzimuth, levelElevation, ear);
        for (int n = 0; n < taps; ++n)
            energy += (double) front[n] * front[n];
    }
    // Written as a negation so that a NaN energy is refused as well as zero.
    if (!(energy > 0.0))
        return nullptr;
    // One factor for the whole bank preserves the level differences between directions and ears. A
    // summed energy of 8 gives 1 / sqrt (4) = 0.5.
    const float scale = (float) (1.0 / std::sqrt (energy / 2.0));
    for (auto& value : bank->responses)
        value *= scale;

    return bank;
}

std::shared_ptr<const ResponseBank> ResponseBank::shared (double sampleRate)
{
    // One bank per rate for the whole process, kept for its lifetime (a few hundred kilobytes each)
    // for the first eight rates; a further rate is built for its instances alone.
    static std::mutex lock;
    static std::map<long long, std::shared_ptr<const ResponseBank>> banks;
    constexpr size_t keptRates = 8;

    const auto key = (long long) std::llround (sampleRate * 1000.0);
    // Held through the build, so a second caller asking for the same new rate waits and then finds
    // the finished bank.
    const std::lock_guard<std::mutex> guard (lock);

    if (const auto found = banks.find (key); found != banks.end())
        return found->second;

    // A failed build is not stored, so the next call for that rate tries again.
    std::shared_ptr<const ResponseBank> built = build (sampleRate);
    if (built != nullptr && banks.size() < keptRates)
        banks.emplace (key, built);
    return built;
}

void ResponseBank::responsesFor (float azimuthDegrees, float elevationDegrees, float* left, float* right,
                                 float& leftDelaySamples, float& rightDelaySamples) const noexcept
{
    const float azimuth = std::clamp (azimuthDegrees, -90.0f, 90.0f);
    const float highest = lowestElevationDegrees + (float) (elevationCount - 1) * elevationStepDegrees;
    const float elevation = std::clamp (elevationDegrees, lowestElevationDegrees, highest);

    const float ap = (azimuth + 90.0f) / azimuthStepDegrees;
    const float ep = (elevation - lowestElevationDegrees) / elevationStepDegrees;
    // Capping the lower index keeps a0 + 1 on the grid: azimuth 90 gives a0 = 35 with fa = 1.
    // Azimuth 12, elevation 5 gives ap = 20.4 and ep = 4.5, hence weights 0.3, 0.2, 0.3 and 0.2,
    // which sum to 1.
    const int a0 = std::min ((int) ap, azimuthCount - 2);
    const int e0 = std::min ((int) ep, elevationCount - 2);
    const float fa = ap - (float) a0;
    const float fe = ep - (float) e0;
    const float w00 = (1.0f - fa) * (1.0f - fe), w10 = fa * (1.0f - fe), w01 = (1.0f - fa) * fe,
                w11 = fa * fe;

    for (int ear = 0; ear < 2; ++ear)
    {
        float* out = ear == 0 ? left : right;
        const float* r00 = response (a0, e0, ear);
        const float* r10 = response (a0 + 1, e0, ear);
        const float* r01 = response (a0, e0 + 1, ear);
        const float* r11 = response (a0 + 1, e0 + 1, ear);
        for (int n = 0; n < tapCount; ++n)
            out[n] = w00 * r00[n] + w10 * r10[n] + w01 * r01[n] + w11 * r11[n];
    }

    // Uses the clamped angles, to match the filters. A source on the right gives a positive delay,
    // which goes to the left ear; the other ear gets 0.
    const float delay = interauralDelaySeconds (azimuth, elevation) * (float) rate;
    leftDelaySamples = std::max (delay, 0.0f);
    rightDelaySamples = std::max (-delay, 0.0f);
}
} // namespace corvanile
