#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace testing_support
{
// Records what a host sees of the processor's parameters: gesture begins and ends and value changes,
// per parameter identifier.
struct GestureLog : private juce::AudioProcessorParameter::Listener
{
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

    struct Counts
    {
        int begins = 0, ends = 0, changes = 0;
    };

    // Identifiers that saw any begin, end or change.
    std::vector<juce::String> touched() const
    {
        std::vector<juce::String> ids;
        for (const auto& [id, counts] : perParameter)
            ids.push_back (id);
        return ids;
    }

    Counts of (const juce::String& id) const
    {
        const auto found = perParameter.find (id);
        return found == perParameter.end() ? Counts{} : found->second;
    }

    // True when every touched parameter saw exactly one begin and one end around its changes.
    bool onePairPerTouchedParameter() const
    {
        for (const auto& [id, counts] : perParameter)
            if (counts.begins != 1 || counts.ends != 1)
                return false;
        return !perParameter.empty();
    }

private:
    juce::String idOf (int index) const
    {
        if (auto* withId =
                dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID;
        return juce::String (index);
    }

    void parameterValueChanged (int index, float) override { ++perParameter[idOf (index)].changes; }

    void parameterGestureChanged (int index, bool starting) override
    {
        auto& counts = perParameter[idOf (index)];
        ++(starting ? counts.begins : counts.ends);
    }

    juce::AudioProcessor& processor;
    std::map<juce::String, Counts> perParameter;
};
} // namespace testing_support
