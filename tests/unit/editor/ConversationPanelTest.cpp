/*
 * Checks the editor's conversation panel through its controls: a test writes parameters on the
 * processor, calls panel.refresh() where enablement, text or drawing must catch up, and then reads
 * the controls' state, wording or painted pixels. The helper struct finds controls by name and can
 * bring the session to a quiet state, from which a test switches on just what it needs. In the
 * other direction, tests click or press controls and use a GestureRecorder to see which parameters
 * were touched and how often each gesture began and ended. Sections are numbered 0 to 4 and bands
 * 0 to 3, while combo box item ids start at 1.
 */
#include "support/ConversationPanelFixture.h"

#include "conversation/Recipes.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "support/StatusPublisher.h"

using namespace soravik::test;

namespace
{
// The index is the section number used by the tables below, and the word is pasted into both
// control names and parameter ids: section 3 gives "conversation_Handoff_on" and
// "convHandoffAmount". Reordering or respelling an entry breaks those lookups and shifts the
// expectations.
const char* const sectionWords[] = { "Relay", "Pocket", "Phrase", "Handoff", "Ensemble" };

// Each accessor looks its control up by name on every call, so no helper keeps a reference to a
// control between calls. A renamed control shows up here first, in one place for all the tests
// that use it.
struct ConversationPanelTest : ConversationPanelFixture
{
    Panel::Diagram& diagram() { return find<Panel::Diagram> ("conversation_diagram"); }
    juce::ComboBox& leaderBox() { return find<juce::ComboBox> ("conversation_leader"); }
    juce::ComboBox& recipeBox() { return find<juce::ComboBox> ("conversation_recipes"); }
    juce::TextButton& advancedButton (int band)
    {
        return find<juce::TextButton> ("conversation_advanced_" + juce::String (band));
    }
    juce::Label& notice() { return find<juce::Label> ("conversation_advanced_notice"); }
    juce::ToggleButton& sectionSwitch (int s)
    {
        return find<juce::ToggleButton> ("conversation_" + juce::String (sectionWords[s]) + "_on");
    }
    juce::ComboBox& sectionMode (int s)
    {
        return find<juce::ComboBox> ("conversation_" + juce::String (sectionWords[s]) + "_mode");
    }
    // This slider is found under the same string that section() uses as the parameter id, with the
    // "conv" prefix, unlike the switch and the mode box, whose names begin with "conversation_".
    juce::Slider& sectionAmount (int s)
    {
        return find<juce::Slider> ("conv" + juce::String (sectionWords[s]) + "Amount");
    }
    juce::Slider& priority (int band)
    {
        return find<juce::Slider> (corvanile::bandIdentifier (band, "convPriority"));
    }

    // The overview and the four relationship editors exclude each other, so both sides are
    // checked: one editor left open fails this even if the diagram is back. isVisible() reads a
    // component's own flag and not its parents', so this can hold while the panel itself is
    // hidden; tests check panel.isVisible() separately.
    bool overviewShown()
    {
        bool anyEditor = false;
        for (int b = 0; b < 4; ++b)
            anyEditor = anyEditor || relationshipEditor (b).isVisible();
        return !anyEditor && diagram().isVisible() && leaderBox().isVisible() &&
               find ("conversation_bars").isVisible();
    }

    // Writes the amount on every call, even when switching off, so a section that had another
    // amount goes back to 0.5 unless the caller passes its own value. Controls that depend on the
    // switch need a panel.refresh() afterwards.
    void section (int s, bool on, float amount = 0.5f)
    {
        set ("conv" + juce::String (sectionWords[s]) + "On", on ? 1.0f : 0.0f);
        set ("conv" + juce::String (sectionWords[s]) + "Amount", amount);
    }

    // Motion on, every section off, every relationship Independent, all bands joined and eligible.
    void quietStart()
    {
        set ("motion", 1.0f);
        for (int s = 0; s < 5; ++s)
            section (s, false);
        for (int b = 0; b < 4; ++b)
        {
            // Eligibility also depends on the band having a pattern, which is not set here; the
            // assertion below catches a starting state without one.
            setBand (b, "relation", 0.0f);
            setBand (b, "convJoin", 1.0f);
            setBand (b, "convProtect", 0.0f);
            // A failed ASSERT returns from this helper only, not from the test that called it. The
            // band number in the message then explains the failures that follow in the test body.
            ASSERT_TRUE (processor.session().conversationBandEligible (b)) << "band " << b;
        }
        // One refresh after all the writes is enough, since it reads the finished state; tests
        // that change more parameters afterwards must refresh again before they look at
        // enablement.
        panel.refresh();
    }

