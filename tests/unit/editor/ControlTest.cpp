// Parameter controls: value formats, typed values, guidance choice, default on double click and
// one gesture per drag.

#include "editor/Control.h"
#include "PluginProcessor.h"
#include "editor/Guidance.h"

#include <gtest/gtest.h>

namespace
{
using corvanile::textToValue;
using corvanile::valueFormatFor;
using corvanile::valueToText;

// Attach it to a single parameter, because the index passed to the callbacks is ignored. The
// parameter keeps a plain pointer to it, so it must be removed before it goes out of scope.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    // The conditional yields the counter itself, not a copy, so the increment lands in begins or
    // ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0, changes = 0;
};

// Builds an event that can be handed straight to a component's mouse handlers, with no window or
// real pointer. downPosition is separate from position because a drag is measured from where the
// press began; for a press the two are the same.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, int clicks, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now, clicks, dragged);
}

struct ControlFixture : ::testing::Test
{
    // Controls work on this processor's session, so they must be gone before the fixture is. The
    // tests hold them in local variables, which ensures it.
    CorvanileProcessor processor;

    std::unique_ptr<corvanile::Control> make (const juce::String& id, const juce::String& caption = "CAPTION")
    {
        auto control = std::make_unique<corvanile::Control> (processor.session(), id, caption);
        // The layout expected in the tests depends on this size, and mouse positions are chosen to
        // lie within it.
        control->setBounds (0, 0, 145, 57);
        return control;
    }

    // Gives the value in the parameter's own unit, such as 96.5 for a tempo, not the normalised 0
    // to 1 value.
    float plain (const juce::String& id)
    {
        return processor.session().tree().getRawParameterValue (id)->load();
    }

    // The value box of a control: typing into it goes through the slider's text conversion.
    static juce::Label& valueBox (corvanile::Control& control)
    {
        // Takes the first label among the slider's children. A slider without one throws, which
        // fails the calling test instead of returning a dangling reference.
        for (auto* child : control.slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                return *box;
        throw std::runtime_error ("slider has no value box");
    }
};
} // namespace

TEST (ValueFormat, ShowsEachParameterInItsOwnFormat)
{
    // Fractions are shown times 100 with one decimal, so 0.333 reads 33.3%. Steps and seeds are
    // whole numbers, the orbit radius has two decimals and the rest one. -0.04 rounds to zero and
    // must lose its sign.
    const struct
    {
        const char* id;
        double value;
        const char* shown;
    } cases[] = {
        { "mix", 0.5, "50.0%" },
        { "swing", 0.125, "12.5%" },
        { "evolve", 1.0, "100.0%" },
        { "b0_phase", 0.25, "25.0%" },
        { "b1_width", 0.333, "33.3%" },
        { "b2_depth", 0.0, "0.0%" },
        { "b3_interaction", 0.8, "80.0%" },
        { "b0_convPriority", 0.4, "40.0%" },
        { "convRelayAmount", 0.6, "60.0%" },
        { "b2_steps", 16.0, "16" },
        { "seed", 17.0, "17" },
        { "b1_spaceSeed", 3.0, "3" },
        { "b0_orbitRadius", 0.25, "0.25" },
        { "bpm", 120.0, "120.0" },
        { "output", -3.46, "-3.5" },
        { "output", -0.04, "0.0" },
        { "b0_attack", 2.0, "2.0" },
        { "stereo", 0.5, "0.5" },
        { "convention", 0.5, "0.5" }, // begins "conv" but is no amount
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueToText (valueFormatFor (c.id), c.value), c.shown) << c.id;
}

TEST (ValueFormat, ReadsTypedTextAsItsNumber)
{
    // The number at the front counts and the unit behind it is dropped; text without a number
    // gives 0. Percent formats divide by 100 with or without the sign, so 50 and 50% mean the
    // same. The last text is split in two because a hex escape takes in any hex digit that
    // follows, and the 6 would become part of it.
    const struct
    {
        const char* id;
        const char* typed;
        double value;
    } cases[] = {
        { "bpm", "120bpm", 120.0 },
        { "bpm", "tempo", 0.0 },
        { "output", "-3.5 dB", -3.5 },
        { "mix", "50", 0.5 },
        { "mix", "75 %", 0.75 },
        { "mix", "12.5%", 0.125 },
        { "b0_steps", "7 steps", 7.0 },
        { "b0_attack", ".5", 0.5 },
        { "seed", "", 0.0 },
        { "output",
          "\xe2\x88\x92"
          "6 dB",
          -6.0 },
    };
    // The typed text goes through fromUTF8 because one case holds bytes outside ASCII, which the
    // plain String constructor does not accept.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (textToValue (valueFormatFor (c.id), juce::String::fromUTF8 (c.typed)), c.value)
            << c.id << " " << c.typed;
}

