/*
 * Drives the band tools of a real editor and processor and judges them by the parameter values,
 * the gestures sent to the host, the undo history and the menu entries. A typical test writes a
 * pattern with setPattern, takes a snapshot with state, runs one tool and compares, then undoes
 * and expects the exact snapshot back. That order matters: setPattern empties the history, so
 * whatever can be undone afterwards came from the tool. The clipboard is a string held by the
 * fixture, which lets two instances exchange patterns without the system clipboard.
 */
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/ParameterValues.h"
#include "editor/PluginEditor.h"
#include "support/EditorAccess.h"
#include "support/GestureLog.h"

#include <gtest/gtest.h>

#include <set>

using soravik::test::GestureLog;
using soravik::test::named;
using Item = corvanile::BandMenu::Item;

namespace
{
const juce::String noPattern = "The clipboard holds no SORAVIK pattern. Nothing was pasted.";

// One plug-in instance with its editor, wired to a clipboard the test owns (several instances may
// share one, as on a desktop).
struct Instance
{
    // Both callbacks capture this, so an Instance must stay where it was built, and the string
    // behind the reference must outlive it.
    explicit Instance (juce::String& clipboardToUse)
        : clipboard (clipboardToUse)
    {
        editor.bandTools().readClipboardText = [this] { return clipboard; };
        editor.bandTools().writeClipboardText = [this] (const juce::String& text) { clipboard = text; };
    }

    static juce::String id (int band, const juce::String& name)
    {
        return corvanile::bandIdentifier (band, name);
    }
    float read (const juce::String& parameterId) const
    {
        return processor.session().tree().getRawParameterValue (parameterId)->load();
    }
    float velocity (int band, int step) const { return read (id (band, "s" + juce::String (step))); }
    bool isProtected (int band, int step) const
    {
        return read (id (band, "lock" + juce::String (step))) > 0.5f;
    }
    int steps (int band) const { return juce::roundToInt (read (id (band, "steps"))); }

    // A band's pattern, written as a user would but outside the history.
    void setPattern (int band, std::vector<float> velocities, std::vector<int> protect, float beyond = 0.7f)
    {
        processor.session().set (id (band, "steps"), (float) velocities.size());
        // All 32 steps are written, not just the sounding ones, so nothing of an earlier pattern
        // remains. Steps past the length get the value of beyond and no protection, which lets a
        // test see whether a tool reached too far. protect needs at least as many entries as
        // velocities; the test of inside comes first and keeps the index within both.
        for (int j = 0; j < 32; ++j)
        {
            const bool inside = j < (int) velocities.size();
            processor.session().set (id (band, "s" + juce::String (j)),
                                     inside ? velocities[(size_t) j] : beyond);
            processor.session().set (id (band, "lock" + juce::String (j)),
                                     inside && protect[(size_t) j] != 0 ? 1.0f : 0.0f);
        }
        // Pending messages are handled before the history is cleared; anything they recorded later
        // would otherwise be the first thing a test undoes.
        settle();
        processor.session().history().clear();
    }

    // Values are the normalised 0 to 1 ones, in the processor's parameter order. Two snapshots can
    // therefore be compared index by index, but only if both come from the same processor layout.
    std::vector<float> state() const
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // The identifiers whose values differ between two states.
    std::set<juce::String> changedBetween (const std::vector<float>& before,
                                           const std::vector<float>& after) const
    {
        // The comparison is exact on purpose, so that even the smallest drift of a parameter
        // counts as a change.
        std::set<juce::String> ids;
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (before[(size_t) i] != after[(size_t) i])
                ids.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID);
        return ids;
    }

    // Runs the message loop for 5 ms so that queued callbacks take effect before a test reads
    // values. It has to be called on the message thread.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); }

    juce::String& clipboard;
    // The editor refers to the processor, so the processor is declared first: it is built before
    // the editor and destroyed after it.
    CorvanileProcessor processor;
    CorvanileEditor editor{ processor };
};

