/*
 * Renders one gated band of noise through the Stage and checks what happens as its place changes
 * from gate to gate. GatedBand prepares the input once, blockFor the settings, and renderBand
 * sends both through a fresh Stage in runs of a chosen length. The results are then compared with
 * renders held at one place, or with the same render cut into other runs. The last test asks the
 * Stage itself for its current place.
 */
#include "stage/Stage.h"
#include "unit/stage/StageTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvanile;
using namespace stage_testing;

namespace
{
constexpr int stepLength = 3000; // samples, 16 steps to a 1 s cycle at 48 kHz
constexpr int stepCount = 16;
constexpr int cycles = 2;
// 3000 samples times 16 steps times 2 cycles gives 96000 samples, two seconds.
constexpr int total = stepLength * stepCount * cycles;

// One band's gates as the engine hands them to the Stage: the step per sample, the gate amount
// (smoothstep attack 2 ms and release 10 ms within the gate length, depth applied), and the band
// gated by that amount after the band gain's 0.5 ms smoothing.
struct GatedBand
{
    std::vector<int> step, bar;
    std::vector<float> gate, left, right;

    GatedBand (float width, float depth)
        : step (total)
        , bar (total, 0)
        , gate (total)
        , left (total)
        , right (total)
    {
        // Low band noise: its own steps from sample to sample are small, so a jump would stand out.
        const auto noise = bandPassed (soravik::test::noise (total, 31), 60.0, 200.0);
        // Times become samples: at 48 kHz the attack is 96 and the release 480, and a width of 0.8
        // keeps the gate open for 2400 of the step's 3000 samples.
        const double a = 0.002 * rate, r = 0.010 * rate, g = width * stepLength;
        // One-pole smoothing with a time constant of 0.5 ms, 24 samples at 48 kHz, so each sample
        // closes about 4 percent of the remaining distance.
        const float coefficient = 1.0f - std::exp (-1.0f / (0.0005f * (float) rate));
        float smoothed = 0.0f;
        for (int n = 0; n < total; ++n)
        {
            step[(size_t) n] = (n / stepLength) % stepCount;
            const double t = n % stepLength;
            // The smaller of the rising and falling ramps wins. At t = 48 the attack ramp is 0.5,
            // which the smoothstep below also maps to 0.5; from t = g on the gate is closed.
            double x = t >= g ? 0.0 : std::min ({ t / a, 1.0, (g - t) / r });
            x = x < 1.0e-10 ? 0.0 : x;
            const float envelope = (float) (x * x * (3.0 - 2.0 * x));
            // Depth sets how far the gate closes: at depth 1 a closed gate is 0, at depth 0.5 it
            // stays at 0.5.
            gate[(size_t) n] = depth * envelope + (1.0f - depth);
            smoothed += (gate[(size_t) n] - smoothed) * coefficient;
            left[(size_t) n] = right[(size_t) n] = noise[(size_t) n] * smoothed;
        }
    }

    // The pointers lead into this object's vectors and carry no length. The band must outlive the
    // run, and the caller must keep offset plus length within total.
    StageBandRun run (int offset) const
    {
        return { left.data() + offset, right.data() + offset, step.data() + offset, gate.data() + offset,
                 bar.data() + offset };
    }
};

StageBlock blockFor (StageRule rule, StageRenderer renderer)
{
    StageBlock block;
    block.global.master = true;
    block.global.headphones = true;
    std::array<float, maxSteps> velocities{};
    // With every velocity at 1 each of the 16 steps is a hit, so a hit's rank equals its step.
    velocities.fill (1.0f);
    for (auto& band : block.bands)
    {
        band.rule = rule;
        band.renderer = renderer;
        band.panWidth = 0.0f;
        // Four places repeat: near left, near right, then the same two sides at depth 0.6.
        // Neighbouring steps always change sides, the largest move there is in x.
        for (int j = 0; j < maxSteps; ++j)
            band.positions[(size_t) j] = { j % 2 == 0 ? -1.0f : 1.0f, 0.0f, j % 4 < 2 ? 0.0f : 0.6f };
    }
    for (auto& plan : block.plans)
        plan = planHits (velocities, stepCount);
    return block;
}

struct Output
{
    std::vector<float> left = std::vector<float> (total), right = std::vector<float> (total);
};

Output renderBand (const StageBlock& block, const GatedBand& input, int runLength)
{
    // Held for the whole run so that each Stage finds the bank already built.
    static const auto bank = ResponseBank::shared (rate);
    // Each render gets its own Stage, so nothing carries over from an earlier one. The order is
    // prepare, beginBlock, then process for run after run.
    Stage stage;
    stage.prepare (rate);
    stage.beginBlock (block);
    Output out;
    for (int start = 0; start < total; start += runLength)
    {
        // The last run takes what is left: with runs of 4096 that is 1792 samples.
        const int length = std::min (runLength, total - start);
        stage.process (block, 1, input.run (start), out.left.data() + start, out.right.data() + start,
                       length);
    }
    return out;
}

float largestStep (const Output& out)
{
    // The largest jump between neighbouring samples in either channel stands for a click.
    float largest = 0.0f;
    for (size_t n = 1; n < (size_t) total; ++n)
        largest = std::max ({ largest, std::abs (out.left[n] - out.left[n - 1]),
                              std::abs (out.right[n] - out.right[n - 1]) });
    return largest;
}
} // namespace

