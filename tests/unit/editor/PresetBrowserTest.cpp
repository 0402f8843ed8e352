/*
 * Drives the preset browser, the selector and the arrow buttons of a live editor, then compares
 * the processor's session with what the widgets show. Factory sounds have index 0 to 23, and their
 * selector ids are one higher. The custom sound is index -1 in the session, button 24 in the
 * browser and id 1001 in the selector. Browsing categories must leave the sound alone, while
 * clicking a factory sound loads it. After a direct edit of the session, refreshPresets() has to
 * run before the widgets are read.
 */
#include "support/PresetEditorFixture.h"

#include "editor/ConversationPanel.h"
#include "editor/Palette.h"
#include "editor/ParameterValues.h"

#include <tuple>

namespace
{
using namespace soravik::test;

// Expected in the "User" category whether or not a custom sound is current.
constexpr const char* userHint = "Manage imports or exports .corvanile presets. The current custom/imported "
                                 "sound appears here; this is not a saved user library.";
// Expected in a factory category that does not hold the current sound; the one that does shows
// that sound's own description instead.
constexpr const char* factoryHint = "Choose a sound on the right to load it. Category selection leaves your "
                                    "current sound unchanged. Export edited settings with Manage before "
                                    "loading another sound.";

using PresetBrowserTest = PresetEditorFixture;

// Offers `key` to `focused` and then to each parent until one takes it, as the window does with the
// component that has keyboard focus. Returns the component that took it.
juce::Component* deliverKey (juce::Component& focused, const juce::KeyPress& key)
{
    // The walk starts at the focused component itself, so a child that swallowed the key would be
    // returned in place of the browser the tests expect.
    for (auto* c = &focused; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            return c;
    return nullptr;
}

// The browser shows just the first line of a description, while tooltips carry the whole text. A
// description without a line break would come back whole.
juce::String englishLine (int preset)
{
    return corvanile::presetDescription (preset).upToFirstOccurrenceOf ("\n", false, false);
}

TEST_F (PresetBrowserTest, EveryCategoryShowsItsSoundsInRowsAndNeverChangesTheSound)
{
    startFrom (9);
    // Setting a value marks preset 9 as modified, which puts the " *" behind its name. Browsing
    // must neither clear that mark nor undo the edit.
    processor.session().set ("swing", 0.2f);
    editor->refreshPresets();
    const auto before = soundOf (processor);
    auto& b = browser();
    b.open();

    const juce::StringArray expectedCategories{ "SIXTEENTH PULSES",
                                                "MOTION SIXTEENTHS",
                                                "CALL & RESPONSE",
                                                "PULSE & GROOVE",
                                                "BROKEN RHYTHMS",
                                                "EVOLVING TEXTURES",
                                                "User" };

    struct Case
    {
        int category;
        std::vector<int> sounds; // visible sound buttons in row order
        juce::String description;
    };
    const std::vector<Case> cases{
        { 0, { 0, 1, 2, 3 }, factoryHint },
        { 1, { 4, 5, 6, 7 }, factoryHint },
        { 2, { 8, 9, 10, 11 }, englishLine (9) },
        { 3, { 12, 13, 14, 15 }, factoryHint },
        { 4, { 16, 17, 18, 19 }, factoryHint },
        { 5, { 20, 21, 22, 23 }, factoryHint },
        { 6, {}, userHint },
        { 99, {}, userHint },                // clamped to "User"
        { -3, { 0, 1, 2, 3 }, factoryHint }, // clamped to the first
    };

    // The cases share one browser without a reset, so each starts from the category that the case
    // before it left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("category " + juce::String (c.category).toStdString());
        b.chooseCategory (c.category);
        // The same clamp that the browser is expected to apply: 99 becomes 6 and -3 becomes 0.
        const int shown = juce::jlimit (0, 6, c.category);
        EXPECT_EQ (b.currentCategory(), shown);

        for (int k = 0; k < 7; ++k)
        {
            auto& categoryButton = button ("preset_category_" + juce::String (k));
            EXPECT_EQ (categoryButton.getButtonText(), expectedCategories[k]);
            EXPECT_EQ (categoryButton.getToggleState(), k == shown);
            EXPECT_TRUE (categoryButton.isVisible());
            // Buttons are 29 high at a pitch of 33, which leaves gaps of 4. The last one, k = 6,
            // starts at 46 + 33 * 6 = 244 and ends at 273.
            EXPECT_EQ (categoryButton.getBounds(), juce::Rectangle<int> (16, 46 + 33 * k, 194, 29));
        }

        std::vector<int> visible;
        // All 25 sound buttons are checked, the custom one at 24 included, so a button left over
        // from another category shows up as an extra number. With a factory sound loaded, "User"
        // lists nothing.
        for (int j = 0; j <= 24; ++j)
            if (button ("preset_sound_" + juce::String (j)).isVisible())
                visible.push_back (j);
        EXPECT_EQ (visible, c.sounds);

        for (size_t row = 0; row < c.sounds.size(); ++row)
        {
            auto& sound = button ("preset_sound_" + juce::String (c.sounds[row]));
            // Rows count from the top of the category and not from the preset number: sound 8
            // takes row 0 at y = 46, and sound 11 takes row 3 at y = 160.
            EXPECT_EQ (sound.getBounds(), juce::Rectangle<int> (236, 46 + 38 * (int) row, 396, 32));
            // Only category 2 holds sound 9, so in the other categories every visible button must
            // be off.
            EXPECT_EQ (sound.getToggleState(), c.sounds[row] == 9);
            EXPECT_EQ (sound.getButtonText(),
                       corvanile::presetName (c.sounds[row]) + (c.sounds[row] == 9 ? " *" : ""));
            EXPECT_EQ (sound.getTooltip(), corvanile::presetDescription (c.sounds[row]));
        }

        EXPECT_EQ (soravik::test::named<juce::TextEditor> (*editor, "preset_browser_description").getText(),
                   c.description);
        EXPECT_TRUE (soundOf (processor) == before);
        EXPECT_EQ (processor.session().presetIdentity().index, 9);
        EXPECT_TRUE (processor.session().presetIdentity().modified);
    }
}

TEST_F (PresetBrowserTest, FixedPartsSitAtTheirPlacesAndTheDescriptionOnlyReads)
{
    auto& b = browser();
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (470, 66, 650, 402));
    EXPECT_FALSE (b.isVisible());
    EXPECT_TRUE (b.getWantsKeyboardFocus());
    EXPECT_EQ (button ("preset_browser_close").getButtonText(), "CLOSE");
    // Positions are relative to the browser. The close button ends at 566 + 66 = 632, the same
    // right edge as the description below at 236 + 396.
    EXPECT_EQ (button ("preset_browser_close").getBounds(), juce::Rectangle<int> (566, 12, 66, 24));

