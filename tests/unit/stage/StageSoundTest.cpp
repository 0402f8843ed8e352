/*
 * Measures the Stage's parts below the processor: single voices, the room tail estimate, the
 * response bank and the sample kernels. The sound tests render a signal through a fresh StageVoice
 * held at one place, then compare powers, ear delays or band levels between two such renders, so
 * mostly ratios are judged rather than absolute levels. The kernel tests give the scalar and AVX2
 * forms identical noise and compare their outputs. They ask the selector functions which form is
 * in use before calling an AVX2 one, since those instructions would fault on a processor without
 * them.
 */
#include "stage/Stage.h"
#include "stage/StageKernels.h"
#include "unit/stage/StageTestSignals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <map>

using namespace corvanile;
using namespace stage_testing;

namespace
{
struct Render
{
    std::vector<float> left, right;
};

// One band through a voice held at one place for the whole signal.
Render renderAt (StageRenderer renderer, const StageBandSettings& band, StagePosition position,
                 const std::vector<float>& left, const std::vector<float>& right,
                 std::shared_ptr<const ResponseBank> bank = nullptr)
{
    // A new voice per call means no filter, delay or room state passes from one render to the
    // next. It gets its rate, bank, room size and place before the first sample is rendered.
    StageVoice voice;
    voice.prepare (rate, std::move (bank));
    voice.setRoom (band.roomSize);
    voice.moveTo (renderer, band, position, true);
    Render out{ std::vector<float> (left.size()), std::vector<float> (left.size()) };
    // The whole signal goes through in one call. Only left's length is passed on, so right must
    // hold at least as many samples.
    voice.render (left.data(), right.data(), 1, out.left.data(), out.right.data(), (int) left.size());
    return out;
}

// Both inputs get the same signal, so differences between the output channels come from the
// placement alone. The bank may stay null for the pan and room renderers; the binaural tests pass
// one.
Render renderMono (StageRenderer renderer, const StageBandSettings& band, StagePosition position,
                   const std::vector<float>& mono, std::shared_ptr<const ResponseBank> bank = nullptr)
{
    return renderAt (renderer, band, position, mono, mono, std::move (bank));
}

// Adding the channels makes the figure independent of which side the sound sits on. A non-zero
// from leaves out the start, where filters and rooms are still filling.
double totalPower (const Render& r, size_t from = 0)
{
    return power (r.left, from) + power (r.right, from);
}

// The result is as long as a, and b must not be shorter.
std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t n = 0; n < a.size(); ++n)
        d[n] = a[n] - b[n];
    return d;
}

// The bank is fetched on first use and kept until the program ends, so later tests reuse it. It
// can be null, which is why the binaural tests assert on it before rendering.
const std::shared_ptr<const ResponseBank>& bank48k()
{
    static const auto bank = ResponseBank::shared (rate);
    return bank;
}

// The lag (seconds, positive when the left ear is later) of the largest cross-correlation within
// +-1.5 ms, refined by a parabola through the peak.
double interauralLag (const Render& r, size_t from)
{
    // At 48 kHz this is 72 samples, giving 145 lags with lag 0 at index 72.
    const int maxLag = (int) (0.0015 * rate);
    std::vector<double> c ((size_t) (2 * maxLag + 1));
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        // Staying maxLag away from both ends keeps n - lag inside the signal for all lags, and
        // lets them all sum the same number of products, so none is favoured by a longer overlap.
        for (size_t n = from + (size_t) maxLag; n + (size_t) maxLag < r.left.size(); ++n)
            sum += (double) r.left[n] * r.right[(size_t) ((long) n - lag)];
        c[(size_t) (lag + maxLag)] = sum;
    }
    // The two outermost lags are left out of the search because the parabola needs a neighbour on
    // both sides of the peak.
    const auto peak = (int) (std::max_element (c.begin() + 1, c.end() - 1) - c.begin());
    const double y0 = c[(size_t) peak - 1], y1 = c[(size_t) peak], y2 = c[(size_t) peak + 1];
    // For heights 1, 3 and 2 this gives 0.5 * (1 - 2) / (1 - 6 + 2) = 0.17 of a sample, a shift
    // towards the higher neighbour.
    const double offset = 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
    return ((double) (peak - maxLag) + offset) / rate;
}