    // The panel as drawn, in panel coordinates at scale 1.
    juce::Image picture (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    // Counts pixels whose red, green and blue each lie less than 40 from the wanted colour, so the
    // softened edges of drawn text still partly count. With a wanted red of 200, values from 161
    // to 239 pass. Alpha is not compared, and the right and bottom edges of the area are excluded.
    static int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getRed() - colour.getRed()) < 40 &&
                    std::abs (p.getGreen() - colour.getGreen()) < 40 &&
                    std::abs (p.getBlue() - colour.getBlue()) < 40)
                    ++count;
            }
        return count;
    }
};

TEST_F (ConversationPanelTest, OpensOnTheOverviewAndEscapeStepsBackThenCloses)
{
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (overviewShown());
    EXPECT_TRUE (panel.getWantsKeyboardFocus());

    // Calling onClick directly runs the button's handler without a mouse event, so it works
    // whether or not the button is enabled. Enablement has its own tests.
    advancedButton (2).onClick();
    EXPECT_TRUE (relationshipEditor (2).isVisible());
    EXPECT_FALSE (diagram().isVisible());
    EXPECT_FALSE (leaderBox().isVisible());
    EXPECT_FALSE (find ("conversation_bars").isVisible());
    EXPECT_EQ (advancedButton (2).getButtonText(), "DONE");
    EXPECT_EQ (advancedButton (1).getButtonText(), "ADVANCED");

    // An unrelated key must come back as not handled, so that it can travel on to other key
    // listeners; only a true result stops it here.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    // Escape has two stages: with an editor open it returns to the overview and the panel stays,
    // and from the overview it hides the panel.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (overviewShown());
    EXPECT_EQ (advancedButton (2).getButtonText(), "ADVANCED");

    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());

    // Reopening always starts at the overview.
    panel.showRelationship (1);
    // The panel is closed at this point and was just told to show band 1's editor, so the open
    // button has to clear that choice and not merely make the panel visible.
    find<juce::TextButton> ("conversation_open").onClick();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (overviewShown());
}

