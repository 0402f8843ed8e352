#pragma once

#include "session/Session.h"

#include <functional>

namespace corvanile
{
// A band's pattern tools, the menu of its select button's right-click: copy and paste through the
// clipboard (between instances too), rotate, reverse, invert, randomize the unprotected steps,
// clear, and restore the band from the current factory preset. Each change is one undoable edit.
// Message thread only.
class BandMenu
{
public:
    // Item ids of the menu.
    enum Item
    {
        copyPatternItem = 1,
        pastePatternItem,
        rotateLeftItem,
        rotateRightItem,
        reverseItem,
        invertItem,
        randomizeItem,
        clearItem,
        restoreItem
    };

    explicit BandMenu (Session&);

    // The menu for band `band` (clamped) as its pattern and the clipboard stand now.
    juce::PopupMenu menu (int band) const;

    // Carries out one item as the menu would. False when refused (nothing changes then).
    bool run (int band, int item);

    // The clipboard text the menu copies to and pastes from: the system clipboard by default.
    std::function<juce::String()> readClipboardText;
    std::function<void (const juce::String&)> writeClipboardText;

    // The fixed message of the last refused paste, empty after a successful one.
    juce::String message;

    // A refused paste shows its message in an alert over this component while it is on screen.
    juce::Component* alertParent = nullptr;

    // The look the menu draws with (the editor's, for its fonts); none: the default look.
    juce::LookAndFeel* look = nullptr;

    // Called after an item changed band `band`'s pattern.
    std::function<void (int band)> onPatternChanged;

private:
    Session& session;
};
} // namespace corvanile