// Energies of sixth-octave bands between lowHz and highHz of a signal (averaged spectra).
std::vector<double> sixthOctaveLevels (const std::vector<float>& x, double lowHz, double highHz)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> spectrum (size / 2, 0.0);
    // The JUCE transform works in place and needs twice the transform size as room.
    std::vector<float> frame (2 * size);
    // Frames of 4096 samples overlap by half, and the first 4096 samples are skipped as settling
    // time. A signal under 8192 samples yields no frame and leaves all levels at 0.
    for (size_t start = 4096; start + size <= x.size(); start += size / 2)
    {
        // The last transform left its magnitudes here, so the upper half must be cleared as well
        // before the next frame.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int n = 0; n < size; ++n)
            frame[(size_t) n] =
                x[start + (size_t) n] * (float) (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979 * n / size));
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int k = 0; k < size / 2; ++k)
            spectrum[(size_t) k] += (double) frame[(size_t) k] * frame[(size_t) k];
    }
    std::vector<double> levels;
    // A band counts only if it fits below highHz in full: from 5000 to 18000 Hz there are 11, the
    // last ending near 17818 Hz.
    for (double f = lowHz; f * std::pow (2.0, 1.0 / 6.0) <= highHz; f *= std::pow (2.0, 1.0 / 6.0))
    {
        double sum = 0.0;
        // The upper bin is excluded and becomes the next band's first, so no bin is counted twice.
        // At 48 kHz the band from 5000 Hz takes bins 426 to 477 and its neighbour starts at 478.
        for (int k = (int) (f / rate * size); k < (int) (f * std::pow (2.0, 1.0 / 6.0) / rate * size); ++k)
            sum += spectrum[(size_t) k];
        levels.push_back (sum);
    }
    return levels;
}
} // namespace

// Left and right are different noise, so swapped channels or a mono sum would show up. This relies
// on the default settings having full width.
TEST (StagePan, CentreWithFullWidthLeavesTheBandAsItIs)
{
    const auto left = soravik::test::noise (24000, 1), right = soravik::test::noise (24000, 2);
    for (const auto renderer : { StageRenderer::off, StageRenderer::pan })
    {
        const auto out = renderAt (renderer, StageBandSettings{}, {}, left, right);
        for (size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_NEAR (out.left[n], left[n], 1.0e-6f);
            ASSERT_NEAR (out.right[n], right[n], 1.0e-6f);
        }
    }
}

TEST (StagePan, ConstantPowerAcrossTheStageAndTheFarSideFallsAway)
{
    const auto left = soravik::test::noise (48000, 1), right = soravik::test::noise (48000, 2);
    for (const float width : { 0.0f, 0.5f, 1.0f })
    {
        StageBandSettings band;
        band.panWidth = width;
        // The reference is rendered anew for each width, so only the change with x is judged and
        // not how width itself affects the level.
        const double centre = totalPower (renderAt (StageRenderer::pan, band, {}, left, right));
        for (const float x : { -1.0f, -0.6f, -0.25f, 0.3f, 0.8f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "width " << width << " x " << x);
            const auto out = renderAt (StageRenderer::pan, band, { x, 0.0f, 0.0f }, left, right);
            EXPECT_NEAR (decibels (totalPower (out) / centre), 0.0, 0.5);
            // Only with no width and the place fully to one side should the far channel be nearly
            // empty; -30 dB is a thousandth of the near power. The exact comparison works because
            // x comes straight from the literals above.
            if (std::abs (x) == 1.0f && width == 0.0f)
            {
                const double nearSide = x > 0 ? power (out.right) : power (out.left);
                const double farSide = x > 0 ? power (out.left) : power (out.right);
                EXPECT_LE (decibels (farSide / nearSide), -30.0);
            }
        }
    }
}

