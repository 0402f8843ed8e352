/*
 * Loads the factory presets into a real processor and compares the result with tables read from
 * fixture files. Bank holds the tables, and expectedValues layers them over the parameter defaults
 * to predict every parameter after a load. disturb first leaves stray values behind, so the main
 * test shows both what a load resets and what it keeps. The remaining tests pin step protection,
 * velocities, index clamping, the modified and recall states, and the absence of needless host
 * notifications.
 */
#include "presets/FactoryBank.h"
#include "../state/StateTestSupport.h"
#include "editor/ParameterValues.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
using namespace soravik::test;

using Rows = std::vector<juce::StringArray>;

// Tab-separated tables of the factory bank, written from the sound designer's tables.
Rows readTable (const char* name)
{
    // A missing file reads as an empty string and gives no rows. For the preset, band and motion
    // tables the row counts asserted in the first test then fail, instead of the comparison
    // running on nothing.
    const auto file = juce::File (SORAVIK_FIXTURES_DIR).getChildFile ("presets").getChildFile (name);
    Rows rows;

    // Blank lines and lines starting with # are dropped. Empty cells are kept as empty tokens, so
    // later columns do not shift.
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.isNotEmpty() && !line.startsWith ("#"))
            rows.push_back (juce::StringArray::fromTokens (line, "\t", ""));

    return rows;
}

// The order of the names is the band index, and the match is case-sensitive. An unknown name gives
// -1.
int bandNumber (const juce::String& name)
{
    return juce::StringArray{ "BASS", "BODY", "PRESENCE", "AIR" }.indexOf (name);
}

// Turns a text from the tables into the index that the parameter stores. It uses EXPECT because a
// gtest ASSERT cannot be used in a function that returns a value. A wrong identifier or text is
// therefore reported and the function goes on, returning -1.
float choiceIndex (CorvanileProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.session().tree().getParameter (id));
    EXPECT_NE (choice, nullptr) << id;
    const int index = choice == nullptr ? -1 : choice->choices.indexOf (text);
    EXPECT_GE (index, 0) << id << " has no choice " << text;
    return (float) index;
}

ParameterValues defaultValues (CorvanileProcessor& processor)
{
    ParameterValues values;

    // getDefaultValue is normalised to 0 to 1, while the tables use real units, so the default is
    // converted here.
    for (auto* entry : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (entry))
            values[parameter->paramID] = parameter->convertFrom0to1 (parameter->getDefaultValue());

    return values;
}

// Reads all five tables on construction. A row of presets is found by its position, whereas the
// rows of the other tables carry the preset number in column 0 and are searched for it.
struct Bank
{
    Rows presets = readTable ("factory_presets.tsv");
    Rows bands = readTable ("factory_bands.tsv");
    Rows motion = readTable ("factory_motion.tsv");
    Rows timing = readTable ("factory_timing.tsv");
    Rows crossovers = readTable ("factory_crossovers.tsv");
};