TEST_F (ConversationPanelTest, AdvancedButtonsShowOneInlineEditorAtATime)
{
    advancedButton (2).onClick();
    // Goes straight from band 2 to band 0 without pressing DONE, so opening one editor must close
    // the other and give its button the old caption back.
    advancedButton (0).onClick();
    EXPECT_TRUE (relationshipEditor (0).isVisible());
    EXPECT_FALSE (relationshipEditor (2).isVisible());
    EXPECT_EQ (advancedButton (0).getButtonText(), "DONE");
    EXPECT_EQ (advancedButton (2).getButtonText(), "ADVANCED");

    // The same button toggles: a second click on the band that is already open leads back to the
    // overview.
    advancedButton (0).onClick();
    EXPECT_TRUE (overviewShown());

    // Bands run from 0 to 3, so 7 matches no editor. The request must leave the overview up
    // instead of an empty panel.
    panel.showRelationship (7);
    EXPECT_TRUE (overviewShown());

    find<juce::TextButton> ("conversation_close").onClick();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (ConversationPanelTest, OpeningEditingViewsAndClosingChangeNoParameter)
{
    set ("motion", 1.0f);
    setBand (1, "relation", 2.0f);
    // Taken after the setup writes, as is the recorder below, so that what they report comes from
    // the panel alone. The two complement each other: the recorder notices a gesture that ends on
    // the old value, and the value comparison notices a write made without a gesture.
    const auto before = parameterValues (processor);
    GestureRecorder recorder (processor);

    for (int b = 0; b < 4; ++b)
    {
        advancedButton (b).onClick();
        panel.refresh();
    }
    // The loop leaves band 3's editor open, so the first Escape goes back to the overview and the
    // second closes the panel.
    panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    find<juce::TextButton> ("conversation_open").onClick();
    pressAt (CorvanileEditorTestAccess::canvas (*editor), { 600.0f, 900.0f }); // outside the panel
    EXPECT_FALSE (panel.isVisible());

    EXPECT_TRUE (recorder.touched().empty());
    EXPECT_EQ (parameterValues (processor), before);
}

TEST_F (ConversationPanelTest, MotionOffDisablesEverySectionAndBandControlButKeepsValues)
{
    quietStart();
    // Two sections are on before motion goes off, so that a switch cleared by the disabling would
    // be noticed in the toggle check below.
    section (0, true);
    section (1, true);
    set ("motion", 0.0f);
    panel.refresh();

    EXPECT_EQ (find<juce::ToggleButton> ("conversation_master").getButtonText(), "MOTION OFF");
    for (int s = 0; s < 5; ++s)
    {
        SCOPED_TRACE (sectionWords[s]);
        EXPECT_FALSE (sectionSwitch (s).isEnabled());
        EXPECT_FALSE (sectionMode (s).isEnabled());
        EXPECT_FALSE (sectionAmount (s).isEnabled());
        // The dimming sits on the slider's parent, which holds the section's controls, and not on
        // the slider itself.
        EXPECT_NEAR (sectionAmount (s).getParentComponent()->getAlpha(), 0.35f, 0.01f);
    }
    EXPECT_TRUE (sectionSwitch (0).getToggleState());
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_FALSE (find ("conversation_join_" + juce::String (b)).isEnabled());
        EXPECT_FALSE (find ("conversation_protect_" + juce::String (b)).isEnabled());
        EXPECT_FALSE (priority (b).isEnabled());
        // ADVANCED stays usable with motion off, because it opens a view and so lets saved
        // relationships be inspected and edited at that time.
        EXPECT_TRUE (advancedButton (b).isEnabled());
    }
    for (const auto* name :
         { "conversation_leader", "conversation_turn", "conversation_bars", "conversation_diagram" })
        EXPECT_FALSE (find (name).isEnabled()) << name;

    // Only motion is written here. Relay's amount comes back enabled because its switch kept its
    // value while everything was disabled.
    set ("motion", 1.0f);
    panel.refresh();
    EXPECT_EQ (find<juce::ToggleButton> ("conversation_master").getButtonText(), "MOTION ON");
    EXPECT_TRUE (sectionAmount (0).isEnabled());
}

// With motion on and only section s switched on: which shared controls can act.
struct SectionCase
{
    int section;
    bool leader, turn, bars, diagram, priority;
};

TEST_F (ConversationPanelTest, EachSectionSwitchEnablesItsOwnControlsAndTheTimingItUses)
{
    // Read a row as section, leader, turn, bars, diagram, priority. Relay (0) uses leader, turn
    // and diagram but no bars, Handoff (3) swaps turn for bars, and Pocket (1) is the one section
    // that uses the bands' priority.
    const SectionCase cases[] = {
        { 0, true, true, false, true, false },   { 1, false, false, false, false, true },
        { 2, false, false, true, false, false }, { 3, true, false, true, true, false },
        { 4, false, false, true, false, false },
    };

    quietStart();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (sectionWords[c.section]);
        for (int s = 0; s < 5; ++s)
            section (s, s == c.section);
        panel.refresh();

        for (int s = 0; s < 5; ++s)
        {
            // Switches depend on motion alone. If they followed their own state, a section that is
            // off could never be turned on from the panel.
            EXPECT_TRUE (sectionSwitch (s).isEnabled());
            EXPECT_EQ (sectionMode (s).isEnabled(), s == c.section) << sectionWords[s];
            EXPECT_EQ (sectionAmount (s).isEnabled(), s == c.section) << sectionWords[s];
            EXPECT_NEAR (sectionAmount (s).getParentComponent()->getAlpha(), s == c.section ? 1.0f : 0.35f,
                         0.01f);
        }
        EXPECT_EQ (leaderBox().isEnabled(), c.leader);
        EXPECT_EQ (find ("conversation_turn").isEnabled(), c.turn);
        EXPECT_EQ (find ("conversation_bars").isEnabled(), c.bars);
        EXPECT_EQ (diagram().isEnabled(), c.diagram);
        // Band 0 stands for all four here, as quietStart() gave them the same settings;
        // differences between bands are covered by the band card test.
        EXPECT_EQ (priority (0).isEnabled(), c.priority);
    }
}