    auto& description = soravik::test::named<juce::TextEditor> (*editor, "preset_browser_description");
    EXPECT_EQ (description.getBounds(), juce::Rectangle<int> (236, 258, 396, 126));
    EXPECT_TRUE (description.isReadOnly());
    EXPECT_TRUE (description.isMultiLine());
    EXPECT_FALSE (description.isCaretVisible());
    // The Chinese text needs fromUTF8, because a juce::String made from a plain char pointer
    // expects ASCII.
    EXPECT_EQ (button ("preset_previous").getTooltip(),
               juce::String::fromUTF8 (
                   "Previous factory preset. Export from Manage first if you want to keep "
                   "edits.\n上一個內建預設。切換會替換目前的聲音；要保留修改，先從「管理」匯出。"));
    EXPECT_EQ (button ("preset_next").getTooltip(),
               juce::String::fromUTF8 ("Next factory preset. An asterisk marks edited settings.\n"
                                       "下一個內建預設。星號 * 表示目前已有修改。"));
    EXPECT_EQ (button ("preset_category_2").getTooltip(),
               juce::String::fromUTF8 ("Browse this category without changing the sound.\n"
                                       "瀏覽這個分類，不會改變目前聲音。"));
}

TEST_F (PresetBrowserTest, OpeningShowsTheCurrentSoundsCategoryAndHidesTheConversationPanel)
{
    struct Case
    {
        int start;
        int category;
        std::vector<int> sounds;
    };
    // Each factory category holds four sounds in order, so preset 14 belongs to 14 / 4 = 3, which
    // lists 12 to 15. The custom sound has no factory category and opens "User".
    for (const auto& c : std::vector<Case>{ { 14, 3, { 12, 13, 14, 15 } }, { -1, 6, { 24 } } })
    {
        SCOPED_TRACE (c.start);
        startFrom (c.start);
        juce::Component& panel = *CorvanileEditorTestAccess::conversationPanel (*editor);
        // Shown by hand, so that opening the browser has something to hide.
        panel.setVisible (true);

        browser().open();
        EXPECT_TRUE (browser().isVisible());
        EXPECT_FALSE (panel.isVisible());
        EXPECT_EQ (browser().currentCategory(), c.category);
        for (int j : c.sounds)
        {
            auto& sound = button ("preset_sound_" + juce::String (j));
            EXPECT_TRUE (sound.isVisible()) << j;
            // A start of -1 maps to button 24; a factory start maps to the button with its own
            // number.
            EXPECT_EQ (sound.getToggleState(), j == (c.start < 0 ? 24 : c.start)) << j;
        }
        browser().setVisible (false);
    }

    // The custom sound's button carries its title and loads nothing when clicked.
    auto& custom = button ("preset_sound_24");
    // The last case left the custom sound current, so button 24 is the one in use here.
    browser().open();
    EXPECT_EQ (custom.getButtonText(), "My Groove");
    EXPECT_EQ (soravik::test::named<juce::TextEditor> (*editor, "preset_browser_description").getText(),
               userHint);
    clickOn (custom);
    EXPECT_EQ (processor.session().presetIdentity().index, -1);
    EXPECT_EQ (processor.session().presetTitle(), "My Groove");
}

