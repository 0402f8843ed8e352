#include "session/ParameterHandles.h"

namespace corvanile
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable())
    {
        const juce::ParameterID id{ row.id, row.version };
        const juce::String name (row.name);

        switch (row.kind)
        {
            case ParameterKind::toggle:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, name, row.defaultValue > 0.5f));
                break;
            case ParameterKind::whole:
                layout.add (std::make_unique<juce::AudioParameterInt> (
                    id, name, (int) row.minimum, (int) row.maximum, (int) row.defaultValue));
                break;
            case ParameterKind::choice:
            {
                juce::StringArray texts;

                for (const auto& text : row.choices)
                    texts.add (juce::String (text));

                layout.add (
                    std::make_unique<juce::AudioParameterChoice> (id, name, texts, (int) row.defaultValue));
                break;
            }
            case ParameterKind::decimal:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, name, juce::NormalisableRange<float>{ row.minimum, row.maximum, row.step },
                    row.defaultValue));
                break;
        }
    }

    return layout;
}
} // namespace corvanile