TEST_F (ConversationPanelTest, BandCardsFollowJoinProtectAndEligibility)
{
    quietStart();
    section (1, true); // Pocket
    // Each band gets one different condition: 0 is left normal, 1 has not joined, 2 has an empty
    // pattern and 3 keeps its rhythm. The arrays below list the outcome in that order.
    setBand (1, "convJoin", 0.0f);
    emptyPattern (2);
    setBand (3, "convProtect", 1.0f);
    panel.refresh();

    // The protect switch needs only a joined band, so it stays usable with an empty pattern, and
    // in band 3 it must remain enabled or it could not be turned off again. Priority asks for
    // more: joined, a pattern, and no protection.
    const bool protectEnabled[] = { true, false, true, true };
    const bool priorityEnabled[] = { true, false, false, false };
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_TRUE (find ("conversation_join_" + juce::String (b)).isEnabled());
        EXPECT_EQ (find ("conversation_protect_" + juce::String (b)).isEnabled(), protectEnabled[b]);
        EXPECT_EQ (priority (b).isEnabled(), priorityEnabled[b]);
        EXPECT_NEAR (priority (b).getParentComponent()->getAlpha(), priorityEnabled[b] ? 1.0f : 0.35f, 0.01f);
        // Item ids are band + 1, because a ComboBox uses id 0 for "nothing selected". Only band 0
        // is still eligible, so only item 1 may be chosen.
        EXPECT_EQ (leaderBox().isItemEnabled (b + 1), b == 0);
    }

    const char* const words[] = { "PARTICIPATING", "OWN PATTERN", "SKIPPED / CHECK GATES", "KEEP RHYTHM" };
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (diagram().statusWord (b), words[b]) << "band " << b;
}

TEST_F (ConversationPanelTest, RelayWithOneEligibleBandWarnsAndOffersOnlyThatLeader)
{
    quietStart();
    section (0, true);
    for (int b = 1; b < 4; ++b)
        setBand (b, "convJoin", 0.0f);
    panel.refresh();

    // The warning is painted by the panel and is not a label, so it is found by its colour inside
    // the strip where it is drawn. The rectangle is in panel coordinates and has to move with the
    // layout.
    const juce::Rectangle<int> warningLine{ 24, 619, 600, 15 };
    const auto warning = corvanile::palette::screenColours[0];
    // More than 40 matching pixels means that text is there without tying the test to exact glyph
    // shapes. The opposite check further down expects exactly 0, so nothing else in the strip may
    // use this colour.
    EXPECT_GT (pixelsNear (picture (panel), warningLine, warning), 40);
    EXPECT_TRUE (leaderBox().isItemEnabled (1));
    for (int item = 2; item <= 4; ++item)
        EXPECT_FALSE (leaderBox().isItemEnabled (item)) << "item " << item;

    // The box stays open to use with a single candidate; it is disabled once there is none, as the
    // next step shows.
    EXPECT_TRUE (leaderBox().isEnabled());

    // No eligible band at all: nobody can lead.
    setBand (0, "convJoin", 0.0f);
    panel.refresh();
    EXPECT_FALSE (leaderBox().isEnabled());
    EXPECT_GT (pixelsNear (picture (panel), warningLine, warning), 40);

    setBand (0, "convJoin", 1.0f);
    // Bands 0 and 2 are now joined, which is enough for a relay: the warning goes and item 3,
    // which is band 2, becomes selectable.
    setBand (2, "convJoin", 1.0f);
    panel.refresh();
    EXPECT_EQ (pixelsNear (picture (panel), warningLine, warning), 0);
    EXPECT_TRUE (leaderBox().isItemEnabled (3));

    // Without Relay there is nothing to warn about, even with a single voice.
    setBand (2, "convJoin", 0.0f);
    section (0, false);
    // Handoff also uses the leader, yet it must not bring up the warning that belongs to Relay.
    section (3, true);
    panel.refresh();
    EXPECT_EQ (pixelsNear (picture (panel), warningLine, warning), 0);
}

