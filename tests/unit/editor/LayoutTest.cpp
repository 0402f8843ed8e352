/*
 * Checks the live editor against a table of rectangles computed for a given view state. Each test
 * brings the editor into a state through its controls, describes the same state in a View and
 * compares the two. The main check works in both directions: a box needs a component in the right
 * place, and a visible child needs a box. The last test carries the same rectangles through
 * several zoom factors into window coordinates.
 */
#include "editor/Control.h"
#include "editor/PluginEditor.h"
#include "snapshot/DesignLayout.h"
#include "support/EditorAccess.h"
#include "support/StatusPublisher.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <typeinfo>

using corvanile::design::Overlay;
using corvanile::design::View;
using soravik::test::findByName;
using soravik::test::named;
using Access = CorvanileEditorTestAccess;

namespace
{
// GoogleTest builds a new fixture for each test, so a test starts with a fresh editor. The cases
// inside one test share that editor and inherit the state the previous case left.
struct LayoutFixture : testing::Test
{
    // Declared before the editor that is built from it. Members are destroyed in reverse order, so
    // the editor goes before its processor.
    CorvanileProcessor processor;
    std::unique_ptr<CorvanileEditor> editor = std::make_unique<CorvanileEditor> (processor);
    std::array<bool, 4>
        relationOpen{}; // as the advanced buttons were last clicked; a new editor has them closed

    juce::Component& canvas() { return Access::canvas (*editor); }

    // The component a design box belongs to; a "control:ID" box is the Control around the slider ID.
    juce::Component* resolve (const juce::String& key)
    {
        // A hit here takes precedence over both the "control:" form and the search by name.
        if (auto* unnamed = Access::unnamedChild (*editor, key))
            return unnamed;
        if (key.startsWith ("control:"))
        {
            // The text after the first colon is the slider's name, so "control:abc_1" looks for
            // "abc_1". The result is null if that component is missing, is no slider or has no
            // Control as its parent; expectLayout reports it as a missing component.
            auto* slider = dynamic_cast<juce::Slider*> (
                findByName (canvas(), key.fromFirstOccurrenceOf (":", false, false)));
            return slider != nullptr ? dynamic_cast<corvanile::Control*> (slider->getParentComponent())
                                     : nullptr;
        }
        return findByName (*editor, key);
    }

    // Visible itself and through every parent up to the canvas (nothing is on a desktop here).
    bool onCanvas (juce::Component& component)
    {
        // isVisible() reads only a component's own flag, so the parents are walked one by one. For
        // the canvas itself the loop ends at once and the final return decides.
        for (auto* c = &component; c != nullptr && c != &canvas(); c = c->getParentComponent())
            if (!c->isVisible())
                return false;
        return canvas().isVisible();
    }

    // Every box's component sits at its rectangle in canvas units and is on screen exactly when the view
    // says so; every visible child of the canvas, and of an open overlay and its inline editor, has a box.
    void expectLayout (const View& view)
    {
        // Collects the component of each resolved box, hidden ones too, for the reverse check
        // below.
        std::set<juce::Component*> placed;
        for (const auto& box : corvanile::design::layout (view))
        {
            auto* component = resolve (box.key);
            if (component == nullptr)
            {
                ADD_FAILURE() << "no component for " << box.key;
                // Goes on with the next box, so one missing component does not hide the other
                // mismatches.
                continue;
            }
            placed.insert (component);
            // getBounds() is relative to the parent, so a nested component is converted to canvas
            // units. The canvas is the frame of reference itself and is compared by its own
            // bounds.
            const auto area = component == &canvas() ? component->getBounds()
                                                     : canvas().getLocalArea (component->getParentComponent(),
                                                                              component->getBounds());
            EXPECT_EQ (area, box.area) << box.key;
            EXPECT_EQ (onCanvas (*component), box.shown) << box.key;
        }

        // Containers whose direct children are searched for strays. Those that are absent or not
        // on screen are left out, because a child's own flag can still say visible inside a closed
        // overlay.
        std::vector<juce::Component*> parents{ &canvas() };
        for (const auto* key : { "header", "band_plate_0", "band_plate_1", "band_plate_2", "band_plate_3",
                                 "motion_strip", "transport_row", "composer_help", "about_panel",
                                 "preset_browser", "conversation_panel", "inline_relationship_0",
                                 "inline_relationship_1", "inline_relationship_2", "inline_relationship_3" })
            if (auto* parent = resolve (key); parent != nullptr && onCanvas (*parent))
                parents.push_back (parent);
        for (auto* parent : parents)
            for (auto* child : parent->getChildren())
                if (child->isVisible())
                    EXPECT_EQ (placed.count (child), 1u)
                        << "'" << child->getName() << "' (" << typeid (*child).name() << ") inside '"
                        << parent->getName() << "' at " << child->getBounds().toString()
                        << " has no design rectangle";
    }

