/*
 * Builds a list of parameter descriptions as plain data and finds single rows by identifier.
 * buildTable() drives a TableBuilder whose methods append one ParameterSpec per call, so the order
 * of the calls becomes the order of the rows. parameterTable() builds that list once and returns
 * the same vector afterwards, and findParameter() keeps an index of pointers into it, which relies
 * on the rows staying in place once built. bandParameterId() forms the identifiers of band rows,
 * both while building and for callers that want to look one up.
 */
#include "parameters/ParameterTable.h"

#include <unordered_map>

namespace corvanile
{
namespace
{
constexpr int conversationVersion = 5;
// Version hints rise with each group appended to the list, and the Stage rows carry the highest
// one.
constexpr int stageVersion = 6;

const std::vector<std::string> bandNames{ "Bass", "Body", "Presence", "Air" };

std::string bandName (int band, const std::string& suffix)
{
    return "Band " + std::to_string (band + 1) + " " + suffix;
}

// The argument is taken by value and changed in place, so the caller's string keeps its capitals.
// That matters below, where the same section text also forms the identifier. The conversion covers
// A to Z alone and does not depend on the locale.
std::string lowerCase (std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    return text;
}

// Collects the rows while the table is being built. Numbers of each kind are stored as float, so
// one row type can describe switches, integers and choice indices alike. The methods neither check
// that a default lies within its range nor look for repeated identifiers; that is up to the calls
// in buildTable().
struct TableBuilder
{
    std::vector<ParameterSpec> rows;

    void decimal (std::string id, std::string name, float minimum, float maximum, float defaultValue,
                  float step, int version)
    {
        // The values are matched to the members of ParameterSpec by position, here and in the
        // other methods. A new member in the middle of that struct would shift the values after
        // it, so it has to be added to each of these lists as well.
        rows.push_back ({ std::move (id),
                          std::move (name),
                          ParameterKind::decimal,
                          minimum,
                          maximum,
                          defaultValue,
                          step,
                          version,
                          {} });
    }

    // A switch is stored as the range 0 to 1 with step 1, and its default becomes exactly 0.0 or
    // 1.0, on the correct side of the 0.5 threshold used for reading.
    void toggle (std::string id, std::string name, bool defaultValue, int version)
    {
        rows.push_back ({ std::move (id),
                          std::move (name),
                          ParameterKind::toggle,
                          0.0f,
                          1.0f,
                          defaultValue ? 1.0f : 0.0f,
                          1.0f,
                          version,
                          {} });
    }

    // The integer limits become floats without loss at the sizes used here, the largest being 999,
    // and a step of 1 keeps the range on whole numbers.
    void whole (std::string id, std::string name, int minimum, int maximum, int defaultValue, int version)
    {
        rows.push_back ({ std::move (id),
                          std::move (name),
                          ParameterKind::whole,
                          (float) minimum,
                          (float) maximum,
                          (float) defaultValue,
                          1.0f,
                          version,
                          {} });
    }

    void choices (std::string id, std::string name, std::vector<std::string> texts, int defaultIndex,
                  int version)
    {
        // The maximum is the last valid index, so three texts give the range 0 to 2. It is worked
        // out before texts is moved into the row, and the size is converted to float before the
        // subtraction so that it cannot wrap as an unsigned number. An empty list would give a
        // maximum of -1, so at least one text is needed.
        const float last = (float) texts.size() - 1.0f;
        rows.push_back ({ std::move (id), std::move (name), ParameterKind::choice, 0.0f, last,
                          (float) defaultIndex, 1.0f, version, std::move (texts) });
    }