// What every parameter must hold after loading preset `index`: its default, unless the tables
// name it; "sync" and "bpm" keep what they had.
ParameterValues expectedValues (CorvanileProcessor& processor, const Bank& bank, int index, float sync,
                                float bpm)
{
    // The layers go from general to specific: defaults, the preset's global row, neutral values
    // for every band, then the timing, band and motion rows. Later writes replace earlier ones, so
    // the order matters.
    auto expected = defaultValues (processor);
    const auto band = [] (int b, const juce::String& name) { return corvanile::bandIdentifier (b, name); };

    expected["sync"] = sync;
    expected["bpm"] = bpm;

    const auto& global = bank.presets[(size_t) index];
    expected["output"] = global[3].getFloatValue();
    expected["swing"] = global[4].getFloatValue();
    expected["mix"] = global[5].getFloatValue();
    expected["evolve"] = global[6].getFloatValue();
    expected["returnBars"] = choiceIndex (processor, "returnBars", global[7]);
    expected["seed"] = global[8].getFloatValue();
    expected["motion"] = global[9] == "on" ? 1.0f : 0.0f;
    expected["autoLevel"] = 1.0f;
    expected["makeupMax"] = 4.0f;
    // Evolution above 0 decides further down whether a preset sets its own step protection or
    // keeps the default flags.
    const bool evolving = global[6].getFloatValue() > 0.0f;

    // A preset without a row here is expected to have the default crossovers, even when the
    // parameters held other values before the load.
    for (const auto& row : bank.crossovers)
        if (row[0].getIntValue() == index)
            for (int j = 0; j < 3; ++j)
                expected["cut" + juce::String (j + 1)] = row[j + 1].getFloatValue();

    // Timing and relation values that hold unless a row below names the band: 4/4, fixed note
    // length, no phase offset and no relation.
    for (int b = 0; b < corvanile::numBands; ++b)
    {
        expected[band (b, "num")] = 4.0f;
        expected[band (b, "den")] = choiceIndex (processor, band (b, "den"), "4");
        expected[band (b, "stepMode")] = choiceIndex (processor, band (b, "stepMode"), "Fixed note length");
        expected[band (b, "phase")] = 0.0f;
        expected[band (b, "relation")] = choiceIndex (processor, band (b, "relation"), "Independent");
        expected[band (b, "source")] = choiceIndex (processor, band (b, "source"), "Bass");
        expected[band (b, "interaction")] = 0.0f;
        expected[band (b, "reply")] = choiceIndex (processor, band (b, "reply"), "1 step");
    }

    for (const auto& row : bank.timing)
    {
        if (row[0].getIntValue() != index)
            continue;

        const int b = bandNumber (row[1]);
        expected[band (b, "num")] = row[2].getFloatValue();
        expected[band (b, "den")] = choiceIndex (processor, band (b, "den"), row[3]);
        expected[band (b, "stepMode")] = choiceIndex (processor, band (b, "stepMode"), row[4]);
        expected[band (b, "phase")] = row[5].getFloatValue();
    }

    for (const auto& row : bank.bands)
    {
        if (row[0].getIntValue() != index)
            continue;

        const int b = bandNumber (row[1]);
        const auto pattern = row[2];
        const int steps = row[3].getIntValue();
        // The pattern has one digit per step. The loop below indexes it up to the step count, so
        // the two have to agree.
        EXPECT_EQ (pattern.length(), steps) << "preset " << index << " band " << b;

        expected[band (b, "steps")] = (float) steps;
        expected[band (b, "rate")] = choiceIndex (processor, band (b, "rate"), row[4]);
        expected[band (b, "width")] = row[5].getFloatValue();
        expected[band (b, "attack")] = row[6].getFloatValue();
        expected[band (b, "release")] = row[7].getFloatValue();
        expected[band (b, "depth")] = row[8].getFloatValue();
        expected[band (b, "gain")] = row[9].getFloatValue();

        for (int j = 0; j < corvanile::maxSteps; ++j)
        {
            const auto step = juce::String (j);
            // Digits 0 to 9 map to velocities 0 to 1: '9' gives 1.0 and '6' gives 6/9, about
            // 0.667. Slots past the step count are expected to be 0, so nothing from an earlier
            // pattern remains.
            expected[band (b, "s" + step)] = j < steps ? (float) (pattern[j] - '0') / 9.0f : 0.0f;

            if (evolving)
            {
                // Presets 4 to 7 protect BASS in all 32 slots, not just the playing ones.
                // Elsewhere an evolving preset protects the first and the middle step: 24 steps
                // give 0 and 12, and 7 steps give 0 and 3 because the division rounds down.
                const bool wholeBass = b == 0 && index >= 4 && index <= 7;
                expected[band (b, "lock" + step)] = wholeBass || j == 0 || j == steps / 2 ? 1.0f : 0.0f;
            }
        }
    }

    for (const auto& row : bank.motion)
    {
        if (row[0].getIntValue() != index)
            continue;

        const int b = bandNumber (row[1]);
        expected[band (b, "relation")] = choiceIndex (processor, band (b, "relation"), row[2]);
        expected[band (b, "source")] = choiceIndex (processor, band (b, "source"), row[3]);
        expected[band (b, "interaction")] = row[4].getFloatValue();
        expected[band (b, "reply")] = choiceIndex (processor, band (b, "reply"), row[5]);
    }

    return expected;
}

