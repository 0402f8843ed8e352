/*
 * Checks how the interface scale is limited by the screen and stepped by keys. A ScreenRoom holds
 * the usable area and the space the window frame takes; an absent one means no display and
 * therefore no limit. The free functions are tested first with made-up screens, then a real editor
 * shows that a key press reaches the zoom, the session, the scale box and the window width
 * together. The expected sizes come from a canvas of 1160 x 936 at 100 %.
 */
#include "editor/ScaleFit.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "support/EditorAccess.h"

#include <gtest/gtest.h>

using corvanile::ScreenRoom;

namespace
{
// The stand-alone window's frame round the editor: 1 px border each side and a 28 px title bar.
ScreenRoom standaloneOn (int width, int height)
{
    // The 2 is the total for both side borders. A 1280 x 800 screen thus leaves 1278 x 772 for the
    // editor: 75 % needs 870 x 702 and fits.
    return { { 0, 0, width, height }, 2, 28 };
}

// The command modifier is Ctrl on Windows and Linux and Command on macOS. The text character stays
// 0, so a key has to be recognised by its code and modifiers.
const juce::KeyPress ctrl (int code, int extra = 0)
{
    return { code, juce::ModifierKeys::commandModifier | extra, 0 };
}
} // namespace

TEST (ScaleFit, TheLargestLevelUpToTheChosenOneThatFitsIsShown)
{
    struct Case
    {
        std::optional<ScreenRoom> room;
        float chosen, shown;
    };
    // The chosen level is an upper limit. On 2560 x 1600, 150 % takes 1404 + 28 = 1432 rows and
    // fits, while 175 % would take 1638 + 28 = 1666.
    for (const auto& c : {
             Case{ standaloneOn (1280, 800), 2.0f, 0.75f },               // 90 % needs 842 + 28 rows
             Case{ standaloneOn (1280, 800), 0.75f, 0.75f },              //
             Case{ standaloneOn (1600, 1200), 2.0f, 1.25f },              // 1170 + 28 = 1198 rows
             Case{ standaloneOn (1920, 1080), 2.0f, 1.1f },               // 1030 + 28; 125 % needs 1198
             Case{ standaloneOn (1920, 1080), 1.0f, 1.0f },               // a smaller choice stays
             Case{ standaloneOn (2560, 1600), 2.0f, 1.5f },               //
             Case{ standaloneOn (2560, 2000), 2.0f, 2.0f },               // 2320 + 2, 1872 + 28
             Case{ ScreenRoom{ { 0, 0, 1160, 936 }, 0, 0 }, 2.0f, 1.0f }, // an exact fit fits
             Case{ standaloneOn (800, 600), 1.5f, 0.75f },                // nothing fits: the smallest
             Case{ std::nullopt, 2.0f, 2.0f },                            // headless: the choice as it is
         })
    {
        SCOPED_TRACE (c.room.has_value() ? c.room->userArea.toString() : juce::String ("no display"));
        EXPECT_FLOAT_EQ (corvanile::fittedLevel (c.chosen, c.room), c.shown) << c.chosen;
    }
}

TEST (ScaleFit, TheFittingLevelsAreThoseWhoseWindowFits)
{
    using Flags = std::array<bool, 8>;
    // Flags run from the smallest level, 75 %, to the largest, 200 %. The parentheses round the
    // expected value keep its commas from splitting the macro's arguments.
    EXPECT_EQ (corvanile::fittingLevels (standaloneOn (1280, 800)),
               (Flags{ true, false, false, false, false, false, false, false }));
    EXPECT_EQ (corvanile::fittingLevels (standaloneOn (1920, 1080)),
               (Flags{ true, true, true, true, false, false, false, false }));
    EXPECT_EQ (corvanile::fittingLevels (std::nullopt),
               (Flags{ true, true, true, true, true, true, true, true }));

    // The frame counts: without it 90 % fits 1280 x 842 exactly.
    EXPECT_TRUE (corvanile::levelFits (0.9f, { { 0, 0, 1280, 842 }, 0, 0 }));
    // One row of frame makes 843 against 842 available.
    EXPECT_FALSE (corvanile::levelFits (0.9f, { { 0, 0, 1280, 842 }, 0, 1 }));
    // Here the width decides: 1160 * 0.9 = 1044, one column too many.
    EXPECT_FALSE (corvanile::levelFits (0.9f, { { 0, 0, 1043, 842 }, 0, 0 }));

    // The scale box follows the screen: on the laptop only 75 %, back on no display every level.
    juce::ComboBox box;
    for (int id = 1; id <= 8; ++id)
        box.addItem ("level " + juce::String (id), id);
    const auto enabled = [&box]
    {
        Flags flags{};
        for (int id = 1; id <= 8; ++id)
            flags[(size_t) id - 1] = box.isItemEnabled (id);
        return flags;
    };
    // The same box is marked three times, so items disabled for the small screen must be enabled
    // again for the larger one, not merely left alone.
    corvanile::markFittingLevels (box, standaloneOn (1280, 800));
    EXPECT_EQ (enabled(), (Flags{ true, false, false, false, false, false, false, false }));
    corvanile::markFittingLevels (box, standaloneOn (1920, 1080));
    EXPECT_EQ (enabled(), (Flags{ true, true, true, true, false, false, false, false }));
    corvanile::markFittingLevels (box, std::nullopt);
    EXPECT_EQ (enabled(), (Flags{ true, true, true, true, true, true, true, true }));
}

