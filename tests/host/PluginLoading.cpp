/*
 * Turns a format into a running plug-in instance: a path from the environment or the build is
 * scanned for plug-in descriptions, and the first one found is instantiated. When that fails, the
 * caller gets a null instance and the reason in the error string.
 */
#include "host/PluginLoading.h"

#include <cstdlib>

namespace soravik::test
{
namespace
{
// A variable that is set but empty counts as unset, so the built path applies.
juce::File pluginPath (const char* variable, const char* built)
{
    const auto* given = std::getenv (variable);
    return juce::File (given != nullptr && *given != 0 ? given : built);
}

LoadedPlugin loadVst3()
{
    // The binary lies in SORAVIK.vst3/Contents/<architecture>/.
    const auto binary = pluginPath ("SORAVIK_TEST_VST3_BINARY", SORAVIK_VST3_BINARY);
    // Three steps up: the architecture folder, Contents, then the bundle itself, which is what
    // gets scanned.
    const auto bundle = binary.getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    LoadedPlugin loaded;

    if (found.isEmpty())
    {
        loaded.error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return loaded;
    }

    // The rate and block size here are only initial values; a caller can prepare the instance
    // again with its own.
    loaded.instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, loaded.error);
    return loaded;
}

LoadedPlugin loadLv2()
{
    juce::LV2PluginFormat format;
    // JUCE's LV2 host only scans the standard folders by itself: point it at the built bundle.
    const auto bundle = pluginPath ("SORAVIK_TEST_LV2_BUNDLE", SORAVIK_LV2_BUNDLE);
    // Must precede the lookup below, which finds plug-ins by URI among the bundles already loaded.
    // The search path is the folder that holds the bundle, not the bundle.
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true,
                                  false);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, SORAVIK_LV2_URI);

    LoadedPlugin loaded;

    if (found.isEmpty())
    {
        loaded.error = "no LV2 plug-in with URI " SORAVIK_LV2_URI;
        return loaded;
    }

    loaded.instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, loaded.error);
    return loaded;
}
} // namespace

LoadedPlugin load (Format format)
{
    return format == Format::vst3 ? loadVst3() : loadLv2();
}
} // namespace soravik::test
