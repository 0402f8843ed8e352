/*
 * Runs undo and redo through the editor as a user would, by key press and by menu item, after
 * edits made with a synthesized mouse. The history belongs to the processor's session and not to
 * the editor, so it can outlast one. Tests take a snapshot of the parameters around each edit and
 * expect undo and redo to land on exactly those snapshots. After a mouse edit the message loop
 * runs briefly before the next snapshot, so that queued work is done by then.
 */
#include "editor/Grid.h"
#include "editor/PluginEditor.h"
#include "support/EditorAccess.h"
#include "support/GestureLog.h"
#include "support/SynthesizedMouse.h"

#include <gtest/gtest.h>

using soravik::test::GestureLog;
using soravik::test::MouseHand;
using soravik::test::named;

namespace
{
const juce::KeyPress undoKey{ 'z', juce::ModifierKeys::commandModifier, 0 };
// With shift held the key code is the capital letter, and the comparison in keyPressed() has to
// cope with that form.
const juce::KeyPress redoKey{ 'Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                              0 };

struct UndoKeysFixture : testing::Test
{
    CorvanileProcessor processor;
    std::unique_ptr<CorvanileEditor> editor = std::make_unique<CorvanileEditor> (processor);

    // Holds the normalised value of each parameter the host sees, in the processor's order, so two
    // snapshots can be compared as a whole. State that is not a parameter, such as the selected
    // band, is not covered.
    std::vector<float> state() const
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    float read (const juce::String& id) const
    {
        return processor.session().tree().getRawParameterValue (id)->load();
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }

    // A press at a step's column near the top of the grid, a drag over two more steps, a release.
    void drawOnGrid (int band, int fromStep)
    {
        auto& grid = named<corvanile::Grid> (*editor, "pattern_" + juce::String (band));
        // The grid is 32 columns wide. Adding half a column aims at a step's middle, so step 4 is
        // pressed at 4.5 columns and rounding cannot slip into its neighbour.
        const float column = (float) grid.getWidth() / 32.0f;
        const auto at = [column] (int step, float y)
        { return juce::Point<float> ((float) step * column + column / 2, y); };
        MouseHand hand (grid);
        // Press, drag and release form one gesture, which the tests expect to take back with a
        // single undo.
        hand.press (at (fromStep, 8.0f)).drag (at (fromStep + 2, 20.0f));
        hand.release();
        settle();
    }

    // Drags a knob's slider to the right, as one gesture.
    void dragKnob (const juce::String& parameterId)
    {
        auto& slider = named<juce::Slider> (*editor, parameterId);
        MouseHand hand (slider);
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        hand.press (centre).drag (centre.translated (25.0f, 0.0f));
        hand.release();
        settle();
    }

    std::vector<juce::String> menuTexts (bool enabledOnly = false)
    {
        // Builds the menu without showing it, so its entries reflect the history at this moment. A
        // separator is listed as "---", but is left out together with disabled items when just the
        // usable ones are wanted.
        juce::PopupMenu menu;
        editor->addHistoryItems (menu);
        std::vector<juce::String> texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isSeparator)
            {
                if (!enabledOnly)
                    texts.push_back ("---");
            }
            else if (!enabledOnly || it.getItem().isEnabled)
                texts.push_back (it.getItem().text);
        return texts;
    }
};
} // namespace

TEST_F (UndoKeysFixture, CtrlZAndCtrlShiftZTakeBackAndRedoGridAndKnobGestures)
{
    // Step 4 is silenced first so that the stroke starting there has something to change. The
    // history is cleared after settling, or this setup would itself be a step to undo.
    processor.session().set ("b1_s4", 0.0f);
    settle();
    processor.session().history().clear();
    const auto start = state();

    drawOnGrid (1, 4);
    const auto drawn = state();
    ASSERT_NE (drawn, start);
    dragKnob ("b1_width");
    const auto end = state();
    ASSERT_NE (end, drawn);
    // Names count bands from 1, so b1 reads as Band 2. The latest action is the one named, here
    // the knob and not the grid stroke.
    EXPECT_EQ (processor.session().history().undoName(), "Band 2 Gate length");

    // Begun after both edits, so it records what the undo sends and nothing of the mouse gestures.
    // Undoing the knob must touch that one parameter, inside a matched begin and end.
    GestureLog log (processor);
    EXPECT_TRUE (editor->keyPressed (undoKey));
    EXPECT_EQ (state(), drawn);
    EXPECT_EQ (log.touched(), std::vector<juce::String>{ "b1_width" });
    EXPECT_TRUE (log.onePairPerTouchedParameter());

    EXPECT_TRUE (editor->keyPressed (undoKey));
    EXPECT_EQ (state(), start);
    EXPECT_TRUE (editor->keyPressed (undoKey)) << "the shortcut is taken even with nothing left to undo";
    EXPECT_EQ (state(), start);

    EXPECT_TRUE (editor->keyPressed (redoKey));
    EXPECT_EQ (state(), drawn);
    EXPECT_TRUE (editor->keyPressed (redoKey));
    EXPECT_EQ (state(), end);
    EXPECT_FALSE (processor.session().history().canRedo());
}