    // Calls the handler directly: it runs at once, with no mouse event and no change of the
    // button's toggle state. A button without a handler would throw std::bad_function_call.
    void click (const juce::String& name) { named<juce::Button> (*editor, name).onClick(); }

    // Brings the band rows into the view's state through the controls and the parameters a user would change.
    void apply (const View& view)
    {
        for (int band = 0; band < 4; ++band)
        {
            const auto b = (size_t) band;
            // A click flips the row instead of setting it, so it is sent only where the wanted
            // state differs from the recorded one. Going from all open to bands 0 and 2 open
            // clicks only 1 and 3.
            if (relationOpen[b] != view.relationOpen[b])
            {
                click ("advanced_toggle_" + juce::String (band));
                relationOpen[b] = view.relationOpen[b];
            }
            processor.session().set (corvanile::bandIdentifier (band, "stepMode"),
                                     view.fixedNote[b] ? 1.0f : 0.0f);
        }
        // The host's sync state is known while its audio blocks arrive.
        soravik::test::publishStatus (processor.session(), [&] (corvanile::StatusRecord& status)
                                      { status.hostSynced = view.hostSynced; });
        soravik::test::publishStatus (processor.session(), [&] (corvanile::StatusRecord& status)
                                      { status.lastBlockMs = juce::Time::getMillisecondCounter(); });
        // The test does not run a message loop, so the update is called by hand, after the
        // parameters and status are in place.
        editor->tick();
    }

    // The browser's visible sound buttons, in index order: the rows its layout fills from the top.
    std::vector<juce::String> visibleSounds()
    {
        std::vector<juce::String> names;
        // Index 24 is included, which makes 25 possible names. A name without a button gives null
        // and is skipped.
        for (int j = 0; j <= 24; ++j)
            if (auto* button = findByName (canvas(), "preset_sound_" + juce::String (j));
                button != nullptr && button->isVisible())
                names.push_back (button->getName());
        return names;
    }
};
} // namespace

TEST_F (LayoutFixture, BandRowsFollowTheDesignTableInEveryVariant)
{
    struct Variant
    {
        const char* label;
        std::array<bool, 4> relationOpen, fixedNote;
        bool hostSynced;
    };
    // The order matters, since each variant starts from the rows the one before left. The last
    // repeats the first to show that closing restores the original layout.
    for (const auto& v :
         { Variant{ "closed", {}, {}, false },
           Variant{ "band 3 open, band 1 fixed, synced",
                    { false, false, false, true },
                    { false, true, false, false },
                    true },
           Variant{ "all open, all fixed", { true, true, true, true }, { true, true, true, true }, false },
           Variant{ "bands 0 and 2 open", { true, false, true, false }, { false, false, true, false }, true },
           Variant{ "closed again", {}, {}, false } })
    {
        // Adds the label to failures raised inside expectLayout, which could not otherwise be told
        // apart by variant.
        SCOPED_TRACE (v.label);
        View view;
        view.relationOpen = v.relationOpen;
        view.fixedNote = v.fixedNote;
        view.hostSynced = v.hostSynced;
        apply (view);
        expectLayout (view);
    }
}