TEST_F (PresetBrowserTest, ClickingASoundLoadsItAndTheBrowserStaysOpenOnTheNewState)
{
    startFrom (2);
    // The edit must be gone after the click: loading replaces all settings and does not lay the
    // preset over the changed ones.
    processor.session().set ("b1_gain", -4.0f);
    browser().open();
    // Preset 2 belongs to category 0, so the browser is moved to where sound 18 lives. It must
    // stay there after the load.
    browser().chooseCategory (4);

    clickOn (button ("preset_sound_18"));

    EXPECT_EQ (processor.session().presetIdentity().index, 18);
    EXPECT_FALSE (processor.session().presetIdentity().modified);
    // A fresh processor with the same preset is the yardstick. A gain of -4 left over from the
    // edit would make the two sounds differ.
    CorvanileProcessor reference;
    reference.session().loadFactoryPreset (18);
    EXPECT_TRUE (soundOf (processor) == soundOf (reference));

    EXPECT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().currentCategory(), 4);
    EXPECT_TRUE (button ("preset_sound_18").getToggleState());
    EXPECT_FALSE (button ("preset_sound_17").getToggleState());
    // Category 4 now holds the current sound, so the general hint gives way to that sound's line.
    EXPECT_EQ (soravik::test::named<juce::TextEditor> (*editor, "preset_browser_description").getText(),
               englishLine (18));
    // Selector ids are the index plus one, here 18 + 1, because a ComboBox keeps id 0 for "nothing
    // selected".
    EXPECT_EQ (selector().getSelectedId(), 19);
    EXPECT_EQ (selector().getText(), corvanile::presetName (18));
}