// Leaves values everywhere that a preset must reset or keep.
void disturb (CorvanileProcessor& processor)
{
    // "sync" and "bpm" are the two values here that a load must keep; they reappear as arguments
    // to expectedValues. The others cover global, band, step and conversation parameters, among
    // them slot 31, which shorter patterns do not play.
    for (const auto& [id, value] :
         std::initializer_list<std::pair<const char*, float>>{ { "sync", 0.0f },
                                                               { "bpm", 97.5f },
                                                               { "stereo", 1.5f },
                                                               { "cut1", 300.0f },
                                                               { "b0_solo", 1.0f },
                                                               { "b3_mute", 1.0f },
                                                               { "b2_lock5", 1.0f },
                                                               { "b1_lock0", 0.0f },
                                                               { "convRelayOn", 1.0f },
                                                               { "convLeader", 3.0f },
                                                               { "b2_convPriority", 0.9f },
                                                               { "b1_s31", 0.5f },
                                                               { "b0_phase", 0.5f } })
        processor.session().set (id, value);
}

TEST (FactoryBank, EveryPresetLoadsExactlyAsTabled)
{
    const Bank bank;
    // There are 24 presets with four bands each, hence 96 band rows.
    ASSERT_EQ (bank.presets.size(), 24u);
    ASSERT_EQ (bank.bands.size(), 96u);
    ASSERT_EQ (bank.motion.size(), 72u);

    CorvanileProcessor processor;

    for (int index = 0; index < corvanile::factoryPresetCount; ++index)
    {
        SCOPED_TRACE ("preset " + juce::String (index));
        const auto& global = bank.presets[(size_t) index];
        // expectedValues picks the global row by position, so the row order must match the numbers
        // in column 0.
        ASSERT_EQ (global[0].getIntValue(), index);

        // Repeated before every load, so each preset has to clean up by itself and cannot benefit
        // from the one before it.
        disturb (processor);
        // The status is set to refused and any pending restart request is taken away. The recalled
        // status and the pending restart checked below can then only come from this load.
        processor.session().setRecallStatus (corvanile::RecallStatus::refused);
        processor.session().takeRestartRequest();

        processor.session().loadFactoryPreset (index);

        EXPECT_EQ (processor.session().presetIdentity().index, index);
        EXPECT_EQ (processor.session().presetTitle(), global[1]);
        EXPECT_EQ (corvanile::presetName (index), global[1]);
        EXPECT_EQ (corvanile::presetCategory (index), global[2]);
        EXPECT_FALSE (processor.session().presetIdentity().modified);
        EXPECT_EQ (processor.session().recallStatus(), corvanile::RecallStatus::recalled);
        EXPECT_TRUE (processor.session().restartRequestPending());

        const auto expected = expectedValues (processor, bank, index, 0.0f, 97.5f);
        const auto actual = parameterValues (processor);
        // With equal sizes and a lookup of every expected identifier below, no parameter can be
        // missing from the comparison or go unnoticed as an extra one.
        ASSERT_EQ (actual.size(), expected.size());

        // Compared as the parameter stores them: a digit velocity of 6/9 lives on the 0.01 grid.
        for (const auto& [id, value] : expected)
        {
            // convertTo0to1 snaps the table value to the parameter's legal steps, so 0.6667
            // becomes 0.67 on the expected side as well.
            auto* parameter = processor.session().tree().getParameter (id);
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->convertTo0to1 (value))
                << id << " is " << actual.at (id) << ", expected " << value;
        }
    }
}