struct NoticeCase
{
    bool motion;
    int relation;      // band 1's
    float interaction; // band 1's
    bool relayOn;
    const char* text;
    bool highlighted;
    bool sourceMuted = false; // band 1's source, BASS
};

TEST_F (ConversationPanelTest, NoticeSummarisesSavedRelationships)
{
    // The status word depends on what holds the relationship back: motion off, an amount of 0 or a
    // muted source each give ADVANCED SAVED with the cause and no highlight. If it can act, the
    // text is ADVANCED ENABLED, or LAYERED when a section is on as well. Relation 1 reads as Yield
    // and 2 as Answer, and band 1 as BODY.
    const NoticeCase cases[] = {
        { true, 0, 0.5f, true,
          "New combinations use Conversation only; Advanced Relationships start at Independent.", false },
        { false, 2, 0.5f, false,
          "ADVANCED SAVED / MOTION OFF / BODY Answer / Before Conversation. Open ADVANCED to edit.", false },
        { true, 2, 0.0f, false,
          "ADVANCED SAVED / AMOUNTS 0 / BODY Answer / Before Conversation. Open ADVANCED to edit.", false },
        { true, 2, 0.5f, false,
          "ADVANCED ENABLED / BODY Answer / Before Conversation. Open ADVANCED to edit.", true },
        { true, 1, 0.5f, true, "LAYERED / BODY Yield / Before Conversation. Open ADVANCED to edit.", true },
        // A muted source pauses the relationship: nothing of it plays, so nothing reads as enabled.
        { true, 2, 0.5f, false,
          "ADVANCED SAVED / SOURCE PAUSED / BODY Answer / Before Conversation. Open ADVANCED to edit.", false,
          true },
    };

    quietStart();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Every field is written for every row, since the processor carries its state from one
        // case to the next; a mute left over from one row would change the wording of another.
        set ("motion", c.motion ? 1.0f : 0.0f);
        setBand (1, "relation", (float) c.relation);
        setBand (1, "interaction", c.interaction);
        setBand (0, "mute", c.sourceMuted ? 1.0f : 0.0f);
        section (0, c.relayOn);
        panel.refresh();

        EXPECT_EQ (notice().getText(), c.text);
        EXPECT_EQ (notice().findColour (juce::Label::textColourId),
                   c.highlighted ? corvanile::palette::screenColours[0] : corvanile::palette::screenMuted);
    }
    // Both start as true so that the false result must have been written by the call.
    bool self = true, children = true;
    notice().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "clicks on the notice reach the panel";
}

TEST_F (ConversationPanelTest, RecipesApplyTheirCombinationAndResetOnlyTheRelationMode)
{
    for (int index = 0; index < 6; ++index)
    {
        SCOPED_TRACE (recipeBox().getItemText (index));
        for (int b = 0; b < 4; ++b)
        {
            // Gives relations 1, 2, 3, 1 for bands 0 to 3. None is 0, so the later check for 0
            // proves that the recipe reset it. Source, reply and interaction get values that a
            // recipe must leave alone.
            setBand (b, "relation", (float) (1 + b % 3));
            setBand (b, "source", (float) ((b + 1) % 4));
            setBand (b, "reply", 3.0f);
            setBand (b, "interaction", 0.3f + 0.1f * (float) b);
        }
        // The writes above may have marked the preset as modified, so the mark is cleared first;
        // otherwise the check below would say nothing about the recipe.
        processor.session().clearModified();
        GestureRecorder recorder (processor);

        choose (recipeBox(), index + 1);

        // The box acts as a menu: it drops its selection after applying, which brings back the
        // prompt text and lets the same recipe be chosen twice in a row, as a ComboBox reports no
        // change when the selected id stays the same.
        EXPECT_EQ (recipeBox().getSelectedId(), 0);
        EXPECT_EQ (recipeBox().getTextWhenNothingSelected(), "TRY A COMBINATION...");
        EXPECT_TRUE (processor.session().presetIdentity().modified);
        for (const auto& value : corvanile::conversationRecipe (index))
        {
            auto* parameter = processor.session().tree().getParameter (value.id);
            ASSERT_NE (parameter, nullptr) << value.id;
            // getValue() is normalised to 0..1, so it is converted to the parameter's own units
            // before being compared with the recipe.
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), value.value, 1.0e-4f)
                << value.id;
        }
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_EQ (editor->value (b, "relation"), 0.0f);
            EXPECT_EQ (editor->value (b, "source"), (float) ((b + 1) % 4));
            EXPECT_EQ (editor->value (b, "reply"), 3.0f);
            EXPECT_NEAR (editor->value (b, "interaction"), 0.3f + 0.1f * (float) b, 1.0e-6f);
        }
        // Whatever set of parameters a recipe writes, each of them must be wrapped in exactly one
        // begin and one end, so that a host sees one complete edit for each parameter.
        for (const auto& [id, counts] : recorder.touched())
        {
            EXPECT_EQ (counts.begins, 1) << id;
            EXPECT_EQ (counts.ends, 1) << id;
        }
    }
    // getItemText() takes a zero-based index, so 5 is the sixth entry, the one chosen with id 6 in
    // the last round.
    EXPECT_EQ (recipeBox().getItemText (5), "Full Conversation");
    EXPECT_EQ (notice().getText(),
               "New combinations use Conversation only; Advanced Relationships start at Independent.");
}