TEST (StageDepth, DistanceLowersTheLevelAndTheHighsAsTonePreserveAllows)
{
    // Each band at its centre with the default crossovers (220 Hz, 8 kHz; 40 Hz and 16 kHz at the ends).
    constexpr float bassCentreHz = 93.8f, airCentreHz = 11314.0f;
    StageBandSettings band;
    band.nearRange = 1.0f;
    // Holds band by reference, so the changes to tonePreserve and nearRange further down take
    // effect at the next call. The result is far over near in decibels, negative when distance
    // makes the signal quieter.
    const auto drop = [&] (const std::vector<float>& signal, float centreHz)
    {
        band.centreHz = centreHz;
        return decibels (totalPower (renderMono (StageRenderer::pan, band, { 0.0f, 0.0f, 1.0f }, signal)) /
                         totalPower (renderMono (StageRenderer::pan, band, {}, signal)));
    };
    const auto airBelowBass = [&] { return drop (air(), airCentreHz) - drop (bass(), bassCentreHz); };

    RecordProperty ("farDropDb", std::to_string (drop (body(), 1000.0f)));
    EXPECT_LE (drop (body(), 1000.0f), -12.0);

    band.tonePreserve = 0.0f;
    RecordProperty ("airBelowBassToneFreeDb", std::to_string (airBelowBass()));
    EXPECT_LE (airBelowBass(), -6.0);

    band.tonePreserve = 1.0f;
    RecordProperty ("airBelowBassTonePreservedDb", std::to_string (airBelowBass()));
    EXPECT_NEAR (airBelowBass(), 0.0, 1.0);

    // Without depth range the far edge is the near one.
    band.nearRange = 0.0f;
    band.tonePreserve = 0.0f;
    EXPECT_NEAR (drop (air(), airCentreHz), 0.0, 1.0e-3);
}

TEST (StageRoom, RoomSitsBelowTheDirectSoundAndGainsWithDistance)
{
    StageBandSettings band;
    band.nearRange = 1.0f;
    const auto signal = body();
    std::map<float, double> directToRoom;
    for (const float z : { 0.0f, 1.0f })
    {
        const auto pan = renderMono (StageRenderer::pan, band, { 0.3f, 0.0f, z }, signal);
        const auto room = renderMono (StageRenderer::room, band, { 0.3f, 0.0f, z }, signal);
        // Subtracting the pan render from the room render leaves the room alone, since both carry
        // the same direct sound at the same place. Starting at sample 24000 gives the room half a
        // second at 48 kHz to build up.
        const double roomPower = power (difference (room.left, pan.left), 24000) +
                                 power (difference (room.right, pan.right), 24000);
        directToRoom[z] = decibels (totalPower (pan, 24000) / roomPower);
    }
    RecordProperty ("directToRoomNearDb", std::to_string (directToRoom[0.0f]));
    RecordProperty ("directToRoomFarDb", std::to_string (directToRoom[1.0f]));
    EXPECT_GE (directToRoom[0.0f], 15.0);
    // The ratio must shrink with distance: 20 dB near and 13 dB far would pass, 20 and 15 would
    // not.
    EXPECT_GE (directToRoom[0.0f] - directToRoom[1.0f], 6.0);
}

TEST (StageRoom, TheRoomRingsOnAfterTheGateCloses)
{
    StageBandSettings band;
    auto signal = body();
    const size_t closeAt = 48000;
    std::fill (signal.begin() + (long) closeAt, signal.end(), 0.0f);
    // At 48 kHz the window covers samples 50400 to 50880, late enough for direct sound to be gone
    // but early in the room's decay.
    const size_t from = closeAt + (size_t) (0.050 * rate), to = from + (size_t) (0.010 * rate);

    const auto pan = renderMono (StageRenderer::pan, band, {}, signal);
    const auto room = renderMono (StageRenderer::room, band, {}, signal);
    const double panLevel = power (pan.left, from, to) + power (pan.right, from, to);
    const double roomLevel = power (room.left, from, to) + power (room.right, from, to);
    RecordProperty ("roomOverPanAfter50msDb",
                    std::to_string (decibels (roomLevel / std::max (panLevel, 1.0e-30))));
    // The floor of 1.0e-30 avoids dividing by zero when the pan render is silent here. A
    // near-silent pan would let even a trace of room pass, so the next check also holds the room
    // to within 60 dB of the direct sound.
    EXPECT_GE (decibels (roomLevel / std::max (panLevel, 1.0e-30)), 20.0);
    EXPECT_GE (decibels (roomLevel / totalPower (pan, 24000)), -60.0);
}

