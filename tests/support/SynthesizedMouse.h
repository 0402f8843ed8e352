#pragma once

#include "GestureLog.h"

#include "editor/PluginEditor.h"

#include <map>

// Mouse events delivered straight to one component's handlers (no display needed), and a record of
// the change gestures a host would see.
namespace soravik::test
{
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> local,
                                    juce::ModifierKeys mods, juce::Point<float> downAt, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &target, &target, now, downAt, now, 1, dragged);
}

// One press, any number of drags and a release, as a hand on the mouse would produce them.
class MouseHand
{
public:
    explicit MouseHand (juce::Component& targetToUse)
        : target (targetToUse)
    {
    }

    MouseHand& press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        buttons = mods;
        downAt = last = at;
        target.mouseDown (mouseEvent (target, at, buttons, downAt));
        return *this;
    }

    MouseHand& drag (juce::Point<float> to)
    {
        target.mouseDrag (mouseEvent (target, to, buttons, downAt, true));
        last = to;
        return *this;
    }

    void release() { target.mouseUp (mouseEvent (target, last, buttons, downAt, true)); }

    void move (juce::Point<float> to)
    {
        target.mouseMove (mouseEvent (target, to, juce::ModifierKeys(), to));
    }

    void wheel (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        target.mouseWheelMove (mouseEvent (target, at, juce::ModifierKeys(), at), details);
    }

private:
    juce::Component& target;
    juce::ModifierKeys buttons;
    juce::Point<float> downAt, last;
};

} // namespace soravik::test