// The live state the processor publishes, and the diagram's bottom line for it.
struct BottomLineCase
{
    bool motion, relayOn, pocketOn, audio;
    float mix;
    int speaker, previous, bar;
    const char* line;
};

TEST_F (ConversationPanelTest, DiagramBottomLineTellsTheLiveState)
{
    // Earlier conditions win: motion off, then no section on, then no audio or a mix of 0. After
    // that a speaker of -1 gives the shared line, and Relay with a valid previous speaker gives
    // the "from > to" line; without a previous one, or with Pocket alone, the focus line appears.
    // Bars are stored from 0 and shown from 1, so 2 reads BAR 3. Speaker 9 is limited to the last
    // band, AIR.
    const BottomLineCase cases[] = {
        { false, true, false, true, 1.0f, 1, 0, 2, "MOTION OFF / Enable Motion or try a combination above" },
        { true, false, false, true, 1.0f, 1, 0, 2, "READY / Enable a section or try a combination" },
        { true, true, false, false, 1.0f, 1, 0, 2,
          "READY / Play a sustained chord to hear the conversation" },
        { true, true, false, true, 0.0f, 1, 0, 2, "READY / Play a sustained chord to hear the conversation" },
        { true, true, false, true, 1.0f, -1, 0, 2, "LIVE / Shared dynamics" },
        { true, true, false, true, 1.0f, 1, 0, 2, "RELAY / BASS > BODY / BAR 3" },
        { true, true, false, true, 1.0f, 3, 2, 0, "RELAY / PRESENCE > AIR / BAR 1" },
        { true, true, false, true, 1.0f, 2, -1, 5, "LIVE / Focus PRESENCE / BAR 6" },
        { true, false, true, true, 1.0f, 1, 0, 2, "LIVE / Focus BODY / BAR 3" },
        { true, true, false, true, 1.0f, 9, 0, 2, "RELAY / BASS > AIR / BAR 3" },
    };

    quietStart();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        set ("motion", c.motion ? 1.0f : 0.0f);
        section (0, c.relayOn);
        section (1, c.pocketOn);
        set ("mix", c.mix);
        editor->audioActive = c.audio;
        soravik::test::publishStatus (processor.session(),
                                      [&c] (corvanile::StatusRecord& status)
                                      {
                                          status.conversationSpeaker = c.speaker;
                                          status.conversationPrevious = c.previous;
                                          status.conversationBar = c.bar;
                                      });
        // The refresh must come after the status has been published and audioActive set, since the
        // diagram's text is read straight afterwards.
        panel.refresh();

        EXPECT_EQ (diagram().bottomLine(), c.line);
    }
}

