/*
 * Tests undo and redo of edits to a processor's session. An action forms either between
 * beginAction and endAction or from the gestures that follow each other within one turn of the
 * message loop, so the tests call settle wherever a plain edit has to be closed before the next
 * step. Snapshots of the parameter values, the action names and the preset identity then show what
 * undo and redo restored, and what they left alone.
 */
#include "PluginProcessor.h"
#include "editor/ParameterValues.h"
#include "state/PresetFiles.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct HistoryFixture : testing::Test
{
    CorvanileProcessor processor;
    // The reference is bound from processor, so processor must stay declared above it.
    corvanile::EditHistory& history = processor.session().history();

    // Holds the normalised value of every parameter in the processor's own order, so two snapshots
    // can be compared element by element without a tolerance.
    std::vector<float> state() const
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // One turn of the message loop, where gestures that followed each other become one action.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }
};
} // namespace

TEST_F (HistoryFixture, AMixedSequenceUndoneToTheStartGivesBackTheExactState)
{
    const auto start = state();

    processor.session().set ("b1_width", 0.3f); // a knob gesture
    settle();
    history.beginAction ("Rotate BODY left"); // a tool writing many steps at once
    for (int j = 0; j < 8; ++j)
        processor.session().set (corvanile::bandIdentifier (1, "s" + juce::String (j)), (float) j / 8.0f);
    history.endAction();
    // No settle is needed between the two explicit actions, since endAction has already closed the
    // one before.
    history.beginAction ("Load preset");
    processor.session().loadFactoryPreset (5);
    history.endAction();
    processor.session().set ("cut1", 300.0f); // three crossovers reset by one double-click: one action
    processor.session().set ("cut2", 2000.0f);
    processor.session().set ("cut3", 9000.0f);
    settle();
    const auto end = state();

    // The name comes from the first parameter, cut1, and counts the other two of the same action.
    EXPECT_EQ (history.undoName(), "Bass crossover Hz and 2 more");
    int undone = 0;
    while (history.undo())
        ++undone;
    // The four actions are the width edit, the rotation, the preset load and the three crossovers
    // together.
    EXPECT_EQ (undone, 4);
    EXPECT_EQ (state(), start);

    int redone = 0;
    while (history.redo())
        ++redone;
    EXPECT_EQ (redone, 4);
    EXPECT_EQ (state(), end);
}

TEST_F (HistoryFixture, ANewGestureEmptiesRedoAndUnchangedGesturesAreNotActions)
{
    processor.session().set ("mix", 0.5f);
    settle();
    ASSERT_TRUE (history.undo());
    // Without something to redo at this point, the later check that redo is empty would prove
    // nothing.
    ASSERT_TRUE (history.canRedo());
    processor.session().set ("swing", 0.2f);
    settle();
    EXPECT_FALSE (history.canRedo());

    const auto before = history.undoName();
    processor.session().set ("swing", 0.2f); // the same value again changes nothing
    settle();
    EXPECT_EQ (history.undoName(), before);
}

TEST_F (HistoryFixture, UndoReachesTheHostAsOneGesturePerTouchedParameter)
{
    history.beginAction ("Clear BASS");
    for (int j = 0; j < 4; ++j)
        processor.session().set (corvanile::bandIdentifier (0, "s" + juce::String (j)), 0.0f);
    history.endAction();

    // The log is created after the clearing action, so it records the gestures of the undo and not
    // those of the edit.
    soravik::test::GestureLog log (processor);
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (log.onePairPerTouchedParameter());
    // A step that was already 0 did not change, so fewer than four parameters may be touched.
    EXPECT_LE (log.touched().size(), 4u);
    EXPECT_TRUE (processor.session().presetIdentity().modified)
        << "an undo edits the sound as any change does";
}

TEST_F (HistoryFixture, HoldsAtLeastAHundredStepsAndASessionRestoreClearsIt)
{
    for (int i = 0; i < 150; ++i)
    {
        // The value alternates between 0 and 1 so that successive edits differ, and the settle
        // after each one keeps them from merging into one action.
        processor.session().set ("mix", (float) (i % 2));
        settle();
    }
    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_GE (undone, 100);
    // 150 edits may exceed what the history holds, so the count is bounded by its capacity as well
    // as by the hundred steps it must keep.
    EXPECT_LE ((size_t) undone, corvanile::EditHistory::capacity);

    // Gives the history an action to lose; after the undo loop above, canUndo would be false even
    // without the restore.
    processor.session().set ("mix", 0.25f);
    settle();
    juce::MemoryBlock session;
    CorvanileProcessor other;
    other.getStateInformation (session);
    processor.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());

    processor.setStateInformation ("junk", 4); // a refused restore keeps the sound and the history
    processor.session().set ("mix", 0.75f);
    settle();
    processor.setStateInformation ("junk", 4);
    EXPECT_TRUE (history.canUndo());
}