TEST (StageRoom, TheHostHearsOfTheLongestRoomTail)
{
    StageBlock block;
    block.global.master = true;
    EXPECT_EQ (Stage::tailSeconds (block), 0.0); // every band on Pan

    block.bands[1].renderer = StageRenderer::room;
    block.bands[1].roomSize = 30.0f;
    block.bands[2].renderer = StageRenderer::room;
    const double tail = Stage::tailSeconds (block);
    // Two bands use Room, yet the expected tail is the 30 m one's decay plus the reflection time.
    // Tails overlap in time, so the longest counts and they are not added up.
    EXPECT_DOUBLE_EQ (tail, stageRoomDecaySeconds (30.0f) + StageVoice::maximumReflectionSeconds);
    EXPECT_GT (stageRoomDecaySeconds (30.0f), stageRoomDecaySeconds (8.0f));

    // The bands still ask for Room, but panOnly overrides them, so no tail is left to report.
    block.global.panOnly = true;
    EXPECT_EQ (Stage::tailSeconds (block), 0.0);
}

TEST (StageBinaural, InterauralCuesAtTheRightAndCorrelationAhead)
{
    ASSERT_NE (bank48k(), nullptr);
    StageBandSettings band;
    band.panWidth = 0.0f;

    const auto right = renderMono (StageRenderer::binaural, band, { 1.0f, 0.0f, 0.0f }, body(), bank48k());
    // With the source on the right the left ear hears it later, so the lag is positive. The
    // accepted 0.55 to 0.75 ms is 26.4 to 36 samples at 48 kHz, well inside the searched range;
    // the first 4800 samples are skipped as settling time.
    const double lagMs = 1000.0 * interauralLag (right, 4800);
    RecordProperty ("bodyInterauralDelayMs", std::to_string (lagMs));
    EXPECT_GE (lagMs, 0.55);
    EXPECT_LE (lagMs, 0.75);

    const auto airRight = renderMono (StageRenderer::binaural, band, { 1.0f, 0.0f, 0.0f }, air(), bank48k());
    const double airLevelDifference = decibels (power (airRight.right, 4800) / power (airRight.left, 4800));
    RecordProperty ("airLevelDifferenceDb", std::to_string (airLevelDifference));
    // 6 dB means the right ear gets about four times the left ear's power: in the air band the
    // level tells the side.
    EXPECT_GE (airLevelDifference, 6.0);

    const auto ahead =
        renderMono (StageRenderer::binaural, band, {}, soravik::test::noise (48000, 9), bank48k());
    // This is the correlation at lag 0 divided by both channels' energy, 1 for identical ears
    // whatever their level. A delay or a differing colour between the ears would lower it.
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t n = 4800; n < ahead.left.size(); ++n)
        lr += (double) ahead.left[n] * ahead.right[n], ll += (double) ahead.left[n] * ahead.left[n],
            rr += (double) ahead.right[n] * ahead.right[n];
    RecordProperty ("frontCorrelation", std::to_string (lr / std::sqrt (ll * rr)));
    EXPECT_GE (lr / std::sqrt (ll * rr), 0.95);
}

TEST (StageBinaural, HeightColoursTheAirBandUnlessSpace3dIsOff)
{
    ASSERT_NE (bank48k(), nullptr);
    StageBandSettings band;
    band.panWidth = 0.0f;
    band.heightEnable = true;
    band.positions[0] = { 0.0f, 1.0f, 0.0f };
    const auto signal = bandPassed (soravik::test::noise (96000, 11), 5000.0, 18000.0);

    // Finds the sixth-octave band that height changes most, relative to the change of the whole
    // range.
    auto changeDb = [&] (bool space3d)
    {
        StageGlobalSettings global;
        global.master = true;
        global.headphones = true;
        global.space3d = space3d;
        // The raised place is obtained from positionForHit rather than written by hand, because
        // that is where the space3d setting takes effect. When it is off, the place must come back
        // level, making both renders identical and the change exactly 0.
        const auto high = positionForHit (global, band, 3, 0, 0, 1, 0);
        const auto level =
            renderMono (StageRenderer::binaural, band, { 0.0f, 0.0f, 0.0f }, signal, bank48k());
        const auto raised = renderMono (StageRenderer::binaural, band, high, signal, bank48k());
        const auto a = sixthOctaveLevels (level.left, 5000.0, 18000.0);
        const auto b = sixthOctaveLevels (raised.left, 5000.0, 18000.0);
        double sumA = 0, sumB = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sumA += a[i], sumB += b[i];
        // The overall change is taken out so that plain gain does not pass for colour: if all
        // bands rise by 3 dB the result is 0, and a band up 5 dB against a broadband 3 dB counts
        // as 2.
        const double broadband = decibels (sumB / sumA);
        double largest = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs (decibels (b[i] / a[i]) - broadband));
        return largest;
    };

    RecordProperty ("heightChangeDb", std::to_string (changeDb (true)));
    EXPECT_GE (changeDb (true), 2.0);
    EXPECT_EQ (changeDb (false), 0.0);
}

