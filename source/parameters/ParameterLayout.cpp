/*
 * Builds the JUCE parameter layout by adding parameters in a fixed sequence: global settings,
 * per-band blocks, then the conversation settings. Four small helpers turn plain arguments into
 * JUCE parameter objects, while bandId and bandName derive identifiers and display names from a
 * zero-based band index. layout() calls them in ascending version groups from 1 to 5, so the order
 * of the calls is the order of declaration. The ranges, defaults and choice texts are written out
 * here and stand again in the rows of corvanile::parameterTable(), so a change to one belongs in
 * both.
 */
#include "PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The default is given in the parameter's own unit, such as Hz or dB, not as a normalised 0 to 1
// value. A step of 0 leaves the range continuous, because JUCE does not snap when the interval is
// zero; "mix" and "swing" rely on this.
void addFloat (Layout& layout, const juce::String& id, const juce::String& name, float minimum, float maximum,
               float defaultValue, float step, int version)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ id, version }, name, juce::NormalisableRange<float>{ minimum, maximum, step },
        defaultValue));
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue,
              int version)
{
    layout.add (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ id, version }, name, defaultValue));
}

// The parameter's value is the zero-based position in choices, so inserting or reordering texts
// changes what an already stored index selects. New texts keep old values valid when they go at
// the end.
void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex, int version)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ id, version }, name, choices,
                                                              defaultIndex));
}

void addInt (Layout& layout, const juce::String& id, const juce::String& name, int minimum, int maximum,
             int defaultValue, int version)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{ id, version }, name, minimum,
                                                           maximum, defaultValue));
}

// Display names count bands from 1 while the code counts from 0: bandName (2, "Depth") gives "Band
// 3 Depth".
juce::String bandName (int band, const juce::String& suffix)
{
    return "Band " + juce::String (band + 1) + " " + suffix;
}

// The position of each text is the band index itself, so the order must follow the band order used
// by the loops below. Both the interaction source and the conversation leader store an index into
// this list.
const juce::StringArray bandNames{ "Bass", "Body", "Presence", "Air" };

constexpr int conversationVersion = 5;
} // namespace

// The identifier keeps the zero-based index, so band 0 with "num" becomes "b0_num" although its
// display name says "Band 1". Values are saved and looked up under this text, so changing the
// pattern would cut saved state off from its parameters.
juce::String CorvanileProcessor::bandId (int band, const juce::String& name)
{
    return "b" + juce::String (band) + "_" + name;
}

