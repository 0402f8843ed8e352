/*
 * Checks that Stage values survive saving and recall, and that documents written before the Stage
 * existed or at state version 1 are adapted when they load. Sounds travel from a source processor
 * or a stored fixture into a newly built target, through setStateInformation or readPresetFile,
 * and the parameter values are compared afterwards. documentWith and restore serve the version
 * test, which needs control over the version number a document carries; goldenFile finds the
 * stored fixtures.
 */
#include "state/PresetFiles.h"
#include "unit/state/StateTestSupport.h"

using namespace soravik::test;

namespace
{
// A document of the current sound with its version and some Stage values replaced.
juce::ValueTree documentWith (CorvanileProcessor& source, int stateVersion,
                              const std::map<juce::String, double>& values)
{
    auto state = sessionState (source);
    // The number is overwritten on a document in the current layout, so an upgrade that depends on
    // the version runs against values the test chose.
    state.setProperty ("stateVersion", stateVersion, nullptr);
    for (const auto& [id, value] : values)
        paramEntry (state, id).setProperty ("value", value, nullptr);
    return state;
}

void restore (CorvanileProcessor& target, const juce::ValueTree& state)
{
    // The document goes back to text and into a host blob, so the target takes the same path as a
    // recall by a host, including any upgrade of older versions.
    const auto blob = blobFor (state.createXml()->toString());
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    // Any status other than refused passes here. The assertion returns from this helper alone, so
    // the caller still runs its own checks after a failure.
    ASSERT_NE (target.session().recallStatus(), corvanile::RecallStatus::refused);
}

juce::File goldenFile (const juce::String& name)
{
    return juce::File (SORAVIK_FIXTURES_DIR).getChildFile ("golden").getChildFile (name);
}
} // namespace

TEST (StageState, StageValuesRoundTripThroughSessionsAndPresetFiles)
{
    // The values cover several bands, first and later step indices, negative numbers and choices
    // stored as whole numbers.
    const std::map<juce::String, float> edits{ { "stageMaster", 1.0f },    { "spaceMode", 1.0f },
                                               { "b1_renderer", 3.0f },    { "b1_spaceRule", 4.0f },
                                               { "b2_x5", -0.375f },       { "b2_y5", 0.5f },
                                               { "b3_z31", 0.25f },        { "b0_e0", 0.125f },
                                               { "b0_orbitTilt", -33.3f }, { "b3_spaceSeed", 421.0f } };
    CorvanileProcessor source;
    for (const auto& [id, value] : edits)
        source.session().set (id, value);

    CorvanileProcessor viaSession;
    const auto blob = sessionBlob (source);
    viaSession.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (viaSession.session().recallStatus(), corvanile::RecallStatus::recalled);

    const juce::TemporaryFile file (".corvanile");
    juce::String error;
    ASSERT_TRUE (corvanile::writePresetFile (source.session(), file.getFile(), error)) << error;
    CorvanileProcessor viaPreset;
    ASSERT_TRUE (corvanile::readPresetFile (viaPreset.session(), file.getFile(), error)) << error;

    for (const auto& [id, value] : edits)
    {
        // Floats near 33 lie about 3.8e-6 apart, so for b0_orbitTilt at -33.3 the tolerance of
        // 1e-6 accepts nothing but the identical float.
        EXPECT_NEAR (valueOf (viaSession, id), value, 1.0e-6f) << id;
        EXPECT_NEAR (valueOf (viaPreset, id), value, 1.0e-6f) << id;
    }
    // The whole map is compared too, which catches a parameter outside the edit list that changed
    // on the way.
    EXPECT_EQ (parameterValues (viaSession), parameterValues (source));
}