TEST_F (HistoryFixture, UndoAndRedoLeaveParametersTheActionDidNotChange)
{
    auto* depth = processor.session().tree().getRawParameterValue ("b2_depth");
    const float depthBefore = depth->load();
    processor.session().set ("b2_depth", 0.4f);
    settle();

    // Host automation arrives without gestures and is no action of the editor's.
    auto* automated = processor.session().tree().getParameter ("mix");
    automated->setValueNotifyingHost (0.3f);
    // The value is read back instead of assuming 0.3, so the later checks compare with what the
    // parameter really holds.
    const float automatedValue = automated->getValue();

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (depth->load(), depthBefore);
    // Undo must put back b2_depth alone; restoring a snapshot of the whole sound would also
    // overwrite the automated mix.
    EXPECT_EQ (automated->getValue(), automatedValue);
    ASSERT_TRUE (history.redo());
    EXPECT_NEAR (depth->load(), 0.4f, 1e-6f);
    EXPECT_EQ (automated->getValue(), automatedValue);
}

// A preset load and an import change which preset the sound is: undo and redo take the name and
// index back and forth with the parameters, so the selector and "Restore from the current factory
// preset" point at the sound that plays.
TEST_F (HistoryFixture, UndoAndRedoOfALoadOrImportCarryThePresetIdentity)
{
    const juce::TemporaryFile presetFile ("Night Walk.corvanile");
    {
        CorvanileProcessor exporter;
        exporter.session().loadFactoryPreset (14);
        exporter.session().set ("swing", 0.31f);
        juce::String error;
        ASSERT_TRUE (corvanile::writePresetFile (exporter.session(), presetFile.getFile(), error)) << error;
    }
    // TemporaryFile puts its own prefix before the given suffix, so the expected title is taken
    // from the real file name.
    const auto importedName = presetFile.getFile().getFileNameWithoutExtension();

    struct Step
    {
        const char* name;
        std::function<bool()> act;
        int index;
        juce::String title;
    };

    // The comma operator turns the load into a step that reports true, so both steps fit the same
    // bool function.
    const std::vector<Step> steps{
        { "load", [this] { return processor.session().loadFactoryPreset (5), true; }, 5,
          corvanile::presetName (5) },
        { "import",
          [&]
          {
              juce::String error;
              return corvanile::readPresetFile (processor.session(), presetFile.getFile(), error);
          },
          -1, importedName },
    };

    processor.session().loadFactoryPreset (3);
    processor.session().set ("b1_gain", -3.0f); // an edit before, which the actions must not wipe out
    // Closes the gain edit as an action of its own, so the load that follows cannot absorb it.
    settle();

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // Taken anew for each step: the import starts from the redone load of preset 5, not from
        // preset 3.
        const auto before = state();
        const auto titleBefore = processor.session().presetTitle();
        const int indexBefore = processor.session().presetIdentity().index;
        const bool modifiedBefore = processor.session().presetIdentity().modified;

        history.beginAction (step.name);
        ASSERT_TRUE (step.act());
        history.endAction();
        const auto after = state();
        ASSERT_EQ (processor.session().presetTitle(), step.title);
        ASSERT_EQ (processor.session().presetIdentity().index, step.index);

        ASSERT_TRUE (history.undo());
        EXPECT_TRUE (state() == before);
        EXPECT_EQ (processor.session().presetTitle(), titleBefore);
        EXPECT_EQ (processor.session().presetIdentity().index, indexBefore);
        // The load began from an edited sound and the import from an unedited one, so undo has to
        // bring back both states of the mark.
        EXPECT_EQ (processor.session().presetIdentity().modified, modifiedBefore);

        ASSERT_TRUE (history.redo());
        EXPECT_TRUE (state() == after);
        EXPECT_EQ (processor.session().presetTitle(), step.title);
        EXPECT_EQ (processor.session().presetIdentity().index, step.index);
        EXPECT_FALSE (processor.session().presetIdentity().modified)
            << "the redone load shows the preset as loaded, unedited";
    }

    // Back through both actions to the edit before them, which the import did not wipe out.
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    // The two undos took back the import and the load, which leaves the gain edit on top. The id
    // b1_gain counts bands from 0, the name from 1.
    EXPECT_EQ (history.undoName(), "Band 2 Gain dB");
    EXPECT_EQ (processor.session().presetTitle(), corvanile::presetName (3));
    EXPECT_EQ (processor.session().presetIdentity().index, 3);

    // Undoing a load over an unedited preset shows that preset unedited, without "*".
    processor.session().loadFactoryPreset (7);
    // Closes whatever the direct load left open, so the next action holds the load of preset 9
    // alone.
    settle();
    history.beginAction ("load");
    processor.session().loadFactoryPreset (9);
    history.endAction();
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.session().presetIdentity().index, 7);
    EXPECT_FALSE (processor.session().presetIdentity().modified);
}
