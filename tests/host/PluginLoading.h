// Loads the built (or installed) VST3 and LV2 plug-ins through JUCE's own hosting, as a host would.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace soravik::test
{
enum class Format
{
    vst3,
    lv2
};

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

// The built plug-ins, or the installed ones that SORAVIK_TEST_VST3_BINARY and SORAVIK_TEST_LV2_BUNDLE
// name: the package test loads what a package installs.
LoadedPlugin load (Format format);

inline std::string formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}
} // namespace soravik::test