TEST (StageState, DocumentsFromBeforeTheStageLoadWithTheStageOff)
{
    // Written by the build before the Stage parameters existed: the same sounds as the goldens.
    for (const char* name :
         { "factory-clean-sixteenths", "edited-soft-replies", "legacy-crossover-bypassed" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock old;
        ASSERT_TRUE (
            goldenFile ("before-stage").getChildFile (juce::String (name) + ".session").loadFileAsData (old));
        // Old and current documents of the same sound go into separate processors, so neither load
        // can hide what the other left out.
        CorvanileProcessor fromOld;
        fromOld.setStateInformation (old.getData(), (int) old.getSize());
        ASSERT_EQ (fromOld.session().recallStatus(), corvanile::RecallStatus::recalled);

        juce::MemoryBlock current;
        ASSERT_TRUE (goldenFile (juce::String (name) + ".session").loadFileAsData (current));
        CorvanileProcessor fromCurrent;
        fromCurrent.setStateInformation (current.getData(), (int) current.getSize());

        // Everything as stored; the Stage off; only the depth range reads as none.
        EXPECT_EQ (parameterValues (fromOld), withoutStageDepth (parameterValues (fromCurrent)));
        EXPECT_EQ (valueOf (fromOld, "stageMaster"), 0.0f);

        juce::String error;
        CorvanileProcessor fromOldPreset;
        ASSERT_TRUE (corvanile::readPresetFile (
            fromOldPreset.session(),
            goldenFile ("before-stage").getChildFile (juce::String (name) + ".corvanile"), error))
            << error;
        EXPECT_EQ (valueOf (fromOldPreset, "stageMaster"), 0.0f);
        EXPECT_EQ (valueOf (fromOldPreset, "b2_nearRange"), 0.0f);
    }
}

TEST (StageState, VersionOneDocumentsUnmirrorReverseBandsUnderPanOnly)
{
    // Bands 0 to 2 are reversed and band 3 is not, and the same 0.4 is stored at x3 in all four,
    // so a difference after loading comes from the band's own rule.
    CorvanileProcessor source;
    const std::map<juce::String, double> values{
        { "panOnly", 1.0 },
        // Band 0: Steps, reversed: its stored positions were mirrored.
        { "b0_orbitReverse", 1.0 },
        { "b0_spaceRule", 1.0 },
        { "b0_x3", 0.4 },
        { "b0_x31", -0.75 },
        // Band 1: an orbit ignores its stored positions.
        { "b1_orbitReverse", 1.0 },
        { "b1_spaceRule", 4.0 },
        { "b1_x3", 0.4 },
        // Band 2: random placement stores none.
        { "b2_orbitReverse", 1.0 },
        { "b2_spaceRandom", 1.0 },
        { "b2_x3", 0.4 },
        // Band 3: not reversed.
        { "b3_x3", 0.4 },
    };

    struct Case
    {
        int version;
        bool panOnly;
        float band0x3;
    };
    // The sign flips just when the document is version 1 and panOnly is on: 0.4 becomes -0.4.
    // Version 2, or version 1 with panOnly off, keeps 0.4.
    const Case cases[] = { { 1, true, -0.4f }, { 2, true, 0.4f }, { 1, false, 0.4f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "version " << c.version << " panOnly " << c.panOnly);
        auto document = values;
        document["panOnly"] = c.panOnly ? 1.0 : 0.0;
        CorvanileProcessor target;
        restore (target, documentWith (source, c.version, document));
        EXPECT_FLOAT_EQ (valueOf (target, "b0_x3"), c.band0x3);
        // Index 31 must follow index 3: where band0x3 is -0.4, the stored -0.75 is expected as
        // 0.75, otherwise it stays -0.75.
        EXPECT_FLOAT_EQ (valueOf (target, "b0_x31"), c.band0x3 < 0 ? 0.75f : -0.75f);
        EXPECT_FLOAT_EQ (valueOf (target, "b0_y3"), 0.0f);
        EXPECT_FLOAT_EQ (valueOf (target, "b1_x3"), 0.4f);
        EXPECT_FLOAT_EQ (valueOf (target, "b2_x3"), 0.4f);
        EXPECT_FLOAT_EQ (valueOf (target, "b3_x3"), 0.4f);
    }
}
