#pragma once

#include "EditorShell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace corvanile
{
// Shows and hides the editor's overlay panels: at most one is shown, in front of the canvas's
// controls, with the keyboard focus. Message thread only.
//
// Focus: a panel shown while its window is not focused (an item chosen in a popup menu, whose own
// window still holds the focus) cannot take the focus at once. The manager then waits for the focus
// to come back anywhere in the editor's window and hands it to the panel, so that Escape and the
// panel's keys reach it without a click.
class OverlayManager : private juce::FocusChangeListener
{
public:
    OverlayManager() = default;
    ~OverlayManager() override;

    // `panel` stands for `overlay`; `shade`, when given, is shown behind it while it is shown (the
    // dimmer). `shown` and `hidden` run after the panel is shown or hidden.
    void add (Overlay overlay, juce::Component& panel, juce::Component* shade = nullptr,
              std::function<void()> shown = {}, std::function<void()> hidden = {});

    // Hides every other overlay, then shows this one in front with the keyboard focus.
    void show (Overlay);
    void hide (Overlay);
    void hideAll();
    bool isShown (Overlay) const;
    std::optional<Overlay> shown() const;

    // Escape anywhere in the editor: hides the shown overlay. False when none is shown.
    bool closeShown();

private:
    void globalFocusChanged (juce::Component* focused) override;
    void waitForFocus (std::optional<Overlay>);

    struct Panel
    {
        juce::Component* component = nullptr;
        juce::Component* shade = nullptr;
        std::function<void()> shown, hidden;
    };

    std::array<Panel, 5> panels{};
    std::optional<Overlay> focusPending;
    bool listening = false;
};
} // namespace corvanile
