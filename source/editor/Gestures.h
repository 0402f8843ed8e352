#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The modifier gestures of the editor. Alt (Option on macOS) protects a step and returns a slider
// to its default; several Linux window managers take Alt+click to move the window, so Ctrl+Shift
// (Cmd+Shift on macOS) does the same everywhere. The texts name the keys as this platform's
// keyboard does; they are literals so the guide and the tooltips can be put together at compile time.
#if JUCE_MAC
#define SORAVIK_ALT_KEY "Option"
#define SORAVIK_SECOND_KEYS "Cmd+Shift"
#define SORAVIK_SECOND_KEYS_CJK "Cmd\xef\xbc\x8bShift"
#else
#define SORAVIK_ALT_KEY "Alt"
#define SORAVIK_SECOND_KEYS "Ctrl+Shift"
#define SORAVIK_SECOND_KEYS_CJK "Ctrl\xef\xbc\x8bShift"
#endif

namespace corvanile::gestures
{
// The press protects a step or resets a slider: Alt, or Ctrl+Shift without Alt.
inline bool isAltGesture (const juce::ModifierKeys& mods) noexcept
{
    return mods.isAltDown() || (mods.isCommandDown() && mods.isShiftDown());
}

// The second of the two: Ctrl+Shift (Cmd+Shift on macOS) without Alt.
inline bool isSecondAltGesture (const juce::ModifierKeys& mods) noexcept
{
    return !mods.isAltDown() && mods.isCommandDown() && mods.isShiftDown();
}
} // namespace corvanile::gestures
