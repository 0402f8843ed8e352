#include "StateTestSupport.h"
#include "state/PresetFiles.h"

#include <functional>

// The session document and the preset file of a few sounds, byte for byte as this build writes them.
// Hosts and users keep these files for years: any change to their bytes for the same sound is a
// change of format, not a refactor. Set SORAVIK_WRITE_GOLDEN=1 to write the files after a deliberate
// change of format.
namespace
{
using namespace soravik::test;

struct Sound
{
    const char* name;
    std::function<void (CorvanileProcessor&)> make;
};

const Sound sounds[]{
    { "factory-clean-sixteenths", [] (CorvanileProcessor&) {} },
    { "edited-soft-replies",
      [] (CorvanileProcessor& processor)
      {
          processor.session().loadFactoryPreset (9);
          processor.session().set ("b2_gain", -6.0f);
          processor.session().set ("b1_steps", 11.0f);
          processor.session().set ("b3_relation", 2.0f);
          processor.session().set ("convRelayOn", 1.0f);
          processor.session().set ("swing", 0.123456f);
          processor.session().setInterfaceScale (1.25f);
      } },
    { "legacy-crossover-bypassed",
      [] (CorvanileProcessor& processor)
      {
          processor.session().loadFactoryPreset (20);
          processor.session().setProcessingRevision (1);
          processor.session().setLegacyHeight (true);
          processor.getBypassParameter()->setValueNotifyingHost (1.0f);
      } },
};

juce::File goldenFile (const juce::String& name)
{
    return juce::File (SORAVIK_FIXTURES_DIR).getChildFile ("golden").getChildFile (name);
}

void expectSameBytes (const juce::MemoryBlock& written, const juce::String& name)
{
    const auto file = goldenFile (name);

    if (juce::SystemStats::getEnvironmentVariable ("SORAVIK_WRITE_GOLDEN", {}) == "1")
        ASSERT_TRUE (file.replaceWithData (written.getData(), written.getSize())) << name;

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << name;
    EXPECT_TRUE (written == stored) << name << ": " << written.getSize() << " bytes written, "
                                    << stored.getSize() << " stored";
}
} // namespace

TEST (GoldenDocuments, SessionDocumentsAndPresetFilesKeepTheirBytes)
{
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.name);

        CorvanileProcessor processor;
        sound.make (processor);

        expectSameBytes (sessionBlob (processor), juce::String (sound.name) + ".session");

        const juce::TemporaryFile preset (".corvanile");
        juce::String error;
        ASSERT_TRUE (corvanile::writePresetFile (processor.session(), preset.getFile(), error)) << error;
        juce::MemoryBlock presetBytes;
        ASSERT_TRUE (preset.getFile().loadFileAsData (presetBytes));
        expectSameBytes (presetBytes, juce::String (sound.name) + ".corvanile");
    }
}