TEST (StageGates, EachHitLandsAtItsStepsPlace)
{
    const GatedBand input (0.8f, 1.0f);
    const auto block = blockFor (StageRule::steps, StageRenderer::pan);
    const auto moving = renderBand (block, input, 4096);

    // Every gate, once it is open, sounds exactly as the band held at that gate's place.
    for (const int place : { 0, 1, 2, 3 })
    {
        auto held = block;
        held.bands[1].rule = StageRule::fixed;
        // The fixed rule reads position 0 whatever step is playing, so the place under test is
        // copied there.
        held.bands[1].positions[0] = block.bands[1].positions[(size_t) place];
        const auto still = renderBand (held, input, 4096);
        // Steps 0, 4, 8 and 12 share place 0, and so on. The first 300 samples of each step are
        // left out, as the sound may still be on its way from the previous place.
        for (int n = 0; n < total; ++n)
            if ((n / stepLength) % 4 == place && n % stepLength > stepLength / 10)
            {
                ASSERT_NEAR (moving.left[(size_t) n], still.left[(size_t) n], 1.0e-6f) << n;
                ASSERT_NEAR (moving.right[(size_t) n], still.right[(size_t) n], 1.0e-6f) << n;
            }
    }
}

TEST (StageGates, MovingBetweenGatesDoesNotClick)
{
    struct Case
    {
        float width, depth;
    };
    // Gates that close before the next step, gates that touch, and gates that never close.
    const Case cases[] = { { 0.5f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << c.width << " depth " << c.depth);
        const GatedBand input (c.width, c.depth);
        auto block = blockFor (StageRule::steps, StageRenderer::pan);
        // Without depth the places differ only in x, so the two held renders below, at -1 and 1,
        // cover each place the moving one visits.
        for (auto& band : block.bands)
            for (auto& p : band.positions)
                p.z = 0.0f;
        const float moving = largestStep (renderBand (block, input, 4096));

        // The quieter of the two held renders becomes the reference, which is the stricter choice.
        // The high start value only lets the first render replace it.
        float held = 1.0e9f;
        for (const float x : { -1.0f, 1.0f })
        {
            auto still = block;
            still.bands[1].rule = StageRule::fixed;
            still.bands[1].positions[0] = { x, 0.0f, 0.0f };
            held = std::min (held, largestStep (renderBand (still, input, 4096)));
        }
        RecordProperty ("moveOverHeldWidth" + std::to_string (c.width) + "Depth" + std::to_string (c.depth),
                        std::to_string (moving / held));
        // Moving may add at most a quarter to the largest jump that the noise makes by itself.
        EXPECT_LE (moving, 1.25f * held);
    }
}

TEST (StageGates, RunLengthsDoNotChangeTheRender)
{
    const GatedBand input (0.7f, 1.0f);
    for (const auto renderer : { StageRenderer::pan, StageRenderer::room, StageRenderer::binaural })
    {
        auto block = blockFor (StageRule::orbit, renderer);
        block.bands[1].random = true;
        const auto whole = renderBand (block, input, 4096);
        // Neither length divides the 3000 samples of a step, so runs begin and end inside gates,
        // while the 4096 render meets step changes within a run. The comparison is exact: state
        // advanced per call instead of per sample would show.
        for (const int runLength : { 64, 77 })
        {
            const auto split = renderBand (block, input, runLength);
            ASSERT_EQ (whole.left, split.left);
            ASSERT_EQ (whole.right, split.right);
        }
    }
}

TEST (StageGates, TheVoicePublishesTheCurrentGatesPlace)
{
    const GatedBand input (0.8f, 1.0f);
    const auto block = blockFor (StageRule::steps, StageRenderer::pan);
    Stage stage;
    stage.prepare (rate);
    stage.beginBlock (block);
    std::vector<float> left (stepLength), right (stepLength);

    for (int s = 0; s < 4; ++s)
    {
        // Each call covers exactly one step on the same Stage, so after call s the current gate is
        // that of step s, and the four places all differ.
        stage.process (block, 1, input.run (s * stepLength), left.data(), right.data(), stepLength);
        EXPECT_EQ (stage.position (1), block.bands[1].positions[(size_t) s]);
    }
}