// States the protected steps as plain numbers, independent of the formula in expectedValues, so a
// mistake shared by the formula and the bank would still be seen.
TEST (FactoryBank, ProtectionFollowsTheStepCounts)
{
    struct Protection
    {
        int preset;
        int band;
        std::vector<int> locked;
    };

    std::vector<int> everyStep (32);
    std::iota (everyStep.begin(), everyStep.end(), 0);

    // Steps missing from a list must be unprotected. In preset 6 the middle step moves with the
    // band's length, from 8 to 12 to 16, while BASS is protected throughout.
    const Protection cases[]{
        { 6, 0, everyStep }, { 6, 1, { 0, 8 } },  { 6, 2, { 0, 12 } },
        { 6, 3, { 0, 16 } }, { 17, 0, { 0, 7 } }, { 17, 1, { 0, 5 } },
        { 17, 3, { 0, 7 } }, { 5, 1, { 0 } }, // no evolution: the protect flags keep their defaults
    };

    CorvanileProcessor processor;

    for (const auto& c : cases)
    {
        processor.session().loadFactoryPreset (c.preset);

        for (int step = 0; step < corvanile::maxSteps; ++step)
        {
            const bool locked = std::find (c.locked.begin(), c.locked.end(), step) != c.locked.end();
            EXPECT_EQ (valueOf (processor, corvanile::bandIdentifier (c.band, "lock" + juce::String (step))),
                       locked ? 1.0f : 0.0f)
                << "preset " << c.preset << " band " << c.band << " step " << step;
        }
    }
}

TEST (FactoryBank, PatternsBecomeVelocities)
{
    CorvanileProcessor processor;
    processor.session().loadFactoryPreset (12);

    for (int step = 0; step < corvanile::maxSteps; ++step)
        EXPECT_EQ (valueOf (processor, "b0_s" + juce::String (step)), step < 16 ? 1.0f : 0.0f) << step;

    EXPECT_EQ (valueOf (processor, "b1_s1"), 0.0f);
    // The tolerance is half of the 0.01 grid: 6/9 is stored as 0.67, which is about 0.0033 away.
    EXPECT_NEAR (valueOf (processor, "b1_s4"), 6.0f / 9.0f, 0.005f);

    processor.session().loadFactoryPreset (18);
    // With seven steps the last one played is step 6, so step 7, checked below, is the first slot
    // that must be empty.
    EXPECT_EQ (valueOf (processor, "b3_steps"), 7.0f);
    EXPECT_NEAR (valueOf (processor, "b3_s0"), 6.0f / 9.0f, 0.005f);
    EXPECT_EQ (valueOf (processor, "b3_s4"), 1.0f);
    EXPECT_EQ (valueOf (processor, "b3_s7"), 0.0f);

    // Preset 0 goes first to switch motion off, so the value 1 after preset 21 comes from that
    // load.
    processor.session().loadFactoryPreset (0);
    EXPECT_EQ (valueOf (processor, "motion"), 0.0f);
    processor.session().loadFactoryPreset (21);
    EXPECT_EQ (valueOf (processor, "motion"), 1.0f);
    EXPECT_EQ (valueOf (processor, "b1_relation"), 0.0f);
}