TEST_F (PresetBrowserTest, EveryWayOfClosingHidesItAndAPressInsideKeepsIt)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing and get the running fixture as their argument, which lets
        // the table be built apart from any one pass.
        std::function<void (PresetBrowserTest&)> act;
        bool staysOpen;
    };
    const std::vector<Case> cases{
        { "CLOSE", [] (PresetBrowserTest& t) { clickOn (t.button ("preset_browser_close")); }, false },
        { "Escape",
          [] (PresetBrowserTest& t)
          { EXPECT_TRUE (t.browser().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); },
          false },
        { "Escape in the description",
          [] (PresetBrowserTest& t)
          {
              auto& text = soravik::test::named<juce::TextEditor> (*t.editor, "preset_browser_description");
              // The text editor has to let Escape pass. If it took the key itself, deliverKey
              // would return the editor and not the browser.
              EXPECT_EQ (deliverKey (text, juce::KeyPress (juce::KeyPress::escapeKey)), &t.browser());
          },
          false },
        { "press outside",
          [] (PresetBrowserTest& t) {
              soravik::test::pressAt (t.button ("about_button"), { 3, 3 });
          },
          false },
        { "press on the plate",
          [] (PresetBrowserTest& t) {
              // This point is bare plate: it lies below the last category button, which ends at y
              // = 273, and left of the description, which starts at x = 236.
              soravik::test::pressAt (t.browser(), { 100, 380 });
          },
          true },
        { "press on a category", [] (PresetBrowserTest& t) { clickOn (t.button ("preset_category_5")); },
          true },
        { "Escape on a focused sound button",
          [] (PresetBrowserTest& t)
          {
              EXPECT_EQ (deliverKey (t.button ("preset_sound_0"), juce::KeyPress (juce::KeyPress::escapeKey)),
                         &t.browser());
          },
          false },
        { "other keys",
          [] (PresetBrowserTest& t) { EXPECT_FALSE (t.browser().keyPressed (juce::KeyPress ('a'))); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        browser().open();
        c.act (*this);
        EXPECT_EQ (browser().isVisible(), c.staysOpen);
        // Closes the browser after the cases that leave it open, so every case begins with it
        // closed.
        browser().setVisible (false);
    }
}

TEST_F (PresetBrowserTest, TheSelectorTogglesTheBrowserWithRealClicks)
{
    // The about panel is up first, so the click also has to show that opening the browser takes it
    // down.
    CorvanileEditorTestAccess::showAbout (*editor);
    clickOn (selector());
    settle();
    EXPECT_TRUE (browser().isVisible());
    EXPECT_FALSE (CorvanileEditorTestAccess::aboutVisible (*editor));
    EXPECT_FALSE (CorvanileEditorTestAccess::aboutPanel (*editor).isVisible());

    // A second click on the selector closes it; the editor's own press handling leaves it alone.
    clickOn (selector());
    settle();
    // The selector lies outside the browser, where a press normally closes it. If that happened
    // here as well, the toggle would find the browser already closed and open it again.
    EXPECT_FALSE (browser().isVisible());
    // The browser stands in for the ComboBox's own list, which must not be open beside it.
    EXPECT_FALSE (selector().isPopupActive());

    // And the next click opens it again.
    clickOn (selector());
    settle();
    EXPECT_TRUE (browser().isVisible());
}

TEST_F (PresetBrowserTest, EditedMarkAndTooltipFollowTheSound)
{
    const auto name = corvanile::presetName (6);
    startFrom (6);
    EXPECT_EQ (selector().getText(), name);
    EXPECT_FALSE (selector().getTooltip().contains (juce::String::fromUTF8 ("（已修改，*）")));
    // A factory sound's tooltip begins with its description and a blank line. The custom sound's
    // tooltip starts directly at "Current preset."
    EXPECT_TRUE (selector().getTooltip().startsWith (corvanile::presetDescription (6) + "\n\n"));

    processor.session().set ("b3_depth", 0.5f);
    editor->refreshPresets();
    EXPECT_EQ (selector().getText(), name + " *");
    EXPECT_EQ (selector().getTooltip(),
               corvanile::presetDescription (6) +
                   "\n\nCurrent preset. An asterisk means edited. Use the arrows to browse or Manage to "
                   "import/export.\n" +
                   juce::String::fromUTF8 ("目前音色：") + name +
                   juce::String::fromUTF8 ("（已修改，*）。左右箭頭切換內建音色；管理可匯入／匯出。"));
    browser().open();
    EXPECT_EQ (button ("preset_sound_6").getButtonText(), name + " *");

    // An open browser follows the edit mark on the next refresh.
    processor.session().loadFactoryPreset (6);
    // The load went straight to the session, so the selector and the open browser learn of it
    // through this call.
    editor->refreshPresets();
    EXPECT_EQ (selector().getText(), name);
    EXPECT_EQ (button ("preset_sound_6").getButtonText(), name);
    EXPECT_FALSE (selector().getTooltip().contains (juce::String::fromUTF8 ("（已修改，*）")));
}

TEST_F (PresetBrowserTest, CustomSoundTakesTheUserItemAndFactoryItemsLoadFromTheSelector)
{
    startFrom (-1);
    // Sets the mark without touching a value, which is enough for the star behind the title.
    processor.session().markModified();
    editor->refreshPresets();
    EXPECT_EQ (selector().getSelectedId(), 1001);
    EXPECT_EQ (selector().getText(), "My Groove *");
    EXPECT_TRUE (selector().isItemEnabled (1001));
    EXPECT_TRUE (selector().getTooltip().startsWith ("Current preset."));

    // A selection made by the user (keyboard) loads a factory item; the user item loads nothing.
    selector().setSelectedId (8, juce::sendNotificationSync);
    // Id 8 stands for index 7. The synchronous notification has run the selector's handler before
    // setSelectedId returned, so the result can be read at once.
    EXPECT_EQ (processor.session().presetIdentity().index, 7);
    EXPECT_FALSE (selector().isItemEnabled (1001));
    const auto loaded = soundOf (processor);
    // Setting the id from code gets past the disabled state of the item, so the handler itself has
    // to ignore 1001.
    selector().setSelectedId (1001, juce::sendNotificationSync);
    EXPECT_EQ (processor.session().presetIdentity().index, 7);
    EXPECT_TRUE (soundOf (processor) == loaded);
}

TEST_F (PresetBrowserTest, ArrowsWrapAtBothEnds)
{
    struct Case
    {
        int start;
        const char* arrow;
        int expected;
    };
    // From the custom sound, next goes to 0 and previous to 23. Plain wrapping would be wrong for
    // the latter: (-1 - 1 + 24) % 24 gives 22.
    for (const auto& c : std::vector<Case>{ { -1, "preset_next", 0 },
                                            { -1, "preset_previous", 23 },
                                            { 23, "preset_next", 0 },
                                            { 0, "preset_previous", 23 },
                                            { 10, "preset_next", 11 },
                                            { 10, "preset_previous", 9 } })
    {
        SCOPED_TRACE (juce::String (c.start) + " " + c.arrow);
        startFrom (c.start);
        // Leaves an edit behind, so the check below proves that stepping to a preset loads it
        // unmodified.
        processor.session().set ("mix", 0.4f);
        clickOn (button (c.arrow));
        EXPECT_EQ (processor.session().presetIdentity().index, c.expected);
        EXPECT_FALSE (processor.session().presetIdentity().modified);
        EXPECT_EQ (selector().getSelectedId(), c.expected + 1);
    }

    // The same wrapping, asked of the editor directly, with -1 for previous and 1 for next.
    for (const auto& [start, direction, expected] :
         std::vector<std::tuple<int, int, int>>{ { -1, -1, 23 }, { -1, 1, 0 }, { 0, -1, 23 }, { 23, 1, 0 } })
    {
        startFrom (start);
        editor->navigatePreset (direction);
        EXPECT_EQ (processor.session().presetIdentity().index, expected) << start << " " << direction;
    }
}

TEST_F (PresetBrowserTest, PaintsItsPlateAtEveryScale)
{
    browser().open();
    browser().chooseCategory (1);
    for (float scale : { 1.0f, 2.0f })
    {
        // The snapshot is painted into an image, so its pixel coordinates are the browser's own
        // multiplied by the scale.
        const auto image = browser().createComponentSnapshot (browser().getLocalBounds(), true, scale);
        // The divider at x = 220 runs in the edge colour from y = 44 to the bottom margin.
        const auto divider = image.getPixelAt ((int) (220.5f * scale), (int) (200.0f * scale));
        // The sample falls on x = 220 at scale 1 and x = 441 at scale 2, both within a line one
        // unit wide at 220. The tolerance leaves room for blending.
        EXPECT_LT (std::abs ((int) divider.getRed() - (int) corvanile::palette::edge.getRed()), 24) << scale;
        // The category title is drawn in light text right of the divider.
        int bright = 0;
        for (int x = (int) (236 * scale); x < (int) (330 * scale); ++x)
            for (int y = (int) (14 * scale); y < (int) (34 * scale); ++y)
                bright += image.getPixelAt (x, y).getBrightness() > 0.75f ? 1 : 0;
        // The searched area is 94 by 20 units, 1880 pixels at scale 1. More than 20 bright ones
        // show that text was drawn without depending on the exact glyph shapes.
        EXPECT_GT (bright, 20) << scale;
    }
}
} // namespace