TEST_F (ConversationPanelTest, DiagramDrawsTheRelayFromPreviousToCurrentSpeaker)
{
    quietStart();
    section (0, true);
    editor->audioActive = true;
    soravik::test::publishStatus (processor.session(),
                                  [] (corvanile::StatusRecord& status)
                                  {
                                      status.conversationSpeaker = 1;
                                      status.conversationPrevious = 0;
                                      status.conversationBar = 2;
                                  });
    panel.refresh();

    // The line runs at y = 8 between the centres of cards 0 and 1 (x 98.75 and 296.25), in the speaker's
    // colour (green) over the neutral screen.
    const juce::Rectangle<int> relayLine{ 120, 6, 150, 5 };
    // Takes a new picture on each call, so the second count sees the state after the later
    // refresh. A pixel counts as green when its green exceeds its red by more than 40, which
    // leaves out the neutral background.
    const auto greenPixels = [&]
    {
        const auto image = picture (diagram());
        int count = 0;
        for (int y = relayLine.getY(); y < relayLine.getBottom(); ++y)
            for (int x = relayLine.getX(); x < relayLine.getRight(); ++x)
                count += image.getPixelAt (x, y).getGreen() - image.getPixelAt (x, y).getRed() > 40 ? 1 : 0;
        return count;
    };
    EXPECT_GT (greenPixels(), 140);
    EXPECT_EQ (diagram().statusWord (1), "SPEAKING");
    EXPECT_EQ (diagram().statusWord (0), "PARTICIPATING");
    EXPECT_EQ (diagram().bottomLine(), "RELAY / BASS > BODY / BAR 3");

    // A single eligible voice cannot relay: no line.
    for (int b = 1; b < 4; ++b)
        setBand (b, "convJoin", 0.0f);
    // The published status still names speaker 1 and previous 0, so the line has to disappear
    // through the bands' eligibility alone.
    panel.refresh();
    EXPECT_EQ (greenPixels(), 0);
}

TEST_F (ConversationPanelTest, DiagramClicksChooseOnlyEligibleLeaders)
{
    quietStart();
    section (0, true);
    emptyPattern (2);
    // Starts at band 1, so that a refused click (still 1), a click on band 3 and a click limited
    // to band 0 give three different values.
    set ("convLeader", 1.0f);
    panel.refresh();

    auto& view = diagram();
    // The diagram is divided into four equal columns, so (band + 0.5) * quarter is the middle of a
    // band: 2.5 lies in band 2 and 3.5 in band 3.
    const float quarter = (float) view.getWidth() / 4.0f;
    const auto clickBand = [&] (float x)
    {
        // A fresh recorder for each press keeps the gestures of one click out of the next result.
        GestureRecorder recorder (processor);
        pressAt (view, { x, 40.0f });
        return recorder.touched();
    };

    EXPECT_TRUE (clickBand (2.5f * quarter).empty()); // empty pattern
    EXPECT_EQ (processor.session().tree().getRawParameterValue ("convLeader")->load(), 1.0f);

    const auto touched = clickBand (3.5f * quarter);
    ASSERT_EQ (touched.size(), 1u);
    EXPECT_EQ (touched.begin()->first, "convLeader");
    EXPECT_EQ (touched.begin()->second.begins, 1);
    EXPECT_EQ (touched.begin()->second.ends, 1);
    EXPECT_EQ (processor.session().tree().getRawParameterValue ("convLeader")->load(), 3.0f);
    // The parameter holds the band number 3 while the box shows item id 4, and both must move
    // together after a click on the diagram.
    EXPECT_EQ (leaderBox().getSelectedId(), 4);

    clickBand (-20.0f); // limited to band 0
    EXPECT_EQ (processor.session().tree().getRawParameterValue ("convLeader")->load(), 0.0f);
    EXPECT_TRUE (panel.isVisible()) << "a click inside the panel keeps it open";
}

