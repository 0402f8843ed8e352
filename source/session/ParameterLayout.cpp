/*
 * Turns each row of the parameter table into the matching JUCE parameter and adds them to one
 * layout in table order, the layout from which Session builds its parameter tree.
 */
#include "session/ParameterHandles.h"

namespace corvanile
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& row)
{
    const juce::ParameterID id{ row.id, row.version };
    const juce::String name (row.name);

    switch (row.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, name, row.defaultValue > 0.5f);
        case ParameterKind::whole:
            return std::make_unique<juce::AudioParameterInt> (id, name, (int) row.minimum, (int) row.maximum,
                                                              (int) row.defaultValue);
        case ParameterKind::choice:
        {
            juce::StringArray texts;

            // The texts keep the row's order, so a choice's index is its place in the list and the
            // default value below is such an index: a default of 2 picks the third text.
            for (const auto& text : row.choices)
                texts.add (juce::String (text));

            return std::make_unique<juce::AudioParameterChoice> (id, name, texts, (int) row.defaultValue);
        }
        case ParameterKind::decimal:
            break;
    }

    // Decimal rows leave the switch to be built here, the one kind that uses the row's step.
    return std::make_unique<juce::AudioParameterFloat> (
        id, name, juce::NormalisableRange<float>{ row.minimum, row.maximum, row.step }, row.defaultValue);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable())
        layout.add (makeParameter (row));

    return layout;
}
} // namespace corvanile
