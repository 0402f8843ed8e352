#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The undo and redo shortcuts: Ctrl on Linux and Windows, Cmd on macOS.
namespace corvanile::editKeys
{
inline const juce::KeyPress undo{ 'z', juce::ModifierKeys::commandModifier, 0 };
inline const juce::KeyPress redo{ 'z',
                                  juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                                  0 };
} // namespace corvanile::editKeys
