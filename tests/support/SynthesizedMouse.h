#pragma once

#include "editor/PluginEditor.h"

#include <map>

// Mouse events delivered straight to one component's handlers (no display needed), and a record of
// the change gestures a host would see.
namespace testing_support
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

// Counts begin and end gestures per parameter identifier while it lives.
class GestureLog : private juce::AudioProcessorListener
{
public:
    explicit GestureLog (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }
    ~GestureLog() override { processor.removeListener (this); }

    int total() const
    {
        int sum = 0;
        for (const auto& entry : begins)
            sum += entry.second;
        for (const auto& entry : ends)
            sum += entry.second;
        return sum;
    }

    std::map<juce::String, int> begins, ends;

private:
    juce::String idOf (int index) const
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return ranged->getParameterID();
        return "#" + juce::String (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begins[idOf (index)];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ends[idOf (index)];
    }

    juce::AudioProcessor& processor;
};
} // namespace testing_support
