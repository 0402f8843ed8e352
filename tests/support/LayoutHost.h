#pragma once

#include "session/ParameterHandles.h"

namespace soravik::test
{
// The smallest processor that can own a tree built from the product's parameter layout, so the
// layout can be inspected as a host sees it, without the product's processor around it.
struct LayoutHost : juce::AudioProcessor
{
    LayoutHost()
        : tree (*this, nullptr, "CorvanileState", corvanile::createParameterLayout())
    {
    }

    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::RangedAudioParameter& at (int index) const
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]);
    }

    juce::RangedAudioParameter& operator[] (const juce::String& id) const { return *tree.getParameter (id); }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace soravik::test
