#pragma once

#include "PluginProcessor.h"
#include "support/StateSnapshot.h"

#include <gtest/gtest.h>

#include <map>

namespace soravik::test
{
using ParameterValues = std::map<juce::String, float>;

// Every parameter in its own units, as the host would read it back.
inline ParameterValues parameterValues (CorvanileProcessor& processor)
{
    ParameterValues values;

    for (auto* entry : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (entry))
            values[parameter->paramID] = parameter->convertFrom0to1 (parameter->getValue());

    return values;
}

// The values a document from before the Stage restores to, for a processor holding the same sound:
// such a document has no depth range, which reads as none (the Stage is off, so nothing is heard).
inline ParameterValues withoutStageDepth (ParameterValues values)
{
    for (int b = 0; b < corvanile::numBands; ++b)
        values[corvanile::bandIdentifier (b, "nearRange")] = 0.0f;

    return values;
}

inline float valueOf (CorvanileProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.session().tree().getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return parameter == nullptr ? 0.0f : parameter->convertFrom0to1 (parameter->getValue());
}

// The host blob layout: magic, 32-bit little-endian text length, UTF-8 text, one zero byte.
inline juce::MemoryBlock blobFor (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return blob;
}

inline juce::MemoryBlock sessionBlob (CorvanileProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline juce::ValueTree sessionState (CorvanileProcessor& processor)
{
    const auto blob = sessionBlob (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml == nullptr ? juce::ValueTree() : juce::ValueTree::fromXml (*xml);
}

inline juce::ValueTree paramEntry (const juce::ValueTree& state, const juce::String& id)
{
    return state.getChildWithProperty ("id", id);
}

using Snapshot = soravik::test::StateSnapshot;
using soravik::test::primedSnapshot;
using soravik::test::snapshot;
} // namespace soravik::test
