/*
 * Checks the controls that edit one band's relationship to another band: boxes for mode, source
 * and reply, an amount slider and a DONE button. The tests write parameters through the fixture or
 * act on a control, then read back the controls, the help line, the focus order or the processor's
 * parameters. Parameters hold zero-based choices while the boxes use item ids one higher, so
 * Answer is relation 2 but item id 3. Enabled states depend on the motion switch as well as the
 * mode, so the tests that rely on them set both.
 */
#include "support/ConversationPanelFixture.h"

#include "editor/Palette.h"

using namespace soravik::test;

namespace
{
// The accessors look a control up by a name ending in the band number, 0 to 3, on each call, so a
// test can address any band without keeping references of its own.
struct RelationshipEditorTest : ConversationPanelFixture
{
    juce::ComboBox& modeBox (int band)
    {
        return find<juce::ComboBox> ("inline_relation_" + juce::String (band));
    }
    juce::ComboBox& sourceBox (int band)
    {
        return find<juce::ComboBox> ("inline_source_" + juce::String (band));
    }
    juce::ComboBox& replyBox (int band)
    {
        return find<juce::ComboBox> ("inline_reply_" + juce::String (band));
    }
    juce::Slider& amountSlider (int band)
    {
        return find<juce::Slider> ("inline_amount_" + juce::String (band));
    }
    juce::TextButton& doneButton (int band)
    {
        return find<juce::TextButton> ("inline_done_" + juce::String (band));
    }
};

TEST_F (RelationshipEditorTest, EachBandsBoxesFollowItsOwnParametersAndDisableItsOwnSource)
{
    for (int band = 0; band < 4; ++band)
    {
        SCOPED_TRACE (band);
        setBand (band, "relation", 3.0f);
        // The offset of two gives bands 0, 1, 2 and 3 the sources 2, 3, 0 and 1, so a band is
        // never given itself, the one item its box disables.
        setBand (band, "source", (float) ((band + 2) % 4));
        setBand (band, "reply", 2.0f);
        setBand (band, "interaction", 0.25f);

        EXPECT_EQ (modeBox (band).getText(), "Accent");
        EXPECT_EQ (sourceBox (band).getSelectedItemIndex(), (band + 2) % 4);
        EXPECT_EQ (replyBox (band).getText(), "2 steps");
        // 0.25 has an exact binary form, so the float parameter can be compared with the slider's
        // double without a tolerance.
        EXPECT_DOUBLE_EQ (amountSlider (band).getValue(), 0.25);

        // Items are counted from 0 here, but isItemEnabled() takes an id, hence item + 1. For band
        // 2 the item with id 3 must be the disabled one.
        for (int item = 0; item < 4; ++item)
            EXPECT_EQ (sourceBox (band).isItemEnabled (item + 1), item != band) << "source item " << item;

        for (auto* box : { &modeBox (band), &sourceBox (band), &replyBox (band) })
            EXPECT_EQ (box->findColour (juce::ComboBox::outlineColourId),
                       corvanile::palette::screenColours[(size_t) band]);
    }
}

TEST_F (RelationshipEditorTest, ItemsTitlesAndBilingualGuidance)
{
    EXPECT_EQ (modeBox (1).getTitle(), "Relationship mode");
    EXPECT_EQ (sourceBox (1).getTitle(), "Source band");
    EXPECT_EQ (replyBox (1).getTitle(), "Reply delay");

    const juce::StringArray modes{ "Independent", "Yield", "Answer", "Accent" };
    const juce::StringArray sources{ "BASS", "BODY", "PRESENCE", "AIR" };
    const juce::StringArray replies{ "1/2 step", "1 step", "2 steps", "4 steps" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (modeBox (1).getItemText (i), modes[i]);
        // Ids start at 1 because a JUCE combo box reserves id 0 for no selection.
        EXPECT_EQ (modeBox (1).getItemId (i), i + 1);
        EXPECT_EQ (sourceBox (1).getItemText (i), sources[i]);
        EXPECT_EQ (replyBox (1).getItemText (i), replies[i]);
    }
    EXPECT_EQ (doneButton (1).getButtonText(), "DONE");

    // English, a line break, then Traditional Chinese.
    for (const auto& tip : { modeBox (1).getTooltip(), sourceBox (1).getTooltip(), replyBox (1).getTooltip(),
                             amountSlider (1).getTooltip(), doneButton (1).getTooltip() })
    {
        const auto lines = juce::StringArray::fromLines (tip);
        ASSERT_EQ (lines.size(), 2) << tip;
        EXPECT_TRUE (
            lines[0].containsOnly (" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:'/-%"))
            << lines[0];
        // One of the listed characters is enough. They are written as UTF-8 escapes and wrapped in
        // CharPointer_UTF8 because juce::String expects plain ASCII from an ordinary literal.
        EXPECT_TRUE (lines[1].containsAnyOf (juce::CharPointer_UTF8 ("\xe3\x80\x82\xef\xbc\x9b")))
            << lines[1];
    }
}

// Enabled states of mode, source, reply and amount for the motion switch and the mode.
struct EnabledCase
{
    bool motion;
    int relation;
    bool mode, source, reply, amount;
};

TEST_F (RelationshipEditorTest, RefreshEnablesWhatTheMotionSwitchAndTheModeAllow)
{
    // With motion off the mode makes no difference: all four controls are disabled. With it on,
    // Independent (0) leaves just the mode box, Yield (1) and Accent (3) add source and amount,
    // and Answer (2) also adds the reply delay.
    const EnabledCase cases[] = {
        { false, 0, false, false, false, false }, { false, 2, false, false, false, false },
        { true, 0, true, false, false, false },   { true, 1, true, true, false, true },
        { true, 2, true, true, true, true },      { true, 3, true, true, false, true },
    };

    panel.showRelationship (2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("motion ") + (c.motion ? "on" : "off") + ", relation " +
                      juce::String (c.relation));
        set ("motion", c.motion ? 1.0f : 0.0f);
        setBand (2, "relation", (float) c.relation);
        // The band is already open when the parameters change, so the controls are brought up to
        // date explicitly before their states are read.
        panel.refresh();

        EXPECT_EQ (modeBox (2).isEnabled(), c.mode);
        EXPECT_EQ (sourceBox (2).isEnabled(), c.source);
        EXPECT_EQ (replyBox (2).isEnabled(), c.reply);
        EXPECT_EQ (amountSlider (2).isEnabled(), c.amount);
        // The dimming is on the slider's parent, so whatever shares that parent fades with it; the
        // slider's own alpha is not what is measured.
        EXPECT_NEAR (amountSlider (2).getParentComponent()->getAlpha(), c.amount ? 1.0f : 0.35f, 0.01f);
        EXPECT_TRUE (doneButton (2).isEnabled());
        // Focus must land on an enabled control, so DONE takes over when the mode box is disabled.
        // The cast gives both branches of the conditional a common pointer type.
        EXPECT_EQ (&relationshipEditor (2).focusTarget(),
                   c.mode ? static_cast<juce::Component*> (&modeBox (2)) : &doneButton (2));
    }
}

