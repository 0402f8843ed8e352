#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace soravik::test
{
// Records what a host sees of the processor's parameters while it lives: gesture begins and ends and
// value changes, per parameter identifier.
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Begins plus ends over all parameters.
    int total() const
    {
        int sum = 0;
        for (const auto& entry : begins)
            sum += entry.second;
        for (const auto& entry : ends)
            sum += entry.second;
        return sum;
    }

    // Identifiers that saw a begin or an end.
    std::vector<juce::String> touched() const
    {
        std::map<juce::String, int> all (begins);
        all.insert (ends.begin(), ends.end());
        std::vector<juce::String> ids;
        for (const auto& entry : all)
            ids.push_back (entry.first);
        return ids;
    }

    // True when some parameter was touched and each touched one saw exactly one begin and one end.
    bool onePairPerTouchedParameter() const
    {
        const auto ids = touched();
        for (const auto& id : ids)
        {
            const auto b = begins.find (id), e = ends.find (id);
            if (b == begins.end() || e == ends.end() || b->second != 1 || e->second != 1)
                return false;
        }
        return !ids.empty();
    }

    std::map<juce::String, int> begins, ends, changes;

private:
    juce::String idOf (int index) const
    {
        if (auto* withId =
                dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return "#" + juce::String (index);
    }

    void parameterValueChanged (int index, float) override { ++changes[idOf (index)]; }
    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? begins : ends)[idOf (index)];
    }

    juce::AudioProcessor& processor;
};
} // namespace soravik::test