struct MenuEntry
{
    juce::String text;
    bool enabled;
};

// Keys the entries by item ID. Separators and section headers carry ID 0 and are left out, and
// submenus are not entered. Looking up an absent item with at throws, which fails the test.
std::map<int, MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::map<int, MenuEntry> found;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            found[item.itemID] = { item.text, item.isEnabled };
    }
    return found;
}

// The clipboard is declared before the instance because the instance keeps a reference to it. Each
// test gets a new fixture, so no pattern or history carries over.
struct BandMenuFixture : testing::Test
{
    juce::String clipboard;
    Instance instance{ clipboard };
    CorvanileProcessor& processor = instance.processor;
    CorvanileEditor& editor = instance.editor;
};

// Index of the band whose undo names end in PRESENCE.
constexpr int presence = 2;
} // namespace

// Rotating and reversing carry the protection along with the step: after a left rotation the flag
// of step index 1 sits at index 0. Inverting and clearing leave the flags in place, and inverting
// turns v into 1 - v for open steps only, so the protected 0 stays 0 while the open 0 at index 3
// becomes 1.
TEST_F (BandMenuFixture, EachToolRewritesTheSoundingStepsAsOneNamedActionWithOneGesturePerChange)
{
    struct Case
    {
        Item item;
        const char* action;
        std::vector<float> velocities;
        std::vector<int> protect;
    };
    // From 5 sounding steps 1, 0, .5, 0, .25 with step 2 protected; step 6 on holds 0.7 and is left alone.
    const Case cases[] = {
        { corvanile::BandMenu::rotateLeftItem, "Rotate left", { 0, .5f, 0, .25f, 1 }, { 1, 0, 0, 0, 0 } },
        { corvanile::BandMenu::rotateRightItem, "Rotate right", { .25f, 1, 0, .5f, 0 }, { 0, 0, 1, 0, 0 } },
        { corvanile::BandMenu::reverseItem, "Reverse", { .25f, 0, .5f, 0, 1 }, { 0, 0, 0, 1, 0 } },
        { corvanile::BandMenu::invertItem, "Invert velocities", { 0, 0, .5f, 1, .75f }, { 0, 1, 0, 0, 0 } },
        { corvanile::BandMenu::clearItem, "Clear", { 0, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        instance.setPattern (presence, { 1, 0, .5f, 0, .25f }, { 0, 1, 0, 0, 0 });
        const auto before = instance.state();

        // Created after setPattern so that the writes that prepare the pattern are not in the log.
        GestureLog log (processor);
        ASSERT_TRUE (editor.bandTools().run (presence, c.item));
        const auto after = instance.state();

        for (int j = 0; j < 5; ++j)
        {
            EXPECT_NEAR (instance.velocity (presence, j), c.velocities[(size_t) j], 0.006f) << "step " << j;
            EXPECT_EQ (instance.isProtected (presence, j), c.protect[(size_t) j] != 0) << "step " << j;
        }
        EXPECT_NEAR (instance.velocity (presence, 5), 0.7f, 0.006f);
        EXPECT_EQ (instance.steps (presence), 5);

        EXPECT_TRUE (log.onePairPerTouchedParameter());
        const auto touched = log.touched();
        // A step whose value comes out the same must not be touched at all. Inverting, for
        // example, may report just steps 0, 3 and 4: step 1 is protected and 0.5 at step 2 inverts
        // to itself.
        EXPECT_EQ (std::set<juce::String> (touched.begin(), touched.end()),
                   instance.changedBetween (before, after))
            << "only what changed reaches the host";
        EXPECT_TRUE (processor.session().presetIdentity().modified);

        EXPECT_EQ (processor.session().history().undoName(), juce::String (c.action) + " PRESENCE");
        ASSERT_TRUE (editor.undoEdit());
        EXPECT_EQ (instance.state(), before);
        EXPECT_FALSE (processor.session().history().canUndo()) << "one tool is one action";
    }
}

TEST_F (BandMenuFixture, RandomizeFollowsTheSeedKeepsProtectedStepsAndTheDensity)
{
    instance.setPattern (presence, { 1, 0, .5f, 0, .25f, 0, 0, 0 }, { 0, 1, 0, 0, 0, 0, 0, 1 });
    const auto start = instance.state();
    // Runs the tool under a given seed and returns the eight velocities, leaving the state as it
    // found it so that the calls can be compared with each other.
    const auto randomizeWithSeed = [this, &start] (float seed)
    {
        processor.session().set ("seed", seed);
        Instance::settle();
        EXPECT_TRUE (editor.bandTools().run (presence, corvanile::BandMenu::randomizeItem));
        std::vector<float> velocities;
        for (int j = 0; j < 8; ++j)
            velocities.push_back (instance.velocity (presence, j));
        // Undoes until nothing is left rather than once, because start was taken before the seed
        // was set and the seed must go back as well. setPattern cleared the history, so the loop
        // cannot run past start.
        while (editor.undoEdit())
            ;
        EXPECT_EQ (instance.state(), start);
        return velocities;
    };

    const auto first = randomizeWithSeed (17.0f);
    EXPECT_EQ (first, randomizeWithSeed (17.0f)) << "the same seed gives the same pattern";
    EXPECT_NE (first, randomizeWithSeed (18.0f));

    // The open steps are all but 1 and 7. Before the tool ran, 0, 2 and 4 of them sounded, hence
    // the 3 expected below; which ones sound now is up to the seed.
    int sounding = 0;
    for (int j : { 0, 2, 3, 4, 5, 6 })
        if (first[(size_t) j] > 0.0f)
        {
            ++sounding;
            EXPECT_GE (first[(size_t) j], 3.0f / 9.0f - 0.006f) << "every sounding step is heard";
        }
    EXPECT_EQ (sounding, 3) << "as many sound as before among the unprotected steps";
    EXPECT_EQ (first[1], 0.0f);
    EXPECT_EQ (first[7], 0.0f);
}

TEST_F (BandMenuFixture, ToolsThatRewriteValuesLeaveProtectedStepsAloneAndUndoBringsTheRestBack)
{
    // Protected steps 0, 3 and 5 hold values a rewrite would change: loud, soft and silent.
    const std::vector<float> velocities{ 1, .5f, 0, .25f, .75f, 0, .4f, 0 };
    const std::vector<int> protect{ 1, 0, 0, 1, 0, 1, 0, 0 };
    for (const auto item : { corvanile::BandMenu::invertItem, corvanile::BandMenu::randomizeItem,
                             corvanile::BandMenu::clearItem })
    {
        SCOPED_TRACE (item);
        // Written anew for each tool, since the redo at the end of a round leaves the previous
        // tool's result in place.
        instance.setPattern (presence, velocities, protect);
        const auto before = instance.state();
        ASSERT_TRUE (editor.bandTools().run (presence, item));

        // One changed open step is enough, as not each of them has to move: inverting keeps 0.5 at
        // step 1, and clearing finds steps 2 and 7 already silent.
        bool changedAnOpenStep = false;
        for (int j = 0; j < 8; ++j)
        {
            if (protect[(size_t) j] != 0)
                EXPECT_NEAR (instance.velocity (presence, j), velocities[(size_t) j], 0.006f) << "step " << j;
            else
                changedAnOpenStep |=
                    std::abs (instance.velocity (presence, j) - velocities[(size_t) j]) > 0.01f;
            EXPECT_EQ (instance.isProtected (presence, j), protect[(size_t) j] != 0) << "step " << j;
        }
        EXPECT_TRUE (changedAnOpenStep) << "the tool still rewrites the other steps";

        ASSERT_TRUE (editor.undoEdit());
        EXPECT_EQ (instance.state(), before);
        // Redo must bring back the tool's result with the protected steps still intact, not just
        // replay a rewrite of the whole band.
        ASSERT_TRUE (editor.redoEdit());
        for (int j : { 0, 3, 5 })
            EXPECT_NEAR (instance.velocity (presence, j), velocities[(size_t) j], 0.006f)
                << "redo, step " << j;
    }
}

TEST_F (BandMenuFixture, TheMenuSaysWhatTheToolsDoWithProtectedStepsInBothLanguages)
{
    juce::StringArray headers;
    // The menu is walked directly here because entries drops the headers, whose ID is 0.
    const auto menu = editor.bandTools().menu (0);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isSectionHeader)
            headers.add (it.getItem().text);

    // indexOf gives -1 for a missing header. The two asserts stop the test before it reads a
    // neighbour that does not exist; the Chinese header must directly follow the English one.
    const auto english = headers.indexOf ("PROTECTED STEPS KEEP THEIR VALUES / ROTATE AND REVERSE MOVE THEM");
    ASSERT_GE (english, 0) << headers.joinIntoString (" | ");
    ASSERT_LT (english + 1, headers.size());
    const auto chinese = headers[english + 1];
    EXPECT_TRUE (chinese.contains (juce::String::fromUTF8 ("保護")) &&
                 chinese.contains (juce::String::fromUTF8 ("旋轉")))
        << chinese;

    // Section headers are drawn in the interface face, bold: every character must be a real glyph.
    auto face = corvanile::fonts::interfaceTypeface (true);
    // getAndAdvance steps over whole characters, not bytes, so each multi-byte character is looked
    // up as one code point.
    for (auto p = chinese.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        EXPECT_TRUE (corvanile::fonts::hasGlyph (*face, c)) << "U+" << juce::String::toHexString ((int) c);
    }
}

TEST_F (BandMenuFixture, CopyInOneInstancePastesInAnotherWithTheCopiedLength)
{
    Instance other (clipboard);
    instance.setPattern (0, { 1, .5f, 0, .33f, 0, .8f, .2f }, { 1, 0, 0, 1, 0, 0, 0 });
    other.setPattern (3, std::vector<float> (16, .9f), std::vector<int> (16, 0));

    ASSERT_TRUE (editor.bandTools().run (0, corvanile::BandMenu::copyPatternItem));
    // The text holds each velocity as the nearest ninth: 0.5 * 9 = 4.5 gives 5, 0.33 gives 3, 0.8
    // gives 7 and 0.2 gives 2. The flags follow as one digit per step.
    EXPECT_EQ (clipboard, "SORAVIK PATTERN 9503072 PROTECT 1001000");

    const auto menu = entries (other.editor.bandTools().menu (3));
    EXPECT_EQ (menu.at (corvanile::BandMenu::pastePatternItem).text, "Paste pattern (takes its 7 steps)");
    EXPECT_TRUE (menu.at (corvanile::BandMenu::pastePatternItem).enabled);

    GestureLog log (other.processor);
    ASSERT_TRUE (other.editor.bandTools().run (3, corvanile::BandMenu::pastePatternItem));
    EXPECT_TRUE (log.onePairPerTouchedParameter());
    EXPECT_EQ (other.steps (3), 7);
    // The digits alone could not pass this: 0.5 would come back as 5/9. All 32 steps are compared,
    // so the steps past the copied length must arrive too; steps 7 to 15 held 0.9 in the target
    // and must now hold 0.7.
    for (int j = 0; j < 32; ++j)
    {
        EXPECT_EQ (other.velocity (3, j), instance.velocity (0, j))
            << "step " << j << ", exact within one process";
        EXPECT_EQ (other.isProtected (3, j), instance.isProtected (0, j)) << "step " << j;
    }
    EXPECT_EQ (other.processor.session().history().undoName(), "Paste pattern AIR");

    // Text from elsewhere (another process, a text editor) lands in ninths.
    clipboard = "  SORAVIK PATTERN 90509 PROTECT 01001\n";
    // Blanks and a line break around the pattern are accepted. The target has 7 steps from the
    // paste before, so the entry announces that its length will change to 5.
    EXPECT_EQ (entries (other.editor.bandTools().menu (3)).at (corvanile::BandMenu::pastePatternItem).text,
               "Paste pattern (takes its 5 steps)");
    ASSERT_TRUE (other.editor.bandTools().run (3, corvanile::BandMenu::pastePatternItem));
    EXPECT_EQ (other.steps (3), 5);
    // Digits 9, 0, 5, 0, 9 divided by nine, plus the first step past the pasted length, which held
    // 0.8 until now and must become silent.
    const float expected[] = { 1.0f, 0.0f, 5.0f / 9.0f, 0.0f, 1.0f, 0.0f };
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR (other.velocity (3, j), expected[j], 0.006f) << "step " << j;
    EXPECT_TRUE (other.isProtected (3, 1));
    EXPECT_TRUE (other.isProtected (3, 4));
    EXPECT_FALSE (other.isProtected (3, 0));
    // Clipboard and band now have the same length, so the entry names the steps without saying
    // that it takes them.
    EXPECT_EQ (entries (other.editor.bandTools().menu (3)).at (corvanile::BandMenu::pastePatternItem).text,
               "Paste pattern (5 steps)");
}

TEST_F (BandMenuFixture, RefusedClipboardTextChangesNothing)
{
    instance.setPattern (1, { 1, 0, 1 }, { 0, 0, 0 });
    const auto before = instance.state();

    // Among the refused forms are a letter between the digits, two flags for three steps, a
    // missing PROTECT part, and 33 steps where a band has 32.
    for (const auto& text : juce::StringArray{ "", "hello", "SORAVIK PATTERN 9x9 PROTECT 000",
                                               "SORAVIK PATTERN 909 PROTECT 00", "SORAVIK PATTERN 909",
                                               "SORAVIK PATTERN " + juce::String::repeatedString ("9", 33) +
                                                   " PROTECT " + juce::String::repeatedString ("0", 33) })
    {
        SCOPED_TRACE (text);
        clipboard = text;
        EXPECT_FALSE (
            entries (editor.bandTools().menu (1)).at (corvanile::BandMenu::pastePatternItem).enabled);
        EXPECT_EQ (entries (editor.bandTools().menu (1)).at (corvanile::BandMenu::pastePatternItem).text,
                   "Paste pattern");

        GestureLog log (processor);
        EXPECT_FALSE (editor.bandTools().run (1, corvanile::BandMenu::pastePatternItem));
        EXPECT_EQ (editor.bandTools().message, noPattern);
        EXPECT_EQ (log.total(), 0);
        // Gives a delayed change time to arrive; without it, the comparison could pass too early.
        Instance::settle();
        EXPECT_EQ (instance.state(), before);
        EXPECT_FALSE (processor.session().history().canUndo());
    }
}

TEST_F (BandMenuFixture, RestoreTakesTheCurrentFactoryPatternBackAndIsOffWithoutOne)
{
    {
        // Index -1 stands for no factory preset. Title and modified flag are kept, so the index
        // alone switches the entry off.
        const auto identity = processor.session().presetIdentity();
        processor.session().setPresetIdentity (-1, identity.title, identity.modified);
    }
    const auto offered = entries (editor.bandTools().menu (0));
    EXPECT_FALSE (offered.at (corvanile::BandMenu::restoreItem).enabled);
    EXPECT_EQ (offered.at (corvanile::BandMenu::restoreItem).text, "Restore from the current factory preset");
    const auto before = instance.state();
    // Running the disabled item directly must also be refused, since run can be reached without
    // the menu.
    EXPECT_FALSE (editor.bandTools().run (0, corvanile::BandMenu::restoreItem));
    EXPECT_EQ (instance.state(), before);

    // Presets with evolution protect some steps (6: the whole BASS line), one without keeps the defaults.
    for (int index : { 3, 6, 17 })
    {
        SCOPED_TRACE (index);
        editor.loadPresetAsAction (index);
        const auto loaded = instance.state();
        EXPECT_TRUE (entries (editor.bandTools().menu (0)).at (corvanile::BandMenu::restoreItem).enabled);
        EXPECT_TRUE (entries (editor.bandTools().menu (0))
                         .at (corvanile::BandMenu::restoreItem)
                         .text.endsWith ("(" + corvanile::presetName (index) + ")"));

        for (int band = 0; band < 4; ++band)
        {
            // Replaces length, velocities and flags of the band, so the restore has to bring back
            // every part of a pattern. It also empties the history, which makes the undo name
            // below that of the restore.
            instance.setPattern (band, { .2f, .4f, 0 }, { 0, 1, 1 });
            ASSERT_TRUE (editor.bandTools().run (band, corvanile::BandMenu::restoreItem));
            EXPECT_EQ (processor.session().history().undoName(),
                       juce::String ("Restore ") + corvanile::names[(size_t) band]);
        }
        const auto restored = instance.state();
        const auto differing = instance.changedBetween (loaded, restored);
        // The message part is evaluated only on failure, when the set has at least one element, so
        // begin is not dereferenced on an empty set.
        EXPECT_TRUE (differing.empty()) << differing.begin()->toStdString();
    }
}

TEST_F (BandMenuFixture, TheMenuOffersEveryToolAndTheSelectButtonSaysSo)
{
    instance.setPattern (presence, std::vector<float> (12, 1.0f), std::vector<int> (12, 0));
    const auto menu = entries (editor.bandTools().menu (presence));
    const std::map<int, juce::String> expected{
        { corvanile::BandMenu::copyPatternItem, "Copy pattern" },
        { corvanile::BandMenu::pastePatternItem, "Paste pattern" },
        { corvanile::BandMenu::rotateLeftItem, "Rotate left" },
        { corvanile::BandMenu::rotateRightItem, "Rotate right" },
        { corvanile::BandMenu::reverseItem, "Reverse" },
        { corvanile::BandMenu::invertItem, "Invert velocities" },
        { corvanile::BandMenu::randomizeItem, "Randomize unprotected steps" },
        { corvanile::BandMenu::clearItem, "Clear" },
    };
    // Nothing was copied in this test, so paste is the one listed entry that must be off. Restore
    // is not in the table because its state and text depend on the preset.
    for (const auto& [item, text] : expected)
    {
        ASSERT_EQ (menu.count (item), 1u) << text;
        EXPECT_EQ (menu.at (item).text, text);
        EXPECT_EQ (menu.at (item).enabled, item != corvanile::BandMenu::pastePatternItem) << text;
    }
    // ID 0 belongs to no tool, and bands run from 0 to 3, so band 4 is just past the end. Both
    // must be turned down.
    EXPECT_FALSE (editor.bandTools().run (presence, 0));
    EXPECT_FALSE (editor.bandTools().run (4, corvanile::BandMenu::clearItem));

    const auto tip = named<juce::TextButton> (editor, "select_2").getTooltip();
    EXPECT_TRUE (tip.contains ("Right-click")) << tip;
    // The Chinese wording is looked for only after the first line break, so it has to stand on a
    // line below the first.
    EXPECT_TRUE (tip.fromFirstOccurrenceOf ("\n", false, false).contains (juce::String::fromUTF8 ("右鍵")));
}

TEST_F (BandMenuFixture, ARightClickOnASelectButtonChoosesItsBandAndOpensItsMenu)
{
    // On a display the menu opens in a window of its own, which ends a test process under a bare X
    // server (no window manager); the picture of the menu shows that path.
    if (!juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs the headless run";

    auto& select = named<juce::TextButton> (editor, "select_3");
    soravik::test::pressAt (select, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (editor.selectedBand(), 3);
    EXPECT_FALSE (editor.showBandMenu (3)) << "without a display no menu can be placed, and none is tried";
    // dismissAllActiveMenus returns true if a menu was open, which makes it a test for none having
    // appeared.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    soravik::test::pressAt (named<juce::TextButton> (editor, "select_1"), { 10.0f, 10.0f });
    EXPECT_EQ (editor.selectedBand(), 1);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a left click only selects";
}
