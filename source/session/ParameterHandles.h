#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/ParameterRead.h"
#include "parameters/ParameterTable.h"

#include <array>

namespace corvanile
{
// Band `band`'s identifier for `name`: "b" + band + "_" + name.
inline juce::String bandIdentifier (int band, const juce::String& name)
{
    return juce::String (bandParameterId (band, name.toStdString()));
}

// A typed view of one parameter of the tree: its raw value for reading (any thread; the audio thread
// reads nothing else), and a complete gesture for writing (message thread). Handles are bound once,
// when the session is built, and stay valid as long as the session.
class ParameterHandle
{
public:
    ParameterHandle() = default;
    ParameterHandle (juce::RangedAudioParameter& parameterToUse, std::atomic<float>& rawValue)
        : parameterPointer (&parameterToUse)
        , raw (&rawValue)
    {
    }

    // The value in the parameter's own units; a non-finite value reads as 0.
    float value() const noexcept { return read (raw); }

    // One begin/set/end gesture in the parameter's own units; non-finite values are ignored.
    void set (float newValue) const
    {
        if (!std::isfinite (newValue))
            return;

        parameterPointer->beginChangeGesture();
        parameterPointer->setValueNotifyingHost (parameterPointer->convertTo0to1 (newValue));
        parameterPointer->endChangeGesture();
    }

    juce::RangedAudioParameter& parameter() const noexcept { return *parameterPointer; }
    const juce::String& id() const noexcept { return parameterPointer->paramID; }
    const std::atomic<float>* rawValue() const noexcept { return raw; }

protected:
    juce::RangedAudioParameter* parameterPointer = nullptr;
    std::atomic<float>* raw = nullptr;
};

class SwitchHandle : public ParameterHandle
{
public:
    using ParameterHandle::ParameterHandle;
    using ParameterHandle::set;

    bool on() const noexcept { return readSwitch (raw); }
    void set (bool shouldBeOn) const { ParameterHandle::set (shouldBeOn ? 1.0f : 0.0f); }
};

class WholeHandle : public ParameterHandle
{
public:
    WholeHandle() = default;
    WholeHandle (juce::RangedAudioParameter& parameterToUse, std::atomic<float>& rawValue)
        : ParameterHandle (parameterToUse, rawValue)
        , minimum ((int) parameterToUse.getNormalisableRange().start)
        , maximum ((int) parameterToUse.getNormalisableRange().end)
    {
    }

    // Truncated toward zero and clamped to the parameter's range.
    int whole() const noexcept { return readWhole (raw, minimum, maximum); }

private:
    int minimum = 0, maximum = 0;
};

// A choice parameter read as its enum (clamped to the choices).
template <typename Choice>
class ChoiceHandle : public WholeHandle
{
public:
    using ParameterHandle::set;
    using WholeHandle::WholeHandle;

    Choice choice() const noexcept { return static_cast<Choice> (whole()); }
    void set (Choice chosen) const { ParameterHandle::set ((float) static_cast<int> (chosen)); }
};

struct BandParameters
{
    WholeHandle numerator, steps;
    ChoiceHandle<choice::Denominator> denominator;
    ParameterHandle phase, width, attack, release, depth, gain;
    SwitchHandle solo, mute;
    std::array<ParameterHandle, maxSteps> velocity;
    std::array<SwitchHandle, maxSteps> lock;
    ChoiceHandle<Relation> relation;
    ChoiceHandle<choice::Band> source;
    ParameterHandle interaction;
    ChoiceHandle<choice::Reply> reply;
    ChoiceHandle<choice::StepMode> stepMode;
    ChoiceHandle<choice::Rate> rate;
    SwitchHandle joined, keepRhythm;
    ParameterHandle priority;

    // Stage.
    ChoiceHandle<choice::Renderer> renderer;
    ParameterHandle panWidth, space, tonePreserve, nearRange;
    ChoiceHandle<choice::SpaceRule> spaceRule;
    WholeHandle spaceSeed;
    SwitchHandle spaceRandom, heightEnable;
    ParameterHandle heightOffset, orbitRadius, orbitTilt, orbitHeading;
    SwitchHandle orbitReverse;
    std::array<ParameterHandle, maxSteps> x, y, z, extent;
};

struct ConversationSectionParameters
{
    SwitchHandle on;
    ParameterHandle amount;
};

struct GlobalParameters
{
    SwitchHandle sync;
    ParameterHandle bpm, mix, output, stereo, swing;
    std::array<ParameterHandle, 3> cut;
    ParameterHandle evolve, seed;
    ChoiceHandle<choice::ReturnBars> returnBars;
    SwitchHandle motion, autoLevel;
    ParameterHandle makeupMax;
    std::array<ConversationSectionParameters, conversationSections.size()> sections;
    ChoiceHandle<choice::RelayStyle> relayStyle;
    ChoiceHandle<choice::PocketBudget> pocketBudget;
    ChoiceHandle<choice::PhraseBars> phraseBars;
    ChoiceHandle<choice::PhraseForm> phraseForm;
    ChoiceHandle<choice::HandoffPath> handoffPath;
    ChoiceHandle<choice::EnsembleMode> ensembleMode;
    ChoiceHandle<choice::Band> leader;
    ChoiceHandle<choice::TurnLength> turnLength;
    SwitchHandle stageMaster;
    ChoiceHandle<choice::SpaceMode> spaceMode;
    SwitchHandle space3d, panOnly;
};

// One row of the parameter table as the JUCE parameter the tree holds.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& row);

// The tree's parameters as JUCE objects, built from the parameter table (host order).
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace corvanile