TEST_F (ConversationPanelTest, ControlsFollowParametersChangedElsewhere)
{
    // No panel.refresh() is called in this test, unlike those on enablement: toggle states and
    // mode texts are expected to follow the parameters without it.
    set ("convRelayOn", 1.0f);
    set ("convTogether", 0.0f);
    setBand (3, "convProtect", 1.0f);
    set ("motion", 0.0f);

    EXPECT_TRUE (sectionSwitch (0).getToggleState());
    EXPECT_EQ (sectionMode (4).getText(), "Unison accents");
    EXPECT_TRUE (find<juce::ToggleButton> ("conversation_protect_3").getToggleState());
    EXPECT_FALSE (find<juce::ToggleButton> ("conversation_master").getToggleState());

    GestureRecorder recorder (processor);
    // A section's mode parameter is not named after its word: Phrase's box writes "convForm" and
    // Ensemble's shows "convTogether". Item id 3 is the third entry.
    choose (sectionMode (2), 3);
    const auto touched = recorder.touched();
    ASSERT_EQ (touched.size(), 1u);
    EXPECT_EQ (touched.begin()->first, "convForm");
    EXPECT_EQ (touched.begin()->second.begins, 1);
    EXPECT_EQ (touched.begin()->second.ends, 1);
    EXPECT_EQ (sectionMode (2).getText(), "Rise + Reset");
}
} // namespace

namespace
{
// How strongly a control stands out: the largest colour difference it paints over the plate's
// colour, drawn alone.
int peakContrast (juce::Component& control)
{
    const auto plate = corvanile::palette::panel;
    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (plate);
        control.paintEntireComponent (g, false);
    }
    int peak = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            peak = std::max (peak, std::abs (p.getRed() - plate.getRed()) +
                                       std::abs (p.getGreen() - plate.getGreen()) +
                                       std::abs (p.getBlue() - plate.getBlue()));
        }
    return peak;
}
} // namespace

TEST_F (ConversationPanelTest, ControlsThatIgnoreInputAreDrawnFaded)
{
    quietStart();
    section (0, true);
    setBand (1, "convJoin", 0.0f);
    panel.refresh();

    const juce::StringArray motionControls{ "conversation_Relay_on",    "conversation_Pocket_on",
                                            "conversation_Ensemble_on", "conversation_join_0",
                                            "conversation_join_3",      "conversation_turn" };
    std::map<juce::String, int> live;
    // Measured while motion is on, so these are the reference values for the same controls once
    // they are disabled.
    for (const auto& name : motionControls)
        live[name] = peakContrast (find (name));
    // KEEP RHYTHM of a band that has not joined ignores clicks; that of a joined band does not.
    ASSERT_FALSE (find ("conversation_protect_1").isEnabled());
    // Band 1's switch is compared with band 0's because the two are the same kind of control in
    // the same picture. Multiplying before dividing keeps the integer limit exact enough: a peak
    // of 300 gives 180, whereas 6 / 10 alone would be 0.
    EXPECT_LT (peakContrast (find ("conversation_protect_1")),
               peakContrast (find ("conversation_protect_0")) * 6 / 10);

    set ("motion", 0.0f);
    panel.refresh();
    for (const auto& name : motionControls)
    {
        ASSERT_FALSE (find (name).isEnabled()) << name;
        EXPECT_LT (peakContrast (find (name)), live[name] * 6 / 10) << name << " with motion off";
    }

    // A control the panel already dims with its alpha is not faded twice by the look.
    ASSERT_NEAR (sectionAmount (0).getParentComponent()->getAlpha(), 0.35f, 0.01f);
    set ("motion", 1.0f);
    panel.refresh();
    // Relay is on, so its amount is enabled at this point. The disabled slider must keep more than
    // 80 percent of this contrast when drawn without its parent's alpha; fading in the look as
    // well would push it below that.
    const int enabledAmount = peakContrast (sectionAmount (0));
    set ("motion", 0.0f);
    panel.refresh();
    EXPECT_GT (peakContrast (sectionAmount (0)), enabledAmount * 8 / 10);
}

TEST_F (ConversationPanelTest, NoticeUsesTheFaceOfTheLineAboveIt)
{
    // The KEEP RHYTHM line above the notice is drawn with `label`, in the interface face.
    auto& notice = find<juce::Label> ("conversation_advanced_notice");
    // Asks the look and feel for the font, since that is where a label's drawn face can be
    // replaced; the font stored in the label could differ from it.
    const auto drawn = notice.getLookAndFeel().getLabelFont (notice);
    EXPECT_EQ (drawn.getTypefacePtr(), corvanile::fonts::interfaceTypeface());
}
