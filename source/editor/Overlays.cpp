/*
 * Keeps a table of panels indexed by overlay and moves visibility and keyboard focus between them.
 * Panels are registered with add() and brought up by show(), which hides the others first. If the
 * focus does not arrive at once, focusPending remembers the overlay and a desktop focus listener
 * completes the hand-over later. Visibility has no copy here: it is read from the components
 * themselves.
 */
#include "Overlays.h"

namespace corvanile
{
namespace
{
constexpr std::array<Overlay, 5> allOverlays{ Overlay::guide, Overlay::about, Overlay::browser,
                                              Overlay::conversation, Overlay::stage };
}

OverlayManager::~OverlayManager()
{
    // The desktop keeps a plain pointer to its listener, so a wait still open has to be
    // unregistered here.
    waitForFocus (std::nullopt);
}

void OverlayManager::add (Overlay overlay, juce::Component& panel, juce::Component* shade,
                          std::function<void()> shown, std::function<void()> hidden)
{
    panels[(size_t) overlay] = { &panel, shade, std::move (shown), std::move (hidden) };
}

void OverlayManager::show (Overlay overlay)
{
    for (const auto other : allOverlays)
        if (other != overlay)
            hide (other);

    const auto& panel = panels[(size_t) overlay];
    if (panel.component == nullptr)
        return;
    if (panel.shade != nullptr)
    {
        // Raised before the panel, so that the panel ends up above it.
        panel.shade->setVisible (true);
        panel.shade->toFront (false);
    }
    panel.component->setVisible (true);
    panel.component->toFront (true);
    if (panel.shown)
        panel.shown();

    // The panel, or the child it handed the focus to, holds it now; otherwise it takes it as soon
    // as the window has it again.
    if (panel.component->hasKeyboardFocus (true))
        waitForFocus (std::nullopt);
    else
        waitForFocus (overlay);
}

void OverlayManager::hide (Overlay overlay)
{
    const auto& panel = panels[(size_t) overlay];
    // Comes before the early return, so the wait ends even if the panel is already invisible.
    if (focusPending == overlay)
        waitForFocus (std::nullopt);
    // Makes repeated calls harmless: the hidden callback runs only when a visible panel goes away.
    if (panel.component == nullptr || !panel.component->isVisible())
        return;
    panel.component->setVisible (false);
    if (panel.shade != nullptr)
        panel.shade->setVisible (false);
    if (panel.hidden)
        panel.hidden();
}

void OverlayManager::hideAll()
{
    for (const auto overlay : allOverlays)
        hide (overlay);
}

bool OverlayManager::isShown (Overlay overlay) const
{
    const auto* component = panels[(size_t) overlay].component;
    return component != nullptr && component->isVisible();
}

std::optional<Overlay> OverlayManager::shown() const
{
    for (const auto overlay : allOverlays)
        if (isShown (overlay))
            return overlay;
    return std::nullopt;
}

bool OverlayManager::closeShown()
{
    const auto overlay = shown();
    if (!overlay)
        return false;
    hide (*overlay);
    return true;
}

void OverlayManager::waitForFocus (std::optional<Overlay> overlay)
{
    focusPending = overlay;
    // Registers only when waiting starts or stops: moving the wait from guide to stage keeps the
    // one registration.
    if (overlay.has_value() != listening)
    {
        listening = overlay.has_value();
        if (listening)
            juce::Desktop::getInstance().addFocusChangeListener (this);
        else
            juce::Desktop::getInstance().removeFocusChangeListener (this);
    }
}

void OverlayManager::globalFocusChanged (juce::Component* focused)
{
    if (!focusPending || focused == nullptr)
        return;
    auto* panel = panels[(size_t) *focusPending].component;
    // Unlike isVisible(), isShowing() also requires visible parents and a window.
    if (panel == nullptr || !panel->isShowing())
    {
        waitForFocus (std::nullopt);
        return;
    }
    // Only a focus that returned to the editor's own window moves on into the panel.
    if (focused->getTopLevelComponent() != panel->getTopLevelComponent())
        return;
    // Ended before the grab, so the focus change it causes finds nothing pending.
    waitForFocus (std::nullopt);
    if (panel != focused && !panel->isParentOf (focused))
        panel->grabKeyboardFocus();
}
} // namespace corvanile