TEST (StageBank, IsSharedPerRateAndNormalisedAhead)
{
    const auto first = ResponseBank::shared (44100.0);
    ASSERT_NE (first, nullptr);
    // Comparing the pointers, not the contents, proves that a second request for a rate returns
    // the same bank while the first is held.
    EXPECT_EQ (first, ResponseBank::shared (44100.0));
    const auto other = ResponseBank::shared (96000.0);
    ASSERT_NE (other, nullptr);
    EXPECT_NE (first, other);
    // Responses cover a stretch of time, so a higher rate needs more taps. The buffers below are
    // therefore sized from the bank at hand.
    EXPECT_GT (other->taps(), first->taps());

    for (const auto& bank : { first, other })
    {
        std::vector<float> left ((size_t) bank->taps()), right ((size_t) bank->taps());
        float delayLeft = 0, delayRight = 0;
        bank->responsesFor (0.0f, 0.0f, left.data(), right.data(), delayLeft, delayRight);
        double energy = 0.0;
        for (size_t n = 0; n < left.size(); ++n)
            energy += (double) left[n] * left[n] + (double) right[n] * right[n];
        // The energy is summed over both ears, hence the division by 2: straight ahead the average
        // ear has unit energy and the bank adds no gain.
        EXPECT_NEAR (energy / 2.0, 1.0, 1.0e-3);
        EXPECT_EQ (delayLeft, 0.0f);
        EXPECT_EQ (delayRight, 0.0f);

        // A source on the left reaches the right ear later.
        bank->responsesFor (-90.0f, 0.0f, left.data(), right.data(), delayLeft, delayRight);
        EXPECT_EQ (delayLeft, 0.0f);
        // Delays come in samples, and the nearer ear's is 0. Dividing by the rate makes both banks
        // comparable: 0.656 ms is about 28.9 samples at 44.1 kHz and 63 at 96 kHz.
        EXPECT_NEAR (delayRight / bank->sampleRate(), 0.000656, 0.00002);
    }
}

TEST (StageKernels, Avx2ConvolutionAgreesWithTheScalarOne)
{
    if (stageConvolve() == &stageConvolveScalar)
        GTEST_SKIP() << "no AVX2 and FMA on this processor";

    const auto x = soravik::test::noise (1024, 21), taps = soravik::test::noise (512, 22);
    // The tap counts are all multiples of 8, while the lengths include 1 and 13, which do not fill
    // whole groups of eight outputs. The furthest sample read is 512 + 64 - 2 = 574, within the
    // 1024 of x.
    for (const int count : { 8, 56, 104, 512 })
        for (const int length : { 1, 13, 64 })
        {
            std::vector<float> scalar (72), wide (72);
            stageConvolveScalar (x.data(), taps.data(), count, scalar.data(), length);
            stageConvolveAvx2 (x.data(), taps.data(), count, wide.data(), length);
            for (int n = 0; n < length; ++n)
            {
                // Rounding error grows with the size of the products summed, not with their sum,
                // which may cancel to almost nothing. The tolerance is therefore scaled by the sum
                // of their absolute values.
                double scale = 0.0;
                for (int j = 0; j < count; ++j)
                    scale += std::abs ((double) x[(size_t) (n + j)] * taps[(size_t) j]);
                EXPECT_NEAR (wide[(size_t) n], scalar[(size_t) n], 1.0e-6 * scale) << count << " " << n;
            }
        }
}

// The tail's lines over a piece, from the same lines and state, by the chosen form, in one call or two.
struct TailPieceResult
{
    std::array<std::vector<float>, stageTailLines> lines;
    std::array<float, stageTailLines> damp{};
    std::vector<float> left, right;
    float peak = 0.0f;
};

