// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting, as a host would, to prove that the
// formats are real: identity, buses, latency, parameters, processing and state through the format layer.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "host/PluginLoading.h"
#include "support/LayoutHost.h"

namespace
{
using soravik::test::Format;
using soravik::test::load;

// Reference parameter names from the product's own layout, in host order.
juce::StringArray layoutNames()
{
    soravik::test::LayoutHost layout;
    juce::StringArray names;

    for (auto* parameter : layout.getParameters())
        names.add (parameter->getName (256));

    return names;
}

class HostedPlugin : public testing::TestWithParam<Format>
{
};

TEST_P (HostedPlugin, LoadsWithProductIdentityAndStereoBuses)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    EXPECT_EQ (plugin.getName(), "SORAVIK");
    EXPECT_EQ (plugin.getPluginDescription().manufacturerName, "Ostrel Audio");
    // LV2 class labels come from the LV2 core bundle Debian installs with lv2-dev.
    const juce::String category = GetParam() == Format::vst3 ? "Fx" : "Gate Plugin";
    EXPECT_EQ (plugin.getPluginDescription().category, category) << "hosts sort effects by category";

    // JUCE's LV2 host does not read a version from the bundle.
    if (GetParam() == Format::vst3)
        EXPECT_EQ (plugin.getPluginDescription().version, "0.20.5");

    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    ASSERT_EQ (plugin.getBusCount (true), 1);
    ASSERT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_P (HostedPlugin, ExposesEveryParameterInLayoutOrder)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;

    const auto expected = layoutNames();
    const auto& parameters = loaded.instance->getParameters();

    // Both formats export one bypass control besides the layout: the processor's own switch (VST3
    // lists it last, LV2 first).
    ASSERT_EQ (parameters.size(), expected.size() + 1);
    juce::StringArray names;

    for (auto* parameter : parameters)
        names.add (parameter->getName (256));

    ASSERT_EQ (names.indexOf ("Bypass"), GetParam() == Format::vst3 ? expected.size() : 0);
    names.remove (names.indexOf ("Bypass"));

    if (GetParam() == Format::vst3)
    {
        for (int i = 0; i < expected.size(); ++i)
            ASSERT_EQ (names[i], expected[i]) << "parameter " << i;
    }
    else
    {
        // LV2 control ports are listed in the bundle's own order; the set is the layout's.
        auto sortedExpected = expected;
        names.sort (false);
        sortedExpected.sort (false);
        EXPECT_EQ (names, sortedExpected);
    }
}

TEST_P (HostedPlugin, ProcessesAtSeveralRatesAndBlockSizes)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    struct Case
    {
        double rate;
        int block;
        int latency;
    };

    for (const auto& run :
         { Case{ 44100.0, 64, 1005 }, Case{ 48000.0, 512, 1088 }, Case{ 96000.0, 1024, 2176 } })
    {
        plugin.setPlayConfigDetails (2, 2, run.rate, run.block);
        plugin.prepareToPlay (run.rate, run.block);

        juce::AudioBuffer<float> buffer (2, run.block);
        juce::MidiBuffer midi;
        double peak = 0.0;
        const int blocks = (int) (run.rate * 0.5) / run.block + 1;

        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < run.block; ++n)
                    buffer.setSample (c, n, 0.25f * (float) std::sin (0.05 * (b * run.block + n)));

            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < run.block; ++n)
                {
                    const float sample = buffer.getSample (c, n);
                    ASSERT_TRUE (std::isfinite (sample));
                    peak = std::max (peak, (double) std::abs (sample));
                }
        }

        EXPECT_GT (peak, 0.01) << "no output at " << run.rate;

        // Hosts learn of a latency change asynchronously (a VST3 message, an LV2 output port).
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (plugin.getLatencySamples(), run.latency) << run.rate;
        plugin.releaseResources();
    }
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (256) == name)
            return parameter;

    return nullptr;
}

void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

void runOneBlock (juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);
    processOneBlock (plugin);
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheFormatLayer)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    const juce::String names[]{ "Internal tempo", "Band 1 Meter numerator" };
    const float values[]{ 0.25f, 0.8f };

    for (int i = 0; i < 2; ++i)
    {
        auto* parameter = parameterNamed (plugin, names[i]);
        ASSERT_NE (parameter, nullptr) << names[i];
        parameter->setValueNotifyingHost (values[i]);
    }

    runOneBlock (plugin); // an LV2 plug-in reads its control ports while it runs
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto second = load (GetParam());
    ASSERT_NE (second.instance, nullptr) << second.error;
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second.instance);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR (parameterNamed (*second.instance, names[i])->getValue(),
                     parameterNamed (plugin, names[i])->getValue(), 1.0e-6f)
            << names[i];
}

// The programs a host lists. JUCE's VST3 host lists a plug-in's programs only through a
// program-change parameter, which JUCE's VST3 wrapper adds only for two or more programs, so the
// VST3 program list is read from the component's unit information, as other hosts read it.
juce::StringArray listedPrograms (juce::AudioPluginInstance& plugin, Format format)
{
    juce::StringArray names;

    if (format == Format::lv2)
    {
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (plugin.getProgramName (i));

        return names;
    }

    using namespace Steinberg;
    auto* component = static_cast<Vst::IComponent*> (plugin.getPlatformSpecificData());
    Vst::IUnitInfo* units = nullptr;

    if (component == nullptr ||
        component->queryInterface (Vst::IUnitInfo::iid, (void**) &units) != kResultOk || units == nullptr)
        return names;

    for (int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Vst::ProgramListInfo info{};

        if (units->getProgramListInfo (list, info) != kResultOk)
            continue;

        for (int32 program = 0; program < info.programCount; ++program)
        {
            Vst::String128 name{};

            if (units->getProgramName (info.id, program, name) == kResultOk)
            {
                const auto* text = reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name);
                names.add (juce::String (juce::CharPointer_UTF16 (text)));
            }
        }
    }

    units->release();
    return names;
}

TEST_P (HostedPlugin, ListsOneNamedProgram)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;

    EXPECT_EQ (listedPrograms (*loaded.instance, GetParam()), juce::StringArray ("Default"));
}

TEST_P (HostedPlugin, HostBypassSurvivesTheSessionState)
{
    // JUCE's LV2 host re-creates the plug-in in prepareToPlay from the control ports' last values,
    // so the bypass is switched between blocks, as a host's automation would.
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    runOneBlock (plugin);

    auto restored = load (GetParam());
    ASSERT_NE (restored.instance, nullptr) << restored.error;
    runOneBlock (*restored.instance);

    for (const float value : { 1.0f, 0.0f })
    {
        bypass->setValueNotifyingHost (value);
        processOneBlock (plugin);
        juce::MemoryBlock state;
        plugin.getStateInformation (state);

        restored.instance->setStateInformation (state.getData(), (int) state.getSize());
        processOneBlock (*restored.instance);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (restored.instance->getBypassParameter()->getValue(), value) << "bypass " << value;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values (Format::vst3, Format::lv2),
                          [] (const testing::TestParamInfo<Format>& info) {
                              return info.param == Format::vst3 ? std::string ("VST3") : std::string ("LV2");
                          });
} // namespace