    // A per-band float with version 1, named "Band N <suffix>".
    void bandDecimal (int band, const std::string& name, const std::string& suffix, float minimum,
                      float maximum, float defaultValue, float step)
    {
        decimal (bandParameterId (band, name), bandName (band, suffix), minimum, maximum, defaultValue, step,
                 1);
    }
};

// Appends the rows in host order: 339 core rows of versions 1 to 4, then 30 conversation rows,
// then 572 Stage rows, 941 in total. The first two counts match coreParameterCount and
// conversationParameterCount, and the last equals stageParameterCount, so adding or removing a row
// means updating the constant for its block.
std::vector<ParameterSpec> buildTable()
{
    TableBuilder table;

    table.toggle ("sync", "Host sync", true, 1);
    table.decimal ("bpm", "Internal tempo", 30.0f, 300.0f, 120.0f, 0.1f, 1);
    table.decimal ("mix", "Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1);
    table.decimal ("output", "Output dB", -24.0f, 12.0f, 0.0f, 0.1f, 1);
    table.decimal ("stereo", "Right channel phase (steps)", 0.0f, 2.0f, 0.0f, 0.01f, 1);
    table.decimal ("swing", "Swing", 0.0f, 1.0f, 0.0f, 0.0f, 1);
    table.decimal ("cut1", "Bass crossover Hz", 60.0f, 800.0f, 220.0f, 1.0f, 1);
    table.decimal ("cut2", "Body crossover Hz", 900.0f, 5000.0f, 1800.0f, 1.0f, 1);
    table.decimal ("cut3", "Air crossover Hz", 5500.0f, 16000.0f, 8000.0f, 1.0f, 1);

    constexpr int defaultNumerators[numBands]{ 7, 5, 4, 3 };
    // These are indices into the denominator texts, not note values: eighthNotes is 1 and selects
    // "8", which gives the first band a 7/8 meter.
    constexpr int defaultDenominators[numBands]{ choice::eighthNotes, choice::quarterNotes,
                                                 choice::quarterNotes, choice::quarterNotes };
    constexpr int defaultSteps[numBands]{ 14, 20, 16, 12 };

    // Rows are grouped by band, with 11 settings and 32 step values each. After the nine global
    // rows, "b0_num" is therefore at index 9 and "b1_num" at index 9 + 43 = 52.
    for (int b = 0; b < numBands; ++b)
    {
        table.whole (bandParameterId (b, "num"), bandName (b, "Meter numerator"), 1, 16, defaultNumerators[b],
                     1);
        table.choices (bandParameterId (b, "den"), bandName (b, "Meter denominator"), { "4", "8", "16" },
                       defaultDenominators[b], 1);
        table.whole (bandParameterId (b, "steps"), bandName (b, "Steps"), 1, maxSteps, defaultSteps[b], 1);
        table.bandDecimal (b, "phase", "Phase", 0.0f, 1.0f, 0.0f, 0.001f);
        table.bandDecimal (b, "width", "Gate length", 0.05f, 1.0f, 0.65f, 0.01f);
        table.bandDecimal (b, "attack", "Attack ms", 0.5f, 150.0f, 4.0f, 0.1f);
        table.bandDecimal (b, "release", "Release ms", 0.5f, 250.0f, 25.0f, 0.1f);
        table.bandDecimal (b, "depth", "Depth", 0.0f, 1.0f, 1.0f, 0.01f);
        table.bandDecimal (b, "gain", "Gain dB", -24.0f, 12.0f, 0.0f, 0.1f);
        table.toggle (bandParameterId (b, "solo"), bandName (b, "Solo"), false, 1);
        table.toggle (bandParameterId (b, "mute"), bandName (b, "Mute"), false, 1);

        // Identifiers count steps from 0 and display names from 1, so "b0_s0" is shown as "Band 1
        // Step 1". For band 0 the starting value is 1.0 at the even steps and at multiples of 7,
        // which adds steps 7 and 21 to the regular pattern.
        for (int j = 0; j < maxSteps; ++j)
            table.bandDecimal (b, "s" + std::to_string (j), "Step " + std::to_string (j + 1), 0.0f, 1.0f,
                               defaultVelocity (b, j), 0.01f);
    }

    // This block starts at index 181, after 9 global rows and 4 * 43 band rows. Its band settings
    // are kept out of the loop above because inserting them there would move the version 1 rows of
    // the later bands.
    table.decimal ("evolve", "Evolution amount", 0.0f, 1.0f, 0.0f, 0.01f, 2);
    table.decimal ("seed", "Evolution seed", 1.0f, 999.0f, 17.0f, 1.0f, 2);
    table.choices ("returnBars", "Evolution return period", { "2 bars", "4 bars", "8 bars", "16 bars" },
                   choice::eightBars, 2);

    for (int b = 0; b < numBands; ++b)
    {
        table.choices (bandParameterId (b, "relation"), bandName (b, "Interaction"),
                       { "Independent", "Yield", "Answer", "Accent" }, (int) Relation::independent, 2);
        // Adding 3 modulo 4 steps back one band with wrap-around, giving sources 3, 0, 1 and 2 for
        // bands 0 to 3. Adding instead of subtracting 1 avoids a negative index for band 0.
        table.choices (bandParameterId (b, "source"), bandName (b, "Interaction source"), bandNames,
                       (b + 3) % numBands, 2);
        table.decimal (bandParameterId (b, "interaction"), bandName (b, "Interaction amount"), 0.0f, 1.0f,
                       0.7f, 0.01f, 2);

        for (int j = 0; j < maxSteps; ++j)
            table.toggle (bandParameterId (b, "lock" + std::to_string (j)),
                          bandName (b, "Protect step " + std::to_string (j + 1)), j == 0, 2);
    }

    table.toggle ("motion", "Motion enabled", false, 3);

    for (int b = 0; b < numBands; ++b)
        table.choices (bandParameterId (b, "reply"), bandName (b, "Reply delay"),
                       { "1/2 step", "1 step", "2 steps", "4 steps" }, choice::oneStep, 3);

    table.toggle ("autoLevel", "Gate volume compensation", true, 4);
    table.decimal ("makeupMax", "Maximum compensation dB", 0.0f, 12.0f, 6.0f, 0.1f, 4);

    for (int b = 0; b < numBands; ++b)
    {
        table.choices (bandParameterId (b, "stepMode"), bandName (b, "Step timing"),
                       { "Cycle divisions", "Fixed note length" }, choice::cycleDivisions, 4);
        // The default index is 2, shown as "1/16". The texts have to stay in the order of
        // noteBeats, where index 2 holds 0.25 beats.
        table.choices (bandParameterId (b, "rate"), bandName (b, "Fixed note length"),
                       { "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T" }, choice::sixteenth, 4);
    }

    // Conversation engine. Every section starts switched off, so a document without these
    // parameters plays exactly as it did before the engine existed.
    constexpr float defaultAmounts[5]{ 0.7f, 0.6f, 0.5f, 0.6f, 0.5f };

    // The section text keeps its capital in the identifier and loses it in the display name:
    // "Pocket" gives "convPocketOn" and "Conversation pocket". The amount at the same index is its
    // default, here 0.6, so a new section also needs a new entry in defaultAmounts.
    for (size_t s = 0; s < conversationSections.size(); ++s)
    {
        const std::string section (conversationSections[s]);
        table.toggle ("conv" + section + "On", "Conversation " + lowerCase (section), false,
                      conversationVersion);
        table.decimal ("conv" + section + "Amount", "Conversation " + lowerCase (section) + " amount", 0.0f,
                       1.0f, defaultAmounts[s], 0.01f, conversationVersion);
    }

    table.choices ("convStyle", "Relay style", { "Echo", "Contrast", "Complete" }, choice::echo,
                   conversationVersion);
    table.choices ("convCapacity", "Pocket budget", { "1 voice", "2 voices", "3 voices", "4 voices" },
                   choice::twoVoices, conversationVersion);
    table.choices ("convBars", "Conversation phrase length", { "2 bars", "4 bars", "8 bars" },
                   choice::fourBarPhrase, conversationVersion);
    table.choices ("convForm", "Phrase form", { "Build + Fill", "Call + Rest", "Rise + Reset" },
                   choice::buildAndFill, conversationVersion);
    table.choices ("convPath", "Handoff path", { "Forward", "Reverse", "Pendulum" }, choice::forward,
                   conversationVersion);
    table.choices ("convTogether", "Ensemble mode", { "Unison accents", "Shared breath", "Accents + Breath" },
                   choice::accentsAndBreath, conversationVersion);
    // choice::body works as a default here because the Band enumerators and bandNames share one
    // order, with Body at index 1 in both.
    table.choices ("convLeader", "Conversation leader", bandNames, choice::body, conversationVersion);
    table.choices ("convTurn", "Turn length", { "Half bar", "1 bar", "2 bars" }, choice::oneBarTurn,
                   conversationVersion);

    // Three rows for each of the four bands complete the conversation block: 10 for the sections,
    // 8 for the shared choices and 12 here.
    for (int b = 0; b < numBands; ++b)
    {
        table.toggle (bandParameterId (b, "convJoin"), bandName (b, "Conversation join"), true,
                      conversationVersion);
        table.toggle (bandParameterId (b, "convProtect"), bandName (b, "Keep rhythm"), false,
                      conversationVersion);
        table.decimal (bandParameterId (b, "convPriority"), bandName (b, "Conversation priority"), 0.0f, 1.0f,
                       0.5f, 0.01f, conversationVersion);
    }

    // Stage. Off by default, so a document without these parameters plays exactly as before.
    table.toggle ("stageMaster", "Stage", false, stageVersion);
    table.choices ("spaceMode", "Space mode", { "Speakers", "Headphones" }, choice::speakers, stageVersion);
    table.toggle ("space3d", "Space height", true, stageVersion);
    table.toggle ("panOnly", "Pan only", false, stageVersion);

    // Each band adds 14 settings followed by 4 * 32 step positions, 142 rows in all. With the four
    // global rows above, that makes 4 + 4 * 142 = 572.
    for (int b = 0; b < numBands; ++b)
    {
        // The two helpers bind the current band, so the rows below give just the part of the
        // identifier and name that differs. They capture b by value and live for a single pass of
        // the loop.
        const auto id = [b] (const std::string& name) { return bandParameterId (b, name); };
        const auto name = [b] (const std::string& suffix) { return bandName (b, suffix); };

        table.choices (id ("renderer"), name ("Stage renderer"), { "Off", "Pan", "Room", "Binaural" },
                       choice::panRenderer, stageVersion);
        table.decimal (id ("panWidth"), name ("Stage width"), 0.0f, 1.0f, 1.0f, 0.01f, stageVersion);
        table.decimal (id ("space"), name ("Room size m"), 2.0f, 30.0f, 8.0f, 0.1f, stageVersion);
        table.decimal (id ("tonePreserve"), name ("Tone preserve"), 0.0f, 1.0f, 0.5f, 0.01f, stageVersion);
        table.decimal (id ("nearRange"), name ("Depth range"), 0.0f, 1.0f, 0.5f, 0.01f, stageVersion);
        table.choices (id ("spaceRule"), name ("Placement rule"),
                       { "Fixed", "Steps", "Alternate", "Spread", "Orbit" }, choice::stepsRule, stageVersion);
        table.whole (id ("spaceSeed"), name ("Placement seed"), 1, 999, 1, stageVersion);
        table.toggle (id ("spaceRandom"), name ("Random placement"), false, stageVersion);
        table.toggle (id ("heightEnable"), name ("Height"), false, stageVersion);
        table.decimal (id ("heightOffset"), name ("Height offset"), -1.0f, 1.0f, 0.0f, 0.01f, stageVersion);
        table.decimal (id ("orbitRadius"), name ("Orbit radius"), 0.0f, 1.0f, 0.5f, 0.01f, stageVersion);
        table.decimal (id ("orbitTilt"), name ("Orbit tilt"), -90.0f, 90.0f, 0.0f, 0.1f, stageVersion);
        table.decimal (id ("orbitHeading"), name ("Orbit heading"), 0.0f, 360.0f, 0.0f, 0.1f, stageVersion);
        table.toggle (id ("orbitReverse"), name ("Orbit reverse"), false, stageVersion);

        // Describes one per-step coordinate: the identifier prefix, the start of the display name,
        // and the two numbers that differ between axes. The label ends in a space because the step
        // number is appended directly to it.
        struct StepAxis
        {
            const char* prefix;
            const char* label;
            float minimum, defaultValue;
        };
        // X and Y run from -1 to 1 and start centred at 0, while Z and the extent run from 0 to 1.
        // The shared maximum of 1 is passed in the loop below instead of being stored here. The
        // extent is the one axis that starts at its maximum.
        constexpr StepAxis axes[]{ { "x", "Position X step ", -1.0f, 0.0f },
                                   { "y", "Position Y step ", -1.0f, 0.0f },
                                   { "z", "Position Z step ", 0.0f, 0.0f },
                                   { "e", "Position extent step ", 0.0f, 1.0f } };

        // The axis is the outer loop, so all 32 X rows of a band precede its Y rows: "b0_x31" is
        // followed by "b0_y0". Swapping the loops would keep the same identifiers but change the
        // host order.
        for (const auto& axis : axes)
            for (int j = 0; j < maxSteps; ++j)
                table.decimal (id (axis.prefix + std::to_string (j)),
                               name (axis.label + std::to_string (j + 1)), axis.minimum, 1.0f,
                               axis.defaultValue, 0.001f, stageVersion);
    }

    // The explicit move is needed because rows is a member of a local object, which a return
    // statement would otherwise copy along with its strings.
    return std::move (table.rows);
}
} // namespace

const std::vector<ParameterSpec>& parameterTable()
{
    // Initialisation of a local static runs once even when several threads arrive together. The
    // first call does the building and its allocations; later calls return the existing vector.
    static const std::vector<ParameterSpec> table = buildTable();
    return table;
}

const ParameterSpec* findParameter (std::string_view id)
{
    // Built on the first lookup and reused afterwards. The keys are views of the id strings inside
    // the table and the values point at its rows, so nothing is copied. This holds because the
    // table is constant and, being completed before this index, is destroyed after it.
    static const auto index = []
    {
        std::unordered_map<std::string_view, const ParameterSpec*> byId;

        for (const auto& row : parameterTable())
            byId.emplace (row.id, &row);

        return byId;
    }();

    // Matching is exact and case-sensitive, so "b0_num" is found while "B0_num" gives nullptr. The
    // key is a view, so a lookup creates no temporary string.
    const auto found = index.find (id);
    return found == index.end() ? nullptr : found->second;
}

// The band number goes in as given, zero-based and without a range check. A band outside 0 to 3
// still produces text, but findParameter() then returns nullptr for it.
std::string bandParameterId (int band, std::string_view name)
{
    return "b" + std::to_string (band) + "_" + std::string (name);
}
} // namespace corvanile