TEST_F (UndoKeysFixture, EveryOtherKeyPassesOnAndChangesNothing)
{
    // Gives the history something to undo. Otherwise a key wrongly taken as undo would change
    // nothing and pass unnoticed.
    processor.session().set ("mix", 0.4f);
    settle();
    const auto before = state();

    using M = juce::ModifierKeys;
    // The near misses matter most: z without the command key, z with alt added, and command-y,
    // which is not a redo shortcut here.
    for (const auto& key :
         { juce::KeyPress ('z'), juce::KeyPress ('z', M::shiftModifier, 0),
           juce::KeyPress ('z', M::altModifier, 0),
           juce::KeyPress ('z', M::commandModifier | M::altModifier, 0),
           juce::KeyPress ('y', M::commandModifier, 0), juce::KeyPress ('x', M::commandModifier, 0),
           juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress (juce::KeyPress::returnKey),
           juce::KeyPress (juce::KeyPress::escapeKey),
           juce::KeyPress (juce::KeyPress::deleteKey, M::commandModifier, 0) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (editor->keyPressed (key));
        EXPECT_EQ (state(), before);
        EXPECT_TRUE (processor.session().history().canUndo());
    }
    EXPECT_TRUE (editor->getWantsKeyboardFocus()) << "a click on the editor gives it the keys";
}

TEST_F (UndoKeysFixture, HistorySurvivesClosingAndReopeningTheEditor)
{
    const auto start = state();
    drawOnGrid (3, 10);
    const auto drawn = state();
    ASSERT_NE (drawn, start);

    // A host tells the processor before it deletes an editor, and the same order is kept here.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    editor = std::make_unique<CorvanileEditor> (processor);

    EXPECT_TRUE (editor->keyPressed (undoKey));
    EXPECT_EQ (state(), start);
    EXPECT_TRUE (editor->keyPressed (redoKey));
    EXPECT_EQ (state(), drawn);
}

TEST_F (UndoKeysFixture, ManageMenuItemsNameTheActionsAndRunThem)
{
    processor.session().history().clear();
    EXPECT_EQ (menuTexts(), (std::vector<juce::String>{ "Undo", "Redo", "---" }));
    EXPECT_TRUE (menuTexts (true).empty()) << "both are disabled while the history is empty";

    const auto start = state();
    editor->loadPresetAsAction (7);
    const auto loaded = state();
    EXPECT_EQ (menuTexts (true), (std::vector<juce::String>{ "Undo Load Prismatic Chase" }));

    juce::PopupMenu menu;
    editor->addHistoryItems (menu);
    // The iterator stands before the first item, so next() must succeed before getItem() is used.
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_FALSE (it.getItem().shortcutKeyDescription.isEmpty());
    EXPECT_EQ (it.getItem().itemID, CorvanileEditor::undoItemId)
        << "a menu runs an item's action only for a result id";
    ASSERT_TRUE (it.getItem().action != nullptr);
    GestureLog log (processor);
    // Nothing shows the menu, so the test calls the action itself, as choosing the item would.
    it.getItem().action();
    EXPECT_EQ (state(), start);
    EXPECT_TRUE (log.onePairPerTouchedParameter()) << "an undone preset load reaches the host per parameter";
    for (const auto& change : log.changes)
        EXPECT_EQ (log.begins.count (change.first), 1u) << change.first << " changed outside a gesture";
    EXPECT_EQ (menuTexts (true), (std::vector<juce::String>{ "Redo Load Prismatic Chase" }));

    juce::PopupMenu again;
    editor->addHistoryItems (again);
    juce::PopupMenu::MenuItemIterator redo (again);
    // Two steps forward reach the second item, Redo, which is listed after Undo even when that one
    // is disabled.
    ASSERT_TRUE (redo.next() && redo.next());
    EXPECT_EQ (redo.getItem().itemID, CorvanileEditor::redoItemId);
    redo.getItem().action();
    EXPECT_EQ (state(), loaded);

    // A band tool after the undo empties redo.
    ASSERT_TRUE (editor->undoEdit());
    ASSERT_TRUE (editor->bandTools().run (0, corvanile::BandMenu::rotateLeftItem));
    EXPECT_EQ (menuTexts (true), (std::vector<juce::String>{ "Undo Rotate left BASS" }));
}