TailPieceResult runTailPiece (StageTail form, int count, int split)
{
    TailPieceResult result;
    StageTailState state;
    for (size_t i = 0; i < (size_t) stageTailLines; ++i)
    {
        result.lines[i] = soravik::test::noise ((size_t) count, 31 + (unsigned) i);
        // The state points into the result's own vectors, so the kernel's writes land directly in
        // what is returned. The vectors must not be resized from here on.
        state.lines[i] = result.lines[i].data();
        state.damp[i] = 0.1f * (float) i - 0.15f;
        state.feedback[i] = 0.8f + 0.05f * (float) i;
    }
    state.coefficient = 0.55f;
    const auto feed = soravik::test::noise ((size_t) count, 41);
    result.left.resize ((size_t) count);
    result.right.resize ((size_t) count);

    // A split of 0 or of the full count leaves one piece empty, and that piece is skipped; this is
    // how the one-call case is run.
    for (const auto& [start, length] : { std::pair{ 0, split }, std::pair{ split, count - split } })
    {
        if (length == 0)
            continue;
        // The pointers are advanced in a copy, so state keeps pointing at the start of the lines
        // and the second piece's offset is not added to the first's.
        StageTailState piece = state;
        for (size_t i = 0; i < (size_t) stageTailLines; ++i)
            piece.lines[i] += start;
        result.peak = std::max (result.peak, form (piece, feed.data() + start, result.left.data() + start,
                                                   result.right.data() + start, length));
        // Filter memory is the only thing to hand on, since the lines are updated in place.
        // Without this step the second piece would start from the initial damp values and differ
        // from a single call.
        std::copy (std::begin (piece.damp), std::end (piece.damp), std::begin (state.damp));
    }
    std::copy (std::begin (state.damp), std::end (state.damp), result.damp.begin());
    return result;
}

TEST (StageKernels, TailFormsAgreeAndPiecesCarryTheirState)
{
    const bool wide = stageTail() != &stageTailScalar;
    for (const int count : { 1, 3, 8, 13, 64 })
    {
        const auto whole = runTailPiece (&stageTailScalar, count, count);
        // Count 13 splits into 6 and 7 here, and into 4 and 9 for the AVX2 form below, so a piece
        // boundary falls in the middle of a group of eight. Count 1 gives an empty first piece.
        std::vector<TailPieceResult> others{ runTailPiece (&stageTailScalar, count, count / 2) };
        if (wide)
        {
            others.push_back (runTailPiece (&stageTailAvx2, count, count));
            others.push_back (runTailPiece (&stageTailAvx2, count, count / 3));
        }

        // The first sample by hand: each line's slot one low-pass step from its state, lines 0 + 2
        // to the left, 1 - 3 to the right, and into line 0 the feed plus its share of the Hadamard mix.
        std::array<float, stageTailLines> y{};
        for (size_t i = 0; i < (size_t) stageTailLines; ++i)
        {
            const float start = 0.1f * (float) i - 0.15f;
            y[i] = start + (soravik::test::noise (1, 31 + (unsigned) i)[0] - start) * 0.55f;
        }
        EXPECT_NEAR (whole.left[0], 0.5f * (y[0] + y[2]), 1.0e-6f);
        EXPECT_NEAR (whole.right[0], 0.5f * (y[1] - y[3]), 1.0e-6f);
        EXPECT_NEAR (whole.lines[0][0],
                     soravik::test::noise (1, 41)[0] + 0.8f * 0.5f * (y[0] + y[1] + y[2] + y[3]), 1.0e-6f);
        // Only after a single sample does the final damp equal the first low-pass value; longer
        // runs have moved on.
        if (count == 1)
            EXPECT_NEAR (whole.damp[3], y[3], 1.0e-7f);

        for (const auto& other : others)
        {
            for (size_t i = 0; i < (size_t) stageTailLines; ++i)
            {
                EXPECT_NEAR (other.damp[i], whole.damp[i], 1.0e-6f) << count;
                for (int n = 0; n < count; ++n)
                    EXPECT_NEAR (other.lines[i][(size_t) n], whole.lines[i][(size_t) n], 1.0e-6f) << count;
            }
            for (int n = 0; n < count; ++n)
            {
                EXPECT_NEAR (other.left[(size_t) n], whole.left[(size_t) n], 1.0e-6f) << count;
                EXPECT_NEAR (other.right[(size_t) n], whole.right[(size_t) n], 1.0e-6f) << count;
            }
            EXPECT_NEAR (other.peak, whole.peak, 1.0e-6f) << count;
        }
    }
}

