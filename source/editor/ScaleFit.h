#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// Which interface scales fit the screen. The session keeps the scale the user chose; the editor shows
// the largest scale up to that one whose window fits the display it is on, so a session saved on a
// large screen opens whole on a small one and returns to its own scale on the large one.
// Message thread.
namespace corvanile
{
// The space a window of the editor has: the user area of its display and what the window adds around
// the editor (title bar, border, notices), both in desktop pixels.
struct ScreenRoom
{
    juce::Rectangle<int> userArea;
    int extraWidth = 0, extraHeight = 0;
};

// The room of the display that shows `editor`, or of the display under the mouse while the editor is
// not on the desktop yet. Nothing without displays (a headless process), where every scale is allowed.
std::optional<ScreenRoom> screenRoomFor (const juce::Component& editor);

// Whether the window of the editor at `level` fits inside the room.
bool levelFits (float level, const ScreenRoom& room) noexcept;

// One flag per entry of `zoomLevels`; all set without a room.
std::array<bool, 8> fittingLevels (const std::optional<ScreenRoom>& room) noexcept;

// Enables the items of the scale box (identifiers 1..8, one per level) whose level fits, and disables
// the others; items already right are left alone.
void markFittingLevels (juce::ComboBox& scaleBox, const std::optional<ScreenRoom>& room);

// The level to show for the session's `chosen` one: `chosen` itself without a room or when it fits,
// else the largest level below it that fits, else the smallest level.
float fittedLevel (float chosen, const std::optional<ScreenRoom>& room) noexcept;

// The scale keys, as a session level: Ctrl and "+" (or "=") the next larger fitting level, Ctrl and
// "-" the next smaller one, Ctrl and "0" 100 % (or the largest fitting level below it); number pad
// keys too. Nothing for any other key, and for a step past the last fitting level.
std::optional<float> levelForKey (const juce::KeyPress& key, float shown,
                                  const std::optional<ScreenRoom>& room) noexcept;

// In the stand-alone app, moves the editor's window back inside its display's user area after a
// change of size (the window grows from its top left corner); a host's windows are left to the host.
void keepWindowOnScreen (juce::Component& editor);

// Whether `key` is one of the scale keys, whether or not it changes anything now.
bool isScaleKey (const juce::KeyPress& key) noexcept;
} // namespace corvanile
