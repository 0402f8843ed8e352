/*
 * Decides which interface scales fit the screen and which one to show. screenRoomFor is where the
 * display and the window are measured; the functions that choose a level work from its result
 * alone and keep no state, so callers measure again after the window has moved. An empty room
 * means that no limit is known, and every level then counts as fitting. keepWindowOnScreen is
 * separate and corrects the position, not the size.
 */
#include "ScaleFit.h"

#include "Layout.h"
#include "Palette.h"

namespace corvanile
{
namespace
{
enum class ScaleKey
{
    none,
    larger,
    smaller,
    reset
};

ScaleKey scaleKeyOf (const juce::KeyPress& key) noexcept
{
    // Ctrl on Linux and Windows, Cmd on macOS; Shift is allowed because "+" needs it on many layouts.
    const auto mods = key.getModifiers().withoutMouseButtons();
    // Alt is ruled out because AltGr arrives as Ctrl and Alt together on Windows, and typing a
    // character with it must not change the scale.
    if (!mods.isCommandDown() || mods.isAltDown())
        return ScaleKey::none;

    const int code = key.getKeyCode();
    if (code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
        return ScaleKey::larger;
    if (code == '-' || code == '_' || code == juce::KeyPress::numberPadSubtract)
        return ScaleKey::smaller;
    if (code == '0' || code == juce::KeyPress::numberPad0)
        return ScaleKey::reset;
    return ScaleKey::none;
}
} // namespace

std::optional<ScreenRoom> screenRoomFor (const juce::Component& editor)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return std::nullopt;

    ScreenRoom room;
    const auto* top = editor.getTopLevelComponent();
    const juce::Displays::Display* display = nullptr;
    // getTopLevelComponent returns the editor itself when it has no parent, so `top` is usable in
    // this branch whichever test held.
    if (editor.isOnDesktop() || (top != nullptr && top->isOnDesktop()))
    {
        const auto window = top->getScreenBounds();
        const auto inner = editor.getScreenBounds();
        // With a window 1000 wide round an editor 980 wide, extraWidth is 20. Screen bounds leave
        // out the native frame, so its borders are added below: 2 pixels on each side make it 24.
        room.extraWidth = juce::jmax (0, window.getWidth() - inner.getWidth());
        room.extraHeight = juce::jmax (0, window.getHeight() - inner.getHeight());
        if (const auto* peer = top->getPeer())
        {
            // Decorations the window manager draws round a native window.
            if (const auto frame = peer->getFrameSizeIfPresent())
            {
                room.extraWidth += frame->getLeftAndRight();
                room.extraHeight += frame->getTopAndBottom();
            }
        }
        display = displays.getDisplayForRect (window);
    }
    else
    {
        display = displays.getDisplayForPoint (
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    }

    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return std::nullopt;
    room.userArea = display->userArea;
    return room;
}

// A window that fills the user area exactly still fits. For a canvas 1000 wide, level 1.5 with
// extraWidth 20 needs 1520 pixels.
bool levelFits (float level, const ScreenRoom& room) noexcept
{
    return juce::roundToInt ((float) canvasWidth * level) + room.extraWidth <= room.userArea.getWidth() &&
           juce::roundToInt ((float) canvasHeight * level) + room.extraHeight <= room.userArea.getHeight();
}

std::array<bool, 8> fittingLevels (const std::optional<ScreenRoom>& room) noexcept
{
    // The size is fixed, so zoomLevels must not grow past eight entries without changing this
    // array and the header.
    std::array<bool, 8> fits{};
    for (size_t i = 0; i < zoomLevels.size(); ++i)
        fits[i] = !room.has_value() || levelFits (zoomLevels[i], *room);
    return fits;
}

void markFittingLevels (juce::ComboBox& scaleBox, const std::optional<ScreenRoom>& room)
{
    const auto fits = fittingLevels (room);
    for (size_t i = 0; i < fits.size(); ++i)
        if (scaleBox.isItemEnabled ((int) i + 1) != fits[i])
            scaleBox.setItemEnabled ((int) i + 1, fits[i]);
}

float fittedLevel (float chosen, const std::optional<ScreenRoom>& room) noexcept
{
    // A value that is not finite is handed back before levelFits would try to round it to an
    // integer.
    if (!room.has_value() || !std::isfinite (chosen) || levelFits (chosen, *room))
        return chosen;
    // Scans from the top, which relies on zoomLevels being in ascending order. If the chosen level
    // is 1.5 but 1.25 is the largest that fits, 1.25 is returned. Decrementing inside the
    // condition lets the unsigned index reach 0 without wrapping.
    for (size_t i = zoomLevels.size(); i-- > 0;)
        if (zoomLevels[i] <= chosen && levelFits (zoomLevels[i], *room))
            return zoomLevels[i];
    return zoomLevels.front();
}

std::optional<float> levelForKey (const juce::KeyPress& key, float shown,
                                  const std::optional<ScreenRoom>& room) noexcept
{
    const auto fits = fittingLevels (room);
    switch (scaleKeyOf (key))
    {
        case ScaleKey::larger:
            // The margin of 0.001 keeps a rounded scale from stepping to itself: 1.2499 counts as
            // 1.25 already, and the search goes on to the next level.
            for (size_t i = 0; i < zoomLevels.size(); ++i)
                if (zoomLevels[i] > shown + 0.001f && fits[i])
                    return zoomLevels[i];
            return std::nullopt;
        case ScaleKey::smaller:
            for (size_t i = zoomLevels.size(); i-- > 0;)
                if (zoomLevels[i] < shown - 0.001f && fits[i])
                    return zoomLevels[i];
            return std::nullopt;
        case ScaleKey::reset:
            return fittedLevel (1.0f, room);
        case ScaleKey::none:
            break;
    }
    return std::nullopt;
}

void keepWindowOnScreen (juce::Component& editor)
{
    auto* top = editor.getTopLevelComponent();
    if (!juce::JUCEApplicationBase::isStandaloneApp() || top == nullptr || !top->isOnDesktop())
        return;
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds());
    if (display == nullptr)
        return;

    const auto area = display->userArea;
    const auto window = top->getScreenBounds();
    // The inner jmax keeps the upper limit from dropping below the lower one when the window is
    // wider than the area. In an area from 0 to 1000, a window 800 wide at x = 300 moves to 200,
    // and one 1200 wide goes to 0, which keeps its left edge visible.
    const int x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - window.getWidth()),
                                window.getX());
    const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - window.getHeight()),
                                window.getY());
    if (x != window.getX() || y != window.getY())
        top->setTopLeftPosition (x, y);
}

// levelForKey returns nothing both for a foreign key and for a step past the last level; this
// tells the two apart.
bool isScaleKey (const juce::KeyPress& key) noexcept
{
    return scaleKeyOf (key) != ScaleKey::none;
}
} // namespace corvanile
