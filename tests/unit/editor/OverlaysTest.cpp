/*
 * Checks that at most one overlay is up at a time, first on an OverlayManager with plain
 * components and then through a whole editor. The fixture registers three panels, one with a shade
 * and one with show and hide hooks, and the tests follow visibility, child order and hook counts.
 * The editor test opens panels by menu id or button and sends Escape to the editor itself.
 */
#include "editor/Overlays.h"
#include "editor/PluginEditor.h"
#include "editor/PresetMenu.h"
#include "support/EditorAccess.h"

#include <gtest/gtest.h>

using corvanile::Overlay;
using corvanile::OverlayManager;
using soravik::test::named;

namespace
{
struct OverlayManagerTest : testing::Test
{
    // Members are destroyed in reverse order, so the manager goes before the panels it was given.
    juce::Component canvas, guide, about, dimmer, browser;
    OverlayManager overlays;
    int browserShown = 0, browserHidden = 0;

    void SetUp() override
    {
        // The browser is added last and starts frontmost, so `about` becomes the last child only
        // if show() brings it forward.
        for (auto* panel : { &guide, &dimmer, &about, &browser })
            canvas.addChildComponent (*panel);
        overlays.add (Overlay::guide, guide);
        overlays.add (Overlay::about, about, &dimmer);
        overlays.add (
            Overlay::browser, browser, nullptr, [this] { ++browserShown; }, [this] { ++browserHidden; });
    }
};
} // namespace

TEST_F (OverlayManagerTest, ShowsOneOverlayAtATimeInFrontWithItsShade)
{
    overlays.show (Overlay::about);
    EXPECT_TRUE (about.isVisible());
    EXPECT_TRUE (dimmer.isVisible());
    EXPECT_EQ (canvas.getChildren().getLast(), &about);
    // With four children this is index 2, directly behind the front one at index 3.
    EXPECT_EQ (canvas.getChildren()[canvas.getNumChildComponents() - 2], &dimmer);
    EXPECT_EQ (overlays.shown(), Overlay::about);

    overlays.show (Overlay::browser);
    EXPECT_FALSE (about.isVisible());
    EXPECT_FALSE (dimmer.isVisible()) << "the shade goes with its panel";
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browserShown, 1);

    overlays.show (Overlay::guide);
    EXPECT_FALSE (browser.isVisible());
    // Being replaced by another overlay runs the hide hook too, without a call to hide().
    EXPECT_EQ (browserHidden, 1);
    EXPECT_EQ (overlays.shown(), Overlay::guide);

    // Hiding what is not shown runs no hook; an overlay without a panel shows nothing.
    overlays.hide (Overlay::browser);
    EXPECT_EQ (browserHidden, 1);
    overlays.show (Overlay::stage);
    // Nothing was added for `stage`, yet asking for it still ends the guide's turn as the shown
    // overlay.
    EXPECT_FALSE (overlays.shown().has_value());
}

TEST_F (OverlayManagerTest, CloseShownHidesTheShownOverlayAndReportsWhetherThereWasOne)
{
    EXPECT_FALSE (overlays.closeShown());
    overlays.show (Overlay::about);
    EXPECT_TRUE (overlays.closeShown());
    EXPECT_FALSE (about.isVisible());
    EXPECT_FALSE (dimmer.isVisible());
    EXPECT_FALSE (overlays.closeShown());
}

// Escape reaches the editor from any focused child that does not take it: it closes the shown
// overlay however it was opened, here the guide from the Manage menu, before any click on it.
TEST (EditorOverlays, EscapeOnTheEditorClosesTheOverlayOpenedFromTheManageMenu)
{
    CorvanileProcessor processor;
    CorvanileEditor editor (processor);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    auto& guide = named<juce::Component> (editor, "composer_help");

    editor.presetMenuChosen (corvanile::presetMenuId::openGuide);
    ASSERT_TRUE (guide.isVisible());
    EXPECT_TRUE (editor.keyPressed (escape));
    EXPECT_FALSE (guide.isVisible());

    for (const auto* opener : { "about_button", "conversation_open" })
    {
        SCOPED_TRACE (opener);
        // Calling onClick directly runs the handler before it returns, so Escape can follow at
        // once.
        named<juce::Button> (editor, opener).onClick();
        ASSERT_TRUE (editor.keyPressed (escape));
        for (const auto* panel : { "about_panel", "about_dimmer", "conversation_panel" })
            EXPECT_FALSE (named<juce::Component> (editor, panel).isVisible()) << panel;
    }
    EXPECT_FALSE (editor.keyPressed (escape)) << "with nothing shown Escape goes on to the host";
}