juce::AudioProcessorValueTreeState::ParameterLayout CorvanileProcessor::layout()
{
    using corvanile::maxSteps;
    using corvanile::numBands;

    Layout layout;

    // Per-band float with version 1, named "Band N <suffix>".
    auto addBandFloat = [&layout] (int band, const juce::String& name, const juce::String& suffix,
                                   float minimum, float maximum, float defaultValue, float step) {
        addFloat (layout, bandId (band, name), bandName (band, suffix), minimum, maximum, defaultValue, step,
                  1);
    };

    addBool (layout, "sync", "Host sync", true, 1);
    addFloat (layout, "bpm", "Internal tempo", 30.0f, 300.0f, 120.0f, 0.1f, 1);
    addFloat (layout, "mix", "Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1);
    addFloat (layout, "output", "Output dB", -24.0f, 12.0f, 0.0f, 0.1f, 1);
    addFloat (layout, "stereo", "Right channel phase (steps)", 0.0f, 2.0f, 0.0f, 0.01f, 1);
    addFloat (layout, "swing", "Swing", 0.0f, 1.0f, 0.0f, 0.0f, 1);
    // The three crossover ranges do not overlap: the first ends at 800 Hz, the second runs from
    // 900 to 5000 Hz and the third starts at 5500 Hz. The cut frequencies therefore stay in
    // ascending order at every setting, with no cross-check between parameters.
    addFloat (layout, "cut1", "Bass crossover Hz", 60.0f, 800.0f, 220.0f, 1.0f, 1);
    addFloat (layout, "cut2", "Body crossover Hz", 900.0f, 5000.0f, 1800.0f, 1.0f, 1);
    addFloat (layout, "cut3", "Air crossover Hz", 5500.0f, 16000.0f, 8000.0f, 1.0f, 1);

    // Each column of these three arrays describes one band. The denominator is an index into {
    // "4", "8", "16" }, so the first band is 7/8 with 14 steps and the second is 5/4 with 20,
    // which in both cases makes a step one sixteenth note of the meter.
    constexpr int defaultNumerators[numBands]{ 7, 5, 4, 3 };
    constexpr int defaultDenominatorIndex[numBands]{ 1, 0, 0, 0 };
    constexpr int defaultSteps[numBands]{ 14, 20, 16, 12 };

    for (int b = 0; b < numBands; ++b)
    {
        addInt (layout, bandId (b, "num"), bandName (b, "Meter numerator"), 1, 16, defaultNumerators[b], 1);
        addChoice (layout, bandId (b, "den"), bandName (b, "Meter denominator"), { "4", "8", "16" },
                   defaultDenominatorIndex[b], 1);
        // The upper limit of 32 has to agree with maxSteps, because the loop below declares that
        // many step values for each band.
        addInt (layout, bandId (b, "steps"), bandName (b, "Steps"), 1, 32, defaultSteps[b], 1);
        addBandFloat (b, "phase", "Phase", 0.0f, 1.0f, 0.0f, 0.001f);
        addBandFloat (b, "width", "Gate length", 0.05f, 1.0f, 0.65f, 0.01f);
        addBandFloat (b, "attack", "Attack ms", 0.5f, 150.0f, 4.0f, 0.1f);
        addBandFloat (b, "release", "Release ms", 0.5f, 250.0f, 25.0f, 0.1f);
        addBandFloat (b, "depth", "Depth", 0.0f, 1.0f, 1.0f, 0.01f);
        addBandFloat (b, "gain", "Gain dB", -24.0f, 12.0f, 0.0f, 0.1f);
        addBool (layout, bandId (b, "solo"), bandName (b, "Solo"), false, 1);
        addBool (layout, bandId (b, "mute"), bandName (b, "Mute"), false, 1);

        // All maxSteps values are declared even for a band that starts with fewer steps, since the
        // step count can be raised later while the set of parameters stays fixed. For band 1 the
        // default is 1.0 at steps 0, 3, 6, 9, 12 and 13, the last because (13 + 1) is divisible by
        // 7.
        for (int j = 0; j < maxSteps; ++j)
            addBandFloat (b, "s" + juce::String (j), "Step " + juce::String (j + 1), 0.0f, 1.0f,
                          corvanile::defaultVelocity (b, j), 0.01f);
    }

    // Later version groups follow the complete version 1 block and run their own band loops.
    // Merging them into the loop above would shift the position of the parameters declared before
    // them.
    addFloat (layout, "evolve", "Evolution amount", 0.0f, 1.0f, 0.0f, 0.01f, 2);
    addFloat (layout, "seed", "Evolution seed", 1.0f, 999.0f, 17.0f, 1.0f, 2);
    addChoice (layout, "returnBars", "Evolution return period", { "2 bars", "4 bars", "8 bars", "16 bars" },
               2, 2);

    for (int b = 0; b < numBands; ++b)
    {
        addChoice (layout, bandId (b, "relation"), bandName (b, "Interaction"),
                   { "Independent", "Yield", "Answer", "Accent" }, 0, 2);
        // The default source is the preceding band, wrapping around: band 0 gets (0 + 3) % 4 = 3
        // and band 1 gets 0. No band starts with itself as its source.
        addChoice (layout, bandId (b, "source"), bandName (b, "Interaction source"), bandNames,
                   (b + 3) % numBands, 2);
        addFloat (layout, bandId (b, "interaction"), bandName (b, "Interaction amount"), 0.0f, 1.0f, 0.7f,
                  0.01f, 2);

        // Step 0 alone starts protected; the other 31 locks of each band start off.
        for (int j = 0; j < maxSteps; ++j)
            addBool (layout, bandId (b, "lock" + juce::String (j)),
                     bandName (b, "Protect step " + juce::String (j + 1)), j == 0, 2);
    }

    addBool (layout, "motion", "Motion enabled", false, 3);

    for (int b = 0; b < numBands; ++b)
        addChoice (layout, bandId (b, "reply"), bandName (b, "Reply delay"),
                   { "1/2 step", "1 step", "2 steps", "4 steps" }, 1, 3);

    addBool (layout, "autoLevel", "Gate volume compensation", true, 4);
    addFloat (layout, "makeupMax", "Maximum compensation dB", 0.0f, 12.0f, 6.0f, 0.1f, 4);

    for (int b = 0; b < numBands; ++b)
    {
        addChoice (layout, bandId (b, "stepMode"), bandName (b, "Step timing"),
                   { "Cycle divisions", "Fixed note length" }, 0, 4);
        addChoice (layout, bandId (b, "rate"), bandName (b, "Fixed note length"),
                   { "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T" }, 2, 4);
    }

    // Conversation engine. Every section starts switched off, so a document without these
    // parameters plays exactly as it did before the engine existed.
    constexpr float defaultAmounts[5]{ 0.7f, 0.6f, 0.5f, 0.6f, 0.5f };

    // defaultAmounts is read with the same index as conversationSections, so both need the same
    // length and order. The section "Relay" yields "convRelayOn" and "convRelayAmount" with a
    // default of 0.7, and its display name uses the lower-case form.
    for (size_t s = 0; s < corvanile::conversationSections.size(); ++s)
    {
        const juce::String section (corvanile::conversationSections[s]);
        addBool (layout, "conv" + section + "On", "Conversation " + section.toLowerCase(), false,
                 conversationVersion);
        addFloat (layout, "conv" + section + "Amount", "Conversation " + section.toLowerCase() + " amount",
                  0.0f, 1.0f, defaultAmounts[s], 0.01f, conversationVersion);
    }

    addChoice (layout, "convStyle", "Relay style", { "Echo", "Contrast", "Complete" }, 0,
               conversationVersion);
    addChoice (layout, "convCapacity", "Pocket budget", { "1 voice", "2 voices", "3 voices", "4 voices" }, 1,
               conversationVersion);
    addChoice (layout, "convBars", "Conversation phrase length", { "2 bars", "4 bars", "8 bars" }, 1,
               conversationVersion);
    addChoice (layout, "convForm", "Phrase form", { "Build + Fill", "Call + Rest", "Rise + Reset" }, 0,
               conversationVersion);
    addChoice (layout, "convPath", "Handoff path", { "Forward", "Reverse", "Pendulum" }, 0,
               conversationVersion);
    addChoice (layout, "convTogether", "Ensemble mode",
               { "Unison accents", "Shared breath", "Accents + Breath" }, 2, conversationVersion);
    addChoice (layout, "convLeader", "Conversation leader", bandNames, 1, conversationVersion);
    addChoice (layout, "convTurn", "Turn length", { "Half bar", "1 bar", "2 bars" }, 1, conversationVersion);

    for (int b = 0; b < numBands; ++b)
    {
        addBool (layout, bandId (b, "convJoin"), bandName (b, "Conversation join"), true,
                 conversationVersion);
        addBool (layout, bandId (b, "convProtect"), bandName (b, "Keep rhythm"), false, conversationVersion);
        addFloat (layout, bandId (b, "convPriority"), bandName (b, "Conversation priority"), 0.0f, 1.0f, 0.5f,
                  0.01f, conversationVersion);
    }

    // The layout owns the parameters through unique pointers and cannot be copied, so it leaves
    // the function by move or by construction in place.
    return layout;
}