TEST (StageKernels, HeldMixFormsGiveTheSameBitsAndAddToTheSums)
{
    const auto mid = soravik::test::noise (64, 51), difference = soravik::test::noise (64, 52),
               earLeft = soravik::test::noise (64, 53), earRight = soravik::test::noise (64, 54),
               room = soravik::test::noise (64, 55), sums = soravik::test::noise (64, 56);
    // The four room streams are one buffer read at offsets 0 to 3, so they differ from each other.
    // The largest count of 61 plus 3 uses its 64 samples exactly.
    const StageHeldMix mix{ mid.data(),
                            difference.data(),
                            earLeft.data(),
                            earRight.data(),
                            room.data(),
                            room.data() + 1,
                            room.data() + 2,
                            room.data() + 3,
                            0.6f,
                            0.9f,
                            0.7f,
                            1.2f,
                            0.75f,
                            0.5f };
    const bool wide = stageMixHeld() != &stageMixHeldScalar;
    for (const int count : { 1, 7, 8, 13, 61 })
    {
        // The outputs start as copies of the sums, so a kernel that overwrote instead of adding
        // would fail the check by hand.
        std::vector<float> left (sums), right (sums);
        stageMixHeldScalar (mix, left.data(), right.data(), count);

        // Sample 0 by hand, and what lies past count untouched.
        const float side = difference[0] * 0.6f;
        // The 0.75 weighs the ear signals and its complement 0.25 the panned ones. The side part
        // is added on the left and subtracted on the right in both.
        const float expectedLeft = sums[0] + 0.25f * 0.7f * 0.9f * (mid[0] + side) +
                                   0.75f * 0.5f * (earLeft[0] + side) + room[0] + room[2];
        const float expectedRight = sums[0] + 0.25f * 1.2f * 0.9f * (mid[0] - side) +
                                    0.75f * 0.5f * (earRight[0] - side) + room[1] + room[3];
        EXPECT_NEAR (left[0], expectedLeft, 1.0e-6f);
        EXPECT_NEAR (right[0], expectedRight, 1.0e-6f);
        EXPECT_EQ (left[(size_t) count], sums[(size_t) count]);

        if (wide)
        {
            std::vector<float> wideLeft (sums), wideRight (sums);
            stageMixHeldAvx2 (mix, wideLeft.data(), wideRight.data(), count);
            // Whole vectors are compared without tolerance, so both forms must round at the same
            // steps, and the wide one must also leave the samples past count alone.
            EXPECT_EQ (wideLeft, left) << count;
            EXPECT_EQ (wideRight, right) << count;
        }
    }
}

TEST (StageKernels, EchoFormsGiveTheSameBits)
{
    const auto ring = soravik::test::noise (72, 61), sums = soravik::test::noise (72, 62);
    for (const int count : { 1, 9, 64 })
        for (const float fraction : { 0.0f, 0.3f })
        {
            std::vector<float> left (sums), right (sums);
            stageEchoScalar (ring.data(), fraction, 0.4f, -0.2f, left.data(), right.data(), count);
            // The fraction leans from ring[1] back towards ring[0]: 0 gives ring[1] itself, 0.3
            // gives 0.7 * ring[1] + 0.3 * ring[0]. Reading one sample ahead makes 65 the most
            // needed of the 72 in the ring.
            EXPECT_NEAR (left[0], sums[0] + 0.4f * (ring[1] + (ring[0] - ring[1]) * fraction), 1.0e-6f);
            EXPECT_EQ (right[(size_t) count], sums[(size_t) count]);
            // Continuing rather than skipping the test keeps the scalar checks above in force for
            // the remaining counts and fractions.
            if (stageEcho() == &stageEchoScalar)
                continue;
            std::vector<float> wideLeft (sums), wideRight (sums);
            stageEchoAvx2 (ring.data(), fraction, 0.4f, -0.2f, wideLeft.data(), wideRight.data(), count);
            EXPECT_EQ (wideLeft, left) << count;
            EXPECT_EQ (wideRight, right) << count;
        }
}