TEST_F (LayoutFixture, OverlaysAndTheirChildrenFollowTheDesignTable)
{
    struct Case
    {
        // One step: open acts on the shared editor, and the other fields say what the layout
        // should then be. An inlineBand of -1 stands for no inline editor.
        const char* label;
        Overlay overlay;
        std::function<void (LayoutFixture&)> open;
        int inlineBand = -1;
    };
    // The steps build on each other and must keep their order. The category click needs the
    // browser opened just before, and editor 3 is opened while editor 0 is still open. The second
    // click on conversation_advanced_3 closes it again.
    const std::vector<Case> cases{
        { "guide", Overlay::guide, [] (LayoutFixture& f) { f.click ("composer_help_button"); } },
        { "about", Overlay::about, [] (LayoutFixture& f) { f.click ("about_button"); } },
        { "browser", Overlay::browser,
          [] (LayoutFixture& f) { named<juce::ComboBox> (*f.editor, "presets").showPopup(); } },
        { "browser on the last category", Overlay::browser,
          [] (LayoutFixture& f) { f.click ("preset_category_5"); } },
        { "conversation", Overlay::conversation, [] (LayoutFixture& f) { f.click ("conversation_open"); } },
        { "inline editor 0", Overlay::conversation,
          [] (LayoutFixture& f) { f.click ("conversation_advanced_0"); }, 0 },
        { "inline editor 3", Overlay::conversation,
          [] (LayoutFixture& f) { f.click ("conversation_advanced_3"); }, 3 },
        { "inline editor closed", Overlay::conversation,
          [] (LayoutFixture& f) { f.click ("conversation_advanced_3"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.open (*this);
        View view;
        // This test does not call apply(), so the step modes are read from the editor instead of
        // being set. Values are 0 or 1 when apply() writes them, hence the threshold halfway.
        for (int band = 0; band < 4; ++band)
            view.fixedNote[(size_t) band] = editor->value (band, "stepMode") > 0.5f;
        view.overlay = c.overlay;
        view.inlineBand = c.inlineBand;
        if (c.overlay == Overlay::browser)
        {
            // The expected rows come from the editor's own buttons. The check for an empty list
            // matters because a browser without rows could otherwise agree with a table without
            // rows.
            view.browserSounds = visibleSounds();
            EXPECT_FALSE (view.browserSounds.empty()); // a factory category lists its sounds
        }
        expectLayout (view);
    }
}

TEST_F (LayoutFixture, TheCanvasScaleCarriesEveryRectangleIntoTheWindow)
{
    View view;
    view.relationOpen[1] = true;
    apply (view);
    for (const float zoom : { 0.75f, 1.0f, 1.1f, 2.0f })
    {
        editor->applyZoom (zoom);
        for (const auto& box : corvanile::design::layout (view))
        {
            auto* component = resolve (box.key);
            // Must stop the test here, since the component is dereferenced on the next line.
            ASSERT_NE (component, nullptr) << box.key;
            // Converts through all parents up to the editor, in floats because scaled edges need
            // not fall on whole pixels.
            const auto window = editor->getLocalArea (component, component->getLocalBounds().toFloat());
            // Scales position and size alike: x 10 and width 33 become 7.5 and 24.75 at zoom 0.75.
            // This also requires the canvas to start at the editor's top left corner. The
            // tolerance of 0.01 absorbs float rounding.
            const auto expected = box.area.toFloat() * zoom;
            EXPECT_NEAR (window.getX(), expected.getX(), 0.01f) << box.key << " at " << zoom;
            EXPECT_NEAR (window.getY(), expected.getY(), 0.01f) << box.key << " at " << zoom;
            EXPECT_NEAR (window.getWidth(), expected.getWidth(), 0.01f) << box.key << " at " << zoom;
            EXPECT_NEAR (window.getHeight(), expected.getHeight(), 0.01f) << box.key << " at " << zoom;
        }
    }
}