TEST_F (RelationshipEditorTest, ChoosingAModeInTheBoxUpdatesTheOtherControlsAtOnce)
{
    set ("motion", 1.0f);
    setBand (0, "relation", 0.0f);
    panel.showRelationship (0);
    ASSERT_FALSE (sourceBox (0).isEnabled());

    // The argument is an item id, so 3 stores relation 2. No refresh() is called here: the other
    // controls have to follow from the choice itself.
    choose (modeBox (0), 3); // Answer
    EXPECT_TRUE (sourceBox (0).isEnabled());
    EXPECT_TRUE (replyBox (0).isEnabled());
    EXPECT_TRUE (amountSlider (0).isEnabled());

    choose (modeBox (0), 2); // Yield
    EXPECT_TRUE (sourceBox (0).isEnabled());
    EXPECT_FALSE (replyBox (0).isEnabled());
}

struct HelpCase
{
    bool motion;
    int relation;
    int source;
    const char* line;
};

TEST_F (RelationshipEditorTest, HelpLineNamesTheNextStep)
{
    // The cases fix which message wins. Motion off comes before the mode, and Independent gives
    // its own steps even though source 1 is the edited band itself; with Answer that same source
    // brings the warning about following itself.
    const HelpCase cases[] = {
        { false, 2, 0, "Motion is OFF. Enable MOTION ON above to edit; your saved settings remain." },
        { true, 0, 1,
          "1. Choose a mode below.  2. Choose SOURCE.  3. Raise AMOUNT. Independent adds no fixed "
          "relationship." },
        { true, 2, 1, "Choose a different SOURCE band; a band cannot follow itself." },
        { true, 1, 0, "Yield: make this band quieter when SOURCE plays. Raise AMOUNT for more room." },
        { true, 2, 0, "Answer: follow SOURCE after REPLY DELAY. Raise AMOUNT to hear more of the reply." },
        { true, 3, 3,
          "Accent: retain overlap with SOURCE and soften other hits. Raise AMOUNT for stronger contrast." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // All three values are set for each case because the cases share one processor, and a
        // value left from the case before could select another message.
        set ("motion", c.motion ? 1.0f : 0.0f);
        setBand (1, "relation", (float) c.relation);
        setBand (1, "source", (float) c.source);
        EXPECT_EQ (relationshipEditor (1).helpLine(), c.line);
    }
}

TEST_F (RelationshipEditorTest, TabVisitsModeSourceReplyAmountThenDone)
{
    set ("motion", 1.0f);
    // Relation 2, Answer, is the mode that enables the reply box along with the others, so all
    // five controls can take focus.
    setBand (3, "relation", 2.0f);
    panel.showRelationship (3);

    auto& editorComponent = relationshipEditor (3);
    const auto traverser = editorComponent.createKeyboardFocusTraverser();
    const std::vector<juce::Component*> expected{ &modeBox (3), &sourceBox (3), &replyBox (3),
                                                  &amountSlider (3), &doneButton (3) };

    EXPECT_EQ (traverser->getAllComponents (&editorComponent), expected);
    EXPECT_EQ (traverser->getDefaultComponent (&editorComponent), &modeBox (3));
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ (traverser->getNextComponent (expected[i]), expected[i + 1]) << "after item " << i;
}

TEST_F (RelationshipEditorTest, DoneReturnsToTheOverviewAndNothingChanges)
{
    set ("motion", 1.0f);
    setBand (2, "relation", 1.0f);
    // Taken after the setup, so the comparison at the end covers just the two button clicks.
    const auto before = parameterValues (processor);

    // The handler is called directly because JUCE's triggerClick() is asynchronous and would not
    // have acted by the next line.
    find<juce::TextButton> ("conversation_advanced_2").onClick();
    ASSERT_TRUE (relationshipEditor (2).isVisible());
    doneButton (2).onClick();

    EXPECT_FALSE (relationshipEditor (2).isVisible());
    EXPECT_TRUE (find ("conversation_diagram").isVisible());
    EXPECT_EQ (find<juce::TextButton> ("conversation_advanced_2").getButtonText(), "ADVANCED");
    EXPECT_EQ (parameterValues (processor), before);
}

TEST_F (RelationshipEditorTest, EachEditTouchesOnlyItsParameterInOneGesture)
{
    set ("motion", 1.0f);
    setBand (1, "relation", 2.0f);
    panel.showRelationship (1);

    struct Edit
    {
        std::function<void()> act;
        const char* parameter;
    };
    // The edits run in order on the same panel, so the first one leaves the mode at Accent for the
    // other two.
    const Edit edits[] = {
        { [this] { choose (modeBox (1), 4); }, "relation" },
        { [this] { choose (sourceBox (1), 3); }, "source" },
        { [this] { choose (replyBox (1), 4); }, "reply" },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.parameter);
        // A fresh recorder for each edit keeps the gesture counts of one from adding to the next.
        GestureRecorder recorder (processor);
        edit.act();
        const auto touched = recorder.touched();
        // Must come before begin() is dereferenced, which would be undefined on an empty result.
        ASSERT_EQ (touched.size(), 1u);
        const auto& [id, counts] = *touched.begin();
        EXPECT_EQ (id, corvanile::bandIdentifier (1, edit.parameter));
        // One begin matched by one end lets a host treat the choice as a single automation edit.
        EXPECT_EQ (counts.begins, 1);
        EXPECT_EQ (counts.ends, 1);
    }
}
} // namespace