TEST_F (ControlFixture, TypedValuesReachTheParameterAndShowInFormat)
{
    auto mix = make ("mix", "MIX");
    // The synchronous notification runs the whole path from label through slider to parameter
    // before setText returns, so the next line can read the result without running the message
    // loop.
    valueBox (*mix).setText ("50", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.5f);
    // The box is rewritten from the value, so the typed 50 turns into the formatted text.
    EXPECT_EQ (valueBox (*mix).getText(), "50.0%");

    auto tempo = make ("bpm", "INTERNAL TEMPO");
    valueBox (*tempo).setText ("letters", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("bpm"), 30.0f); // 0, limited to the tempo range
    valueBox (*tempo).setText ("96.5 bpm", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("bpm"), 96.5f);
    EXPECT_EQ (valueBox (*tempo).getText(), "96.5");

    const auto steps = corvanile::bandIdentifier (1, "steps");
    auto stepControl = make (steps);
    valueBox (*stepControl).setText ("12", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (steps), 12.0f);
    EXPECT_EQ (valueBox (*stepControl).getText(), "12");
}

TEST_F (ControlFixture, NamesTheSliderAndSetsTheLookOfThePart)
{
    const auto depth = corvanile::bandIdentifier (2, "depth");
    auto control = make (depth, "DEPTH");
    // The name carries the parameter identifier, while the title, which JUCE offers to
    // accessibility clients, carries the wording the user sees.
    EXPECT_EQ (control->slider.getName(), depth);
    EXPECT_EQ (control->slider.getTitle(), "DEPTH");
    EXPECT_EQ (control->caption.getText(), "DEPTH");
    // The 145 by 57 area splits into a caption row of 16, a gap of 1 and a slider of 40 in height,
    // with 5 left free on either side: 5 + 135 + 5 = 145.
    EXPECT_EQ (control->caption.getBounds(), juce::Rectangle<int> (0, 0, 145, 16));
    EXPECT_EQ (control->slider.getBounds(), juce::Rectangle<int> (5, 17, 135, 40));
    EXPECT_EQ (control->slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (control->slider.isTextBoxEditable());
    EXPECT_EQ (control->slider.getTextBoxWidth(), 86);
    EXPECT_EQ (control->slider.getTextBoxHeight(), 21);
    EXPECT_EQ (control->slider.findColour (juce::Slider::trackColourId), juce::Colour (0xffff931f));
    EXPECT_EQ (control->slider.findColour (juce::Slider::textBoxBackgroundColourId),
               juce::Colour (0xff101416));
    EXPECT_EQ (control->caption.getFont().getTypefaceName(), "Noto Sans CJK TC");
    EXPECT_FLOAT_EQ (control->caption.getFont().getHeight(), 10.0f);
}

TEST_F (ControlFixture, ChoosesItsGuidanceByTheFirstMatchingRule)
{
    namespace guidance = corvanile::guidance;
    // Band parameters are matched by the part after the band, so steps of any band share the text
    // under _steps. cut1 matches no rule and gets the general text built around the caption, here
    // the default CAPTION from make.
    const struct
    {
        juce::String id;
        juce::String expected;
    } cases[] = {
        { "bpm", guidance::text ("bpm") },
        { "makeupMax", guidance::text ("makeupMax") },
        { "evolve", guidance::text ("evolve") },
        { corvanile::bandIdentifier (0, "steps"), guidance::text ("_steps") },
        { corvanile::bandIdentifier (3, "release"), guidance::text ("_release") },
        { corvanile::bandIdentifier (1, "gain"), guidance::text ("_gain") },
        { corvanile::bandIdentifier (2, "interaction"), guidance::text ("_interaction") },
        { "cut1",
          juce::String::fromUTF8 ("Adjust CAPTION. Hover other controls for more guidance.\n"
                                  "\xe8\xaa\xbf\xe6\x95\xb4 CAPTION\xef\xbc\x8c\xe6\xbb\x91\xe9\xbc\xa0"
                                  "\xe5\x81\x9c\xe5\x9c\xa8\xe5\x85\xb6\xe4\xbb\x96\xe6\x8e\xa7\xe5\x88"
                                  "\xb6\xe9\xa0\x85\xe4\xb9\x9f\xe8\x83\xbd\xe6\x9f\xa5\xe7\x9c\x8b\xe4"
                                  "\xb8\xad\xe6\x96\x87\xe8\xaa\xaa\xe6\x98\x8e\xe3\x80\x82") },
    };
    for (const auto& c : cases)
    {
        // Checks the expectation itself: a key that yields no two-line text would otherwise pass
        // just by being equal on both sides.
        ASSERT_TRUE (c.expected.contains ("\n")) << c.id;
        auto control = make (c.id);
        EXPECT_EQ (control->slider.getTooltip(), c.expected) << c.id;
        EXPECT_EQ (control->caption.getTooltip(), c.expected) << c.id;
    }
}

TEST_F (ControlFixture, DoubleClickAndOptionClickReturnToTheDefaultInOneGesture)
{
    auto control = make ("swing", "SWING");
    auto& slider = control->slider;
    auto* parameter = processor.session().tree().getParameter ("swing");
    // getDefaultValue is normalised, whereas plain gives real units, so it is converted before the
    // two are compared.
    const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

    for (const bool optionClick : { false, true })
    {
        // Moves the value off the default first, since a reset that changes nothing could not be
        // told from one that never ran. It comes before the counter is attached, so this write is
        // not counted.
        processor.session().set ("swing", 0.4f);
        ASSERT_NE (plain ("swing"), defaultValue);

        GestureCounter counter;
        parameter->addListener (&counter);
        const juce::Point<float> at (30.0f, 10.0f);
        if (optionClick)
        {
            const auto mods =
                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
            // The modifier click needs both press and release, and the gesture counts cover the
            // pair. A double click has a handler of its own and is delivered there directly.
            slider.mouseDown (mouseEvent (slider, at, mods, at, 1, false));
            slider.mouseUp (mouseEvent (slider, at, mods, at, 1, false));
        }
        else
        {
            slider.mouseDoubleClick (
                mouseEvent (slider, at, juce::ModifierKeys::leftButtonModifier, at, 2, false));
        }
        // The counter lives for one round only, while the parameter stays, so it has to be
        // detached here.
        parameter->removeListener (&counter);

        EXPECT_FLOAT_EQ (plain ("swing"), defaultValue) << optionClick;
        EXPECT_EQ (counter.begins, 1) << optionClick;
        EXPECT_EQ (counter.ends, 1) << optionClick;
    }
}

TEST_F (ControlFixture, CtrlShiftClickAlsoReturnsToTheDefaultAndItsDragMovesNothing)
{
    // Window managers that take Alt+click leave Ctrl+Shift+click to the editor.
    auto control = make ("swing", "SWING");
    auto& slider = control->slider;
    auto* parameter = processor.session().tree().getParameter ("swing");
    const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
    processor.session().set ("swing", 0.4f);

    GestureCounter counter;
    parameter->addListener (&counter);
    const auto mods =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier |
                            juce::ModifierKeys::shiftModifier);
    const juce::Point<float> at (30.0f, 10.0f), away (90.0f, 10.0f);
    slider.mouseDown (mouseEvent (slider, at, mods, at, 1, false));
    // A drag to x = 90 would normally move the value. After the reset it must do nothing and must
    // not open a second gesture, which the counts below show.
    slider.mouseDrag (mouseEvent (slider, away, mods, at, 1, true));
    slider.mouseUp (mouseEvent (slider, away, mods, at, 1, true));
    parameter->removeListener (&counter);

    EXPECT_FLOAT_EQ (plain ("swing"), defaultValue);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    // A plain press afterwards drags as usual.
    slider.mouseDown (mouseEvent (slider, away, juce::ModifierKeys::leftButtonModifier, away, 1, false));
    slider.mouseUp (mouseEvent (slider, away, juce::ModifierKeys::leftButtonModifier, away, 1, false));
    // The press alone, without a drag, moves the value to where it lands. This shows that ignoring
    // the mouse ended with the earlier release.
    EXPECT_NE (plain ("swing"), defaultValue);
}

TEST_F (ControlFixture, ADragIsOneGesture)
{
    auto control = make ("mix", "MIX");
    auto& slider = control->slider;
    auto* parameter = processor.session().tree().getParameter ("mix");
    processor.session().set ("mix", 0.2f);

    GestureCounter counter;
    parameter->addListener (&counter);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const juce::Point<float> start (20.0f, 10.0f);
    slider.mouseDown (mouseEvent (slider, start, left, start, 1, false));
    for (const float x : { 40.0f, 70.0f, 100.0f })
        slider.mouseDrag (mouseEvent (slider, { x, 10.0f }, left, start, 1, true));
    // The release repeats the last drag position, so it closes the gesture without adding a move
    // of its own.
    slider.mouseUp (mouseEvent (slider, { 100.0f, 10.0f }, left, start, 1, true));
    parameter->removeListener (&counter);

    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    // How many changes three moves produce is left open above two; what is fixed is the single
    // begin and end around them.
    EXPECT_GE (counter.changes, 2);
    EXPECT_GT (plain ("mix"), 0.2f);
}