TEST (ScaleFit, KeysStepThroughTheFittingLevels)
{
    const auto fullHd = std::optional<ScreenRoom> (standaloneOn (1920, 1080));
    const auto laptop = std::optional<ScreenRoom> (standaloneOn (1280, 800));
    struct Case
    {
        juce::KeyPress key;
        float shown;
        std::optional<ScreenRoom> room;
        std::optional<float> level;
    };
    // An absent level means the key changes nothing, as at either end of the range or when the
    // next step does not fit. Shift is accepted with '+', but Alt is not. Ctrl+0 still answers on
    // the laptop, with 75 % as the largest fitting level up to 100 %.
    for (const auto& c : {
             Case{ ctrl ('='), 1.0f, fullHd, 1.1f },
             Case{ ctrl ('+', juce::ModifierKeys::shiftModifier), 0.9f, fullHd, 1.0f },
             Case{ ctrl (juce::KeyPress::numberPadAdd), 0.75f, fullHd, 0.9f },
             Case{ ctrl ('='), 1.1f, fullHd, std::nullopt }, // 125 % does not fit
             Case{ ctrl ('='), 1.75f, std::nullopt, 2.0f },
             Case{ ctrl ('='), 2.0f, std::nullopt, std::nullopt },
             Case{ ctrl ('-'), 1.1f, fullHd, 1.0f },
             Case{ ctrl (juce::KeyPress::numberPadSubtract), 1.0f, fullHd, 0.9f },
             Case{ ctrl ('-'), 0.75f, fullHd, std::nullopt },
             Case{ ctrl ('0'), 1.1f, fullHd, 1.0f },
             Case{ ctrl ('0'), 0.75f, laptop, 0.75f }, // 100 % does not fit the laptop
             Case{ juce::KeyPress ('='), 1.0f, fullHd, std::nullopt },
             Case{ ctrl ('=', juce::ModifierKeys::altModifier), 1.0f, fullHd, std::nullopt },
             Case{ ctrl ('z'), 1.0f, fullHd, std::nullopt },
         })
    {
        SCOPED_TRACE (c.key.getTextDescription() + " at " + juce::String (c.shown));
        const auto level = corvanile::levelForKey (c.key, c.shown, c.room);
        // Asserted first so that neither optional is dereferenced when empty.
        ASSERT_EQ (level.has_value(), c.level.has_value());
        if (level.has_value())
            EXPECT_FLOAT_EQ (*level, *c.level);
    }
    EXPECT_TRUE (corvanile::isScaleKey (ctrl ('=')));
    EXPECT_TRUE (corvanile::isScaleKey (ctrl ('-')));
    EXPECT_FALSE (corvanile::isScaleKey (juce::KeyPress ('0')));
    EXPECT_FALSE (corvanile::isScaleKey (ctrl ('z')));
}

TEST (ScaleFit, TheEditorsScaleKeysChooseTheSessionsScaleAsTheBoxDoes)
{
    CorvanileProcessor processor;
    // The session's scale is set before the editor is built, as the steps below count from 100 %.
    processor.session().setInterfaceScale (1.0f);
    processor.session().noteRestoredInterfaceScale();
    CorvanileEditor editor (processor);
    auto& box = soravik::test::named<juce::ComboBox> (editor, "ui_scale");

    struct Step
    {
        juce::KeyPress key;
        float level;
        const char* item;
    };
    // Without displays every level is allowed.
    for (const auto& step : { Step{ ctrl ('='), 1.1f, "UI 110%" }, Step{ ctrl ('='), 1.25f, "UI 125%" },
                              Step{ ctrl ('-'), 1.1f, "UI 110%" }, Step{ ctrl ('0'), 1.0f, "UI 100%" },
                              Step{ ctrl ('-'), 0.9f, "UI 90%" } })
    {
        // Returning true tells JUCE the key was used, so it is not offered to parent components.
        // The steps build on each other: 100, 110, 125, 110, 100, then 90 %.
        EXPECT_TRUE (editor.keyPressed (step.key));
        EXPECT_FLOAT_EQ (editor.zoom, step.level);
        EXPECT_FLOAT_EQ (processor.session().interfaceScale(), step.level) << "the session keeps the choice";
        EXPECT_EQ (box.getText(), step.item);
        EXPECT_EQ (editor.getWidth(), juce::roundToInt (1160 * step.level));
    }
    // Without the command modifier the key is left for others and the zoom stays at the 90 % of
    // the last step.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('=')));
    EXPECT_FLOAT_EQ (editor.zoom, 0.9f);
}