TEST (FactoryBank, IndicesClampAndTextsMatch)
{
    CorvanileProcessor processor;

    // Indices outside 0 to 23 go to the nearest end: -3 loads preset 0 and 99 loads preset 23. The
    // functions for names and categories clamp in the same way.
    processor.session().loadFactoryPreset (-3);
    EXPECT_EQ (processor.session().presetIdentity().index, 0);
    EXPECT_EQ (processor.session().presetTitle(), "Clean Sixteenths");

    processor.session().loadFactoryPreset (99);
    EXPECT_EQ (processor.session().presetIdentity().index, 23);
    EXPECT_EQ (processor.session().presetTitle(), "Restless Machinery");

    EXPECT_EQ (corvanile::presetName (9), "Soft Replies");
    EXPECT_EQ (corvanile::presetName (-1), "Clean Sixteenths");
    EXPECT_EQ (corvanile::presetCategory (23), "EVOLVING TEXTURES");
    EXPECT_EQ (corvanile::presetCategory (40), "EVOLVING TEXTURES");
    // A description is an English line and a Chinese line joined by a newline. The Chinese text
    // goes through CharPointer_UTF8 because a juce::String built from a plain char pointer expects
    // ASCII.
    EXPECT_EQ (corvanile::presetDescription (4),
               "Dry, bright sixteenth ticks with short answers between the beat positions.\n" +
                   juce::String (juce::CharPointer_UTF8 (
                       "乾脆明亮的十六分短點，在拍點之間以短音接話；不加入音場移動。")));

    for (int index = 0; index < corvanile::factoryPresetCount; ++index)
    {
        const auto lines = juce::StringArray::fromLines (corvanile::presetDescription (index));
        ASSERT_EQ (lines.size(), 2) << index;
        EXPECT_TRUE (
            lines[0].containsOnly (" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.;'-/&"))
            << index;
        EXPECT_TRUE (lines[1].getLastCharacter() == 0x3002) << index; // a Chinese full stop ends the line
    }
}

TEST (FactoryBank, LoadingMarksTheSoundUneditedAndFreshInstancesStartOnPresetZero)
{
    CorvanileProcessor fresh;
    EXPECT_EQ (fresh.session().presetIdentity().index, 0);
    EXPECT_EQ (fresh.session().presetTitle(), "Clean Sixteenths");
    EXPECT_FALSE (fresh.session().presetIdentity().modified);
    EXPECT_EQ (fresh.session().recallStatus(), corvanile::RecallStatus::recalled);

    CorvanileProcessor processor;
    processor.session().loadFactoryPreset (5);
    // This snapshot is compared after an edit and a reload, which shows that reloading the same
    // preset restores every value and not just the edited one.
    const auto loaded = parameterValues (processor);

    processor.session().set ("b1_width", 0.3f);
    EXPECT_TRUE (processor.session().presetIdentity().modified);

    processor.session().loadFactoryPreset (5);
    EXPECT_FALSE (processor.session().presetIdentity().modified);
    EXPECT_TRUE (parameterValues (processor) == loaded);

    // A failed recall is reported until the next good load.
    processor.setStateInformation ("garbage!!", 9);
    // The nine bytes passed above are not a valid state. The refused status has to last until
    // loadFactoryPreset succeeds.
    EXPECT_EQ (processor.session().recallStatus(), corvanile::RecallStatus::refused);
    processor.session().loadFactoryPreset (1);
    EXPECT_EQ (processor.session().recallStatus(), corvanile::RecallStatus::recalled);
}

TEST (FactoryBank, ReloadingWritesNothingToTheHost)
{
    // Counts parameter notifications only. The second callback is pure virtual in JUCE, so it
    // needs a body even though its events are ignored here.
    struct CountingListener : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    CorvanileProcessor processor;
    // Preset 6 is loaded before the listener is attached, so the writes of this first load are not
    // counted.
    processor.session().loadFactoryPreset (6);

    CountingListener listener;
    processor.addListener (&listener);

    processor.session().loadFactoryPreset (6);
    // Exactly zero is required: a load has to leave out parameters that already hold the right
    // value, or a host would see changes where nothing changed.
    EXPECT_EQ (listener.changes, 0);

    // A different preset must raise the count, which proves that the listener was attached and
    // that the zero above means something.
    processor.session().loadFactoryPreset (7);
    EXPECT_GT (listener.changes, 0);

    // The listener is declared after the processor and so is destroyed first; removing it keeps
    // the processor from holding a dangling pointer.
    processor.removeListener (&listener);
}
} // namespace
