/*
 * Holds the guide and about texts to the program: numbers are read out of the prose and compared
 * with values taken from parameters, latencies, preset loading, the evolution functions and the
 * step clock. The helpers at the top do the reading (numbersAfter, through expectNumbers) and the
 * measuring (rangeOf, choicesOf, latencyAt48k, measureEvolution). The text tests split the guide
 * into its two languages or pick sections by index, so the order of the sections matters. The
 * GuideEditorTest cases open the panels in a windowless editor, where button clicks and scroll bar
 * moves take effect once the message loop runs.
 */
#include "support/EditorAccess.h"
#include "support/GlyphRecorder.h"
#include "support/ProcessorHarness.h"

#include "conversation/Recipes.h"
#include "editor/AboutPanel.h"
#include "editor/EditorTexts.h"
#include "editor/GuideText.h"
#include "editor/HelpPanel.h"
#include "editor/Palette.h"
#include "editor/ParameterValues.h"
#include "presets/FactoryBank.h"
#include "rhythm/Evolution.h"
#include "state/PresetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>

using soravik::test::named;

namespace
{
// juce::String's plain char constructor expects ASCII, so literals with Chinese text or full-width
// punctuation come through here to have their bytes read as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The two halves of the guide as the panel shows them.
struct GuideHalves
{
    juce::String chinese, english;
};

// Cuts the text at the English heading and leaves the heading out of both halves. The split
// matters because the search helpers take the first occurrence: a control name used in both
// languages would otherwise be found in the Chinese half, which comes first. If the heading were
// gone, chinese would hold the whole text and english would be empty.
GuideHalves guideHalves()
{
    const auto text = corvanile::guide::guideText();
    return { text.upToFirstOccurrenceOf (corvanile::guide::englishReferenceHeading, false, false),
             text.fromFirstOccurrenceOf (corvanile::guide::englishReferenceHeading, false, false) };
}

// The numbers of the clause that starts at `anchor`: up to the first closing bracket, colon,
// semicolon or sentence end. Minus signs count; "1/2" reads as 0.5.
std::vector<double> numbersAfter (const juce::String& text, const juce::String& anchor)
{
    // The first occurrence alone counts, so an anchor must be specific enough to skip earlier
    // mentions of the same word. An opening bracket at its end helps with that.
    const int start = text.indexOf (anchor);
    if (start < 0)
        return {};

    auto clause = text.substring (start + anchor.length());
    // The nearest stop wins, whatever its place in the list. An ASCII full stop counts only with a
    // space or line break after it, so the point in 0.5 does not cut the clause.
    int end = clause.length();
    for (const char* stop : { ")", "）", ":", "：", ";", "；", "。", ". ", ".\n", "\n" })
    {
        const int at = clause.indexOf (utf8 (stop));
        if (at >= 0)
            end = std::min (end, at);
    }
    // The pattern below knows only the ASCII hyphen as a minus, so the typographic sign is turned
    // into one. A hyphen directly before digits reads as a sign too: "20-300" gives 20 and -300,
    // so a range in the guide needs another separator.
    clause = clause.substring (0, end).replace (utf8 ("−"), "-");

    std::vector<double> numbers;
    const std::string plain = clause.toStdString();
    // Group 1 is the number, group 2 an optional divisor. The look-ahead refuses a divisor
    // followed by T or by another digit: 1/8 gives 0.125, while 1/8T gives 1 and 8 as two numbers.
    // Without the digit in it, 1/16T would match as 1/1 and leave a stray 6.
    const std::regex number (R"(([-+]?\d+(?:\.\d+)?)(?:/(\d+)(?![\dT]))?)");
    for (auto it = std::sregex_iterator (plain.begin(), plain.end(), number); it != std::sregex_iterator();
         ++it)
    {
        double value = std::stod ((*it)[1]);
        if ((*it)[2].matched)
            value /= std::stod ((*it)[2]);
        numbers.push_back (value);
    }
    return numbers;
}

// Throws on an unknown id, so that a misspelt or renamed parameter shows up as a failed test that
// names it, not as a null dereference.
juce::RangedAudioParameter& parameter (CorvanileProcessor& processor, const juce::String& id)
{
    auto* found = processor.session().tree().getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *found;
}

// Minimum, maximum and default of a float or int parameter in its own units, times `scale`.
std::vector<double> rangeOf (CorvanileProcessor& processor, const juce::String& id, double scale = 1.0)
{
    auto& p = parameter (processor, id);
    const auto& range = p.getNormalisableRange();
    // getDefaultValue() is normalised to 0..1, unlike range.start and range.end, so it has to be
    // converted before it can stand beside them. With scale 100, a range of 0 to 1 and a default
    // of 0.5 give 0, 100 and 50.
    return { range.start * scale, range.end * scale, p.convertFrom0to1 (p.getDefaultValue()) * scale };
}

// The leading number of a choice text ("8 bars" is 8, "1/2 step" is 0.5).
double choiceNumber (const juce::String& choice)
{
    const auto first = choice.upToFirstOccurrenceOf (" ", false, false);
    // getDoubleValue() reads the leading number and stops at the slash, so "1/2" has to be divided
    // by hand: 1 / 2 = 0.5. A text with no leading number counts as 0.
    if (first.contains ("/"))
        return first.getDoubleValue() / first.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
    return first.getDoubleValue();
}

juce::AudioParameterChoice& choiceParameter (CorvanileProcessor& processor, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, id));
}

// Every choice's number, then the default choice's.
std::vector<double> choicesOf (CorvanileProcessor& processor, const juce::String& id)
{
    auto& p = choiceParameter (processor, id);
    std::vector<double> numbers;
    for (const auto& choice : p.choices)
        numbers.push_back (choiceNumber (choice));
    // AudioParameterChoice declares getDefaultValue() private while the base class has it public,
    // so the default is read through the base. For a choice the converted default is an index into
    // the list; rounding absorbs float error before it is used.
    auto& ranged = static_cast<juce::RangedAudioParameter&> (p);
    numbers.push_back (
        choiceNumber (p.choices[juce::roundToInt (ranged.convertFrom0to1 (ranged.getDefaultValue()))]));
    return numbers;
}

// The first and last choice's number, then the default choice's.
std::vector<double> choiceSpanOf (CorvanileProcessor& processor, const juce::String& id)
{
    const auto all = choicesOf (processor, id);
    // The list ends with the default, so the last choice is second from the end: with choices 1,
    // 2, 4, 8 and default 4 the list is 1, 2, 4, 8, 4 and the result 1, 8, 4.
    return { all.front(), all[all.size() - 2], all.back() };
}

int latencyAt48k (int revision)
{
    soravik::test::ProcessorHarness harness (48000.0, 512, revision);
    return harness.processor.getLatencySamples();
}

// What phrase evolution does at full intensity, over every seed, band and step: the share of steps it
// changes, the velocity a full hit drops to, and the range of its ghost notes, all in percent.
struct EvolutionFacts
{
    double changedPercent, softenedHitPercent, quietestGhostPercent, loudestGhostPercent;
};

// Calls the evolution functions directly, without audio. Each of the 999 x 4 x 32 = 127872
// combinations is tried twice: once with a full hit, to see whether and how far it is lowered, and
// once with an empty step, to see whether a ghost note appears. The changed share counts the full
// hits alone. Results are rounded to whole percent, so the guide has to state them that way.
EvolutionFacts measureEvolution()
{
    corvanile::EvolutionSettings settings;
    settings.amount = 1.0f;
    settings.phraseLength = 4;
    const int middleBar = 2;
    // The figures below describe full intensity, so this guards the choice of bar: if the curve
    // over a phrase changes, the failure shows here and not just as odd percentages.
    EXPECT_FLOAT_EQ (corvanile::evolutionIntensity (settings, middleBar), 1.0f);

    int changed = 0, total = 0;
    // Each extreme starts at the far end, so the first value found replaces it. If evolution
    // changed nothing, the results would be 100 for softened, 100 for quietest and 0 for loudest.
    float softened = 1.0f, quietest = 1.0f, loudest = 0.0f;
    for (uint32_t seed = 1; seed <= 999; ++seed)
    {
        settings.seed = seed;
        for (int band = 0; band < 4; ++band)
            for (int step = 0; step < 32; ++step)
            {
                const float hit =
                    corvanile::evolvedVelocity (settings, band, step, middleBar, 1.0f, false, true);
                const float ghost =
                    corvanile::evolvedVelocity (settings, band, step, middleBar, 0.0f, false, true);
                ++total;
                if (hit != 1.0f)
                {
                    ++changed;
                    softened = std::min (softened, hit);
                }
                if (ghost > 0.0f)
                {
                    quietest = std::min (quietest, ghost);
                    loudest = std::max (loudest, ghost);
                }
            }
    }
    return { std::round (100.0 * changed / total), std::round (100.0 * softened),
             std::round (100.0 * quietest), std::round (100.0 * loudest) };
}

std::vector<double> sorted (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values;
}

// Compares the numbers after the anchor with the expected ones, first by count and then by value,
// so an extra number in the clause fails as well as a missing one. The ASSERTs return from this
// helper, not from the calling test, which goes on with its next anchor. With anyOrder both lists
// are sorted, so the sentence may put its facts in a different order.
void expectNumbers (const juce::String& text, const juce::String& anchor, const std::vector<double>& expected,
                    bool anyOrder = false)
{
    SCOPED_TRACE (anchor.toStdString());
    // A missing anchor gets its own message; numbersAfter would return an empty list for it, just
    // as for a clause without numbers.
    ASSERT_TRUE (text.contains (anchor)) << "the guide has no \"" << anchor << "\"";
    auto found = numbersAfter (text, anchor);
    auto wanted = expected;
    if (anyOrder)
    {
        found = sorted (found);
        wanted = sorted (wanted);
    }
    ASSERT_EQ (found.size(), wanted.size());
    // The tolerance takes up float rounding: 0.05f times 100 is not exactly 5.
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR (found[i], wanted[i], 1e-4) << "number " << i;
}

// Component tests: an editor on a processor, without a window.
struct GuideEditorTest : ::testing::Test
{
    // Declaration order matters: the editor is created from the processor, and the two references
    // are then taken from the editor, so each member needs the one above it.
    CorvanileProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> base{ processor.createEditorIfNeeded() };
    CorvanileEditor& editor = dynamic_cast<CorvanileEditor&> (*base);
    juce::Component& canvas = CorvanileEditorTestAccess::canvas (editor);

    // Destroys the editor while the processor is still alive. The references editor and canvas
    // must not be used after the reset.
    ~GuideEditorTest() override { base.reset(); }

    template <typename ComponentType>
    ComponentType& find (const juce::String& name)
    {
        return named<ComponentType> (canvas, name);
    }

    // triggerClick() only posts a message, so the click happens while the loop runs here. Code
    // that checks a panel straight after click() relies on these 20 ms.
    void click (const juce::String& buttonName)
    {
        find<juce::Button> (buttonName).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};
} // namespace

TEST (GuideText, SectionsComeInOrderWithTheirHeadings)
{
    const char* chinese[] = { "中文入門｜把一個和弦，變成四個互相對話的節奏",
                              "先這樣試",
                              "四個 Band 是什麼？",
                              "怎麼畫節奏和力度？",
                              "為什麼改 Steps，有時速度也會變？",
                              "Motion｜讓四位樂手互相聽見彼此",
                              "Conversation｜讓四個聲部一起編曲",
                              "音量變小時怎麼辦？",
                              "保存、切換與匯入" };
    const char* english[] = { "Get a rhythm going", "Step timing",      "Velocity and shape", "Motion",
                              "Conversation",       "Level and presets" };

    // Blocks of the shown text, split at empty lines: the title line, eight Chinese sections, the rule
    // with the English heading, then six English sections.
    juce::StringArray blocks;
    // addTokens splits at single characters, so each empty line is first replaced by one control
    // character to split at.
    blocks.addTokens (corvanile::guide::guideText().replace ("\n\n", "\x01"), "\x01", "");
    ASSERT_EQ (blocks.size(), 16);

    for (int i = 0; i < 9; ++i)
    {
        const auto heading = blocks[i].upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_EQ (heading, utf8 (chinese[i])) << "section " << i + 1;
        // Ties the order in the shown text to that of chineseSections(), which other tests index
        // by number.
        EXPECT_EQ (corvanile::guide::chineseSections()[(size_t) i].heading, heading);
    }
    EXPECT_EQ (blocks[0], utf8 (chinese[0])) << "the first section is the title line alone";

    const auto rule = blocks[9].upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_GE (rule.length(), 20);
    for (auto character : rule)
        EXPECT_TRUE (character >= 0x2500 && character <= 0x257f) << "the rule line is box drawing only";
    EXPECT_EQ (blocks[9].fromFirstOccurrenceOf ("\n", false, false), "ENGLISH REFERENCE");

    for (int i = 0; i < 6; ++i)
    {
        const auto& block = blocks[10 + i];
        EXPECT_EQ (block.upToFirstOccurrenceOf ("\n", false, false), english[i]) << "section " << i + 10;
        // A heading without a line break after it yields an empty string here, so this catches a
        // section that lost its body.
        EXPECT_GT (block.fromFirstOccurrenceOf ("\n", false, false).length(), 200) << english[i];
    }
    for (int i = 1; i < 9; ++i)
        EXPECT_GT (blocks[i].fromFirstOccurrenceOf ("\n", false, false).length(), 100) << chinese[i];
}

TEST (GuideText, RangesAndDefaultsAreTheParameters)
{
    CorvanileProcessor processor;
    const auto [chinese, english] = guideHalves();
    const auto percent = 100.0;

    struct Row
    {
        // Anchors end with the opening bracket, half-width in English and full-width in Chinese,
        // so that the search lands on the mention that carries the numbers. A null Chinese anchor
        // means that only the English text is checked.
        const char* englishAnchor;
        const char* chineseAnchor;
        std::vector<double> expected;
    };
    // The helper used fixes the order the guide must follow inside the bracket: minimum, maximum,
    // default from rangeOf; every choice and then the default from choicesOf; first, last, default
    // from choiceSpanOf. Parameters that the guide quotes in percent pass a scale of 100.
    const Row rows[] = {
        { "INTERNAL TEMPO (", "INTERNAL TEMPO（", rangeOf (processor, "bpm") },
        { "BASS/BODY (", "BASS/BODY（", rangeOf (processor, "cut1") },
        { "BODY/PRESENCE (", "BODY/PRESENCE（", rangeOf (processor, "cut2") },
        { "PRESENCE/AIR (", "PRESENCE/AIR（", rangeOf (processor, "cut3") },
        { "DEPTH (", "DEPTH（", rangeOf (processor, "b0_depth", percent) },
        { "ATTACK (", "ATTACK（", rangeOf (processor, "b0_attack") },
        { "RELEASE (", "RELEASE（", rangeOf (processor, "b0_release") },
        { "GATE LENGTH (", "GATE LENGTH（", rangeOf (processor, "b0_width", percent) },
        { "GAIN (", "GAIN（", rangeOf (processor, "b0_gain") },
        { "AMOUNT (", "AMOUNT（", rangeOf (processor, "b0_interaction", percent) },
        { "after a delay (", "延遲（", choicesOf (processor, "b0_reply") },
        { "EVOLUTION (", "EVOLUTION（", rangeOf (processor, "evolve", percent) },
        { "RETURN (", "RETURN（", choicesOf (processor, "returnBars") },
        { "SEED (", "SEED（", rangeOf (processor, "seed") },
        { "Pocket (", "Pocket（", choiceSpanOf (processor, "convCapacity") },
        { "PRIORITY (", nullptr, rangeOf (processor, "b0_convPriority", percent) },
        { "MAX MAKEUP (", "MAX MAKEUP（", rangeOf (processor, "makeupMax") },
        { "OUTPUT (", "OUTPUT（", rangeOf (processor, "output") },
        { "MIX (", "MIX（", rangeOf (processor, "mix", percent) },
    };

    for (const auto& row : rows)
    {
        expectNumbers (english, row.englishAnchor, row.expected);
        if (row.chineseAnchor != nullptr)
            expectNumbers (chinese, utf8 (row.chineseAnchor), row.expected);
    }

    // Values every band shares: the guide quotes band 0's, so the others must not differ.
    for (const char* name : { "depth", "attack", "release", "width", "gain", "interaction", "convPriority" })
        for (int band = 1; band < 4; ++band)
            EXPECT_EQ (rangeOf (processor, corvanile::bandIdentifier (band, name)),
                       rangeOf (processor, corvanile::bandIdentifier (0, name)))
                << name << " of band " << band;

    // The meter clause gives the numerator's minimum and maximum, then each denominator, and no
    // default, so rangeOf does not fit here.
    const auto& numerator = parameter (processor, "b0_num").getNormalisableRange();
    std::vector<double> meter{ numerator.start, numerator.end };
    for (const auto& choice : choiceParameter (processor, "b0_den").choices)
        meter.push_back (choice.getDoubleValue());
    expectNumbers (english, "The meter (", meter);
    expectNumbers (chinese, utf8 ("拍號（"), meter);

    // Rate names are matched as text, since numbersAfter would break a triplet such as 1/8T into
    // two numbers. The separator after the name keeps 1/8 from being satisfied by 1/8T.
    for (const auto& choice : choiceParameter (processor, "b0_rate").choices)
    {
        EXPECT_TRUE (english.contains (choice + ",") || english.contains (choice + ")")) << choice;
        EXPECT_TRUE (chinese.contains (choice + utf8 ("、")) || chinese.contains (choice + utf8 ("）")))
            << choice;
    }

    // Comparing two booleans makes the check work both ways: the phrase has to be there if the
    // default is on and has to be gone if it is off.
    const bool autoLevelOn = parameter (processor, "autoLevel").getDefaultValue() > 0.5f;
    EXPECT_EQ (english.contains ("AUTO LEVEL (on by default)"), autoLevelOn);
    EXPECT_EQ (chinese.contains (utf8 ("AUTO LEVEL（預設開啟）")), autoLevelOn);
}

TEST (GuideText, LatenciesPresetsScaleAndFormatsAreTheProducts)
{
    const auto [chinese, english] = guideHalves();

    const int precision = latencyAt48k (2), legacy = latencyAt48k (1);
    EXPECT_EQ (CorvanileProcessor().session().processingRevision(), 2)
        << "the guide calls Precision FIR the default";
    // Milliseconds, samples and the sample rate in kHz. At 48 samples per millisecond, a latency
    // of 960 samples would give 20, 960 and 48.
    const std::vector<double> precisionFacts{ std::round (precision / 48.0), (double) precision, 48.0 };
    // Dividing by 4.8 counts tenths of a millisecond, so this rounds to one decimal: 100 samples
    // give 20.83, rounded to 21, which is 2.1 ms.
    const std::vector<double> legacyFacts{ std::round (legacy / 4.8) / 10.0, (double) legacy, 48.0 };
    for (const auto* text : { &english, &chinese })
    {
        const auto bracket = text == &english ? juce::String (" (") : utf8 ("（");
        expectNumbers (*text, "Precision FIR" + bracket, precisionFacts, true);
        expectNumbers (*text, "Legacy FIR" + bracket, legacyFacts, true);
    }

    const std::vector<double> scales{ corvanile::zoomLevels.front() * 100.0,
                                      corvanile::zoomLevels.back() * 100.0 };
    expectNumbers (english, "interface scale (", scales);
    expectNumbers (chinese, utf8 ("介面縮放（"), scales);

    expectNumbers (english, "through all ", { (double) corvanile::factoryPresetCount });
    expectNumbers (chinese, utf8 ("全部 "), { (double) corvanile::factoryPresetCount });

    // The format new files carry, and the formats an import accepts.
    CorvanileProcessor processor;
    // The text is taken once, before the loop. Loading changes the session, but the candidates are
    // built from this copy, so they differ in the version number alone.
    const auto written = corvanile::presetText (processor.session());
    const auto document = juce::parseXML (written);
    ASSERT_NE (document, nullptr);
    const int format = document->getIntAttribute ("formatVersion");
    std::vector<double> accepted;
    // Numbers from 0 to 4 are tried, so a format above 4 needs a higher bound here before the
    // guide can name it as accepted.
    for (int candidate = 0; candidate <= 4; ++candidate)
    {
        juce::String error;
        const auto text = written.replace ("formatVersion=\"" + juce::String (format) + "\"",
                                           "formatVersion=\"" + juce::String (candidate) + "\"");
        if (corvanile::loadPresetText (processor.session(), text, error, "Format check"))
            accepted.push_back (candidate);
    }
    expectNumbers (english, "written in format", { (double) format });
    expectNumbers (english, "files in formats", accepted);
}

TEST (GuideText, EvolutionNumbersAreWhatEvolutionDoes)
{
    const auto [chinese, english] = guideHalves();
    const auto facts = measureEvolution();

    expectNumbers (english, "changes about", { facts.changedPercent });
    expectNumbers (english, "drops to", { facts.softenedHitPercent });
    expectNumbers (english, "lies between", { facts.quietestGhostPercent, facts.loudestGhostPercent });
    expectNumbers (chinese, utf8 ("樂句中段約有"), { facts.changedPercent });
    expectNumbers (chinese, utf8 ("降到原力度的"), { facts.softenedHitPercent });
    expectNumbers (chinese, utf8 ("新加的弱音介於"),
                   { facts.quietestGhostPercent, facts.loudestGhostPercent });
}

// The worked timing example, read from each language's text and played by the processor: band 0 is
// set to each case and the samples between its step changes are counted.
TEST (GuideText, WorkedTimingExampleMatchesTheClock)
{
    // The sections are picked by index: 4 is the Chinese section on step timing, 1 the English
    // one. Moving a section breaks this lookup as well as the order test.
    const auto chinese = corvanile::guide::chineseSections()[4].body;
    const auto english = corvanile::guide::englishSections()[1].body;

    struct Claim
    {
        // True for a claim from the fixed-note row, false for one from the cycle row; the time is
        // the length of one cell.
        bool fixedNote;
        int cells;
        double milliseconds;
    };

    const auto readExample = [] (const juce::String& text, const std::string& cellPattern, double& bpm,
                                 int& numerator, int& denominator, double& barMs, juce::String& rate)
    {
        std::vector<Claim> claims;
        std::smatch match;
        const std::string plain = text.toStdString();
        // Finds tempo, meter and bar length in that order with no other digits between them, as in
        // "120 BPM, 4/4, 2000 ms". EXPECT is used because ASSERT cannot return from a lambda that
        // has a result; if nothing matches, std::stod throws on the empty match and ends the test.
        EXPECT_TRUE (std::regex_search (plain, match, std::regex (R"((\d+) BPM\D+(\d+)/(\d+)\D+?(\d+) ms)")));
        bpm = std::stod (match[1]);
        numerator = std::stoi (match[2]);
        denominator = std::stoi (match[3]);
        barMs = std::stod (match[4]);

        juce::StringArray lines;
        lines.addLines (text);
        for (const auto& line : lines)
        {
            const bool cycle = line.startsWith ("Cycle divisions");
            const bool fixed = line.startsWith ("Fixed note 1/");
            if (!cycle && !fixed)
                continue;
            // Keeps the note name between the label and the colon, half-width or full-width, so
            // "Fixed note 1/16: ..." gives "1/16".
            if (fixed)
                rate = line.fromFirstOccurrenceOf ("Fixed note ", false, false)
                           .upToFirstOccurrenceOf (":", false, false)
                           .upToFirstOccurrenceOf (utf8 ("："), false, false);
            const std::string row = line.toStdString();
            const std::regex cell (cellPattern);
            for (auto it = std::sregex_iterator (row.begin(), row.end(), cell); it != std::sregex_iterator();
                 ++it)
                claims.push_back ({ fixed, std::stoi ((*it)[1]), std::stod ((*it)[2]) });
        }
        return claims;
    };

    for (const auto& [text, pattern] :
         { std::pair{ english, std::string (R"((\d+) cells → (\d+) ms per cell)") },
           std::pair{ chinese, std::string (R"((\d+) 格 → 每格 (\d+) ms)") } })
    {
        double bpm = 0, barMs = 0;
        int numerator = 0, denominator = 0;
        juce::String rate;
        const auto claims = readExample (text, pattern, bpm, numerator, denominator, barMs, rate);
        ASSERT_EQ (claims.size(), 4u);
        // A bar of n/d lasts n * 4 / d quarter notes. For 3/4 at 120 BPM that is 3 quarters of 500
        // ms, so 1500 ms.
        EXPECT_NEAR (barMs, numerator * 4.0 / denominator * 60000.0 / bpm, 1e-9);

        for (const auto& claim : claims)
        {
            SCOPED_TRACE (juce::String (claim.cells) + (claim.fixedNote ? " fixed cells" : " cycle cells"));
            // The step is read once per block, so a change is placed at the start of its block;
            // blocks of 16 samples keep that error small.
            soravik::test::ProcessorHarness harness (48000.0, 16, 1);
            auto& processor = harness.processor;
            harness.set ("sync", 0.0f);
            harness.set ("bpm", (float) bpm);
            harness.set ("swing", 0.0f);
            harness.set ("b0_phase", 0.0f);
            harness.set ("b0_num", (float) numerator);
            // Choice parameters are set by index, not by the number shown, so the denominator is
            // looked up in the list first.
            harness.set (
                "b0_den",
                (float) choiceParameter (processor, "b0_den").choices.indexOf (juce::String (denominator)));
            harness.set ("b0_stepMode", claim.fixedNote ? 1.0f : 0.0f);
            harness.set ("b0_rate", (float) choiceParameter (processor, "b0_rate").choices.indexOf (rate));
            harness.set ("b0_steps", (float) claim.cells);
            ASSERT_GE (choiceParameter (processor, "b0_rate").choices.indexOf (rate), 0) << rate;

            juce::AudioBuffer<float> block (2, harness.blockSize);
            juce::MidiBuffer midi;
            std::vector<int> changes;
            // -1 marks that no step has been read yet, so the first reading is stored without
            // counting as a change.
            int previous = -1;
            // Stops at four changes or after 4 seconds of audio. Three whole steps lie between
            // four changes, so a step longer than about 1.33 s cannot pass the count below.
            for (int sample = 0; changes.size() < 4 && sample < 48000 * 4; sample += harness.blockSize)
            {
                block.clear();
                processor.processBlock (block, midi);
                const int step = processor.session().status().currentStep[0];
                if (previous >= 0 && step != previous)
                    changes.push_back (sample);
                previous = step;
            }
            ASSERT_EQ (changes.size(), 4u);
            const double expectedSamples = claim.milliseconds * 48.0;
            // Only the distances between changes are compared, so the time before the first change
            // does not matter. At 48 samples per millisecond a claim of 125 ms means 6000 samples,
            // and 5984 to 6016 pass.
            for (size_t i = 1; i < changes.size(); ++i)
                EXPECT_NEAR (changes[i] - changes[i - 1], expectedSamples, harness.blockSize);
        }
    }
}

TEST (GuideText, NamedPresetsAndCombinationsExist)
{
    juce::StringArray factoryNames;
    for (int i = 0; i < corvanile::factoryPresetCount; ++i)
        factoryNames.add (corvanile::presetName (i));

    const auto& english = corvanile::guide::englishSections()[0].body;
    const auto& chinese = corvanile::guide::chineseSections()[1].body;
    int quoted = 0;
    for (const auto& [text, open, close] : { std::tuple{ english, juce::String ("\""), juce::String ("\"") },
                                             std::tuple{ chinese, utf8 ("「"), utf8 ("」") } })
        for (auto rest = text; rest.contains (open);)
        {
            // The text is consumed past the closing mark as well. In English both marks are the
            // same character, so a closing one left behind would be read as the next opening one.
            rest = rest.fromFirstOccurrenceOf (open, false, false);
            const auto name = rest.upToFirstOccurrenceOf (close, false, false);
            rest = rest.fromFirstOccurrenceOf (close, false, false);
            EXPECT_TRUE (factoryNames.contains (name)) << name;
            ++quoted;
        }
    // Eight over both languages together. The fixed total also catches changed quotation marks,
    // with which the loop would find nothing and pass.
    EXPECT_EQ (quoted, 8);

    // The combinations the Chinese Conversation section lists, one per line, in the recipe box's order.
    juce::StringArray listed;
    juce::StringArray lines;
    lines.addLines (corvanile::guide::chineseSections()[6].body);
    // Drops the bullet and the space after it and keeps the name before the full-width colon, so
    // "• Name：text" gives "Name".
    for (const auto& line : lines)
        if (line.startsWith (utf8 ("•")))
            listed.add (line.substring (1).trimStart().upToFirstOccurrenceOf (utf8 ("："), false, false));
    ASSERT_EQ (listed.size(), corvanile::conversationRecipeCount());
    for (int i = 0; i < listed.size(); ++i)
        EXPECT_EQ (listed[i], juce::String (corvanile::conversationRecipeName (i)));
}

TEST (AboutText, SixParagraphsAndNoInventedCredits)
{
    const auto paragraphs = corvanile::guide::aboutParagraphs();
    ASSERT_EQ (paragraphs.size(), 6u);
    EXPECT_EQ (paragraphs[0], "Four bands. Interlocking motion.");
    EXPECT_TRUE (paragraphs[1].startsWith ("Shape a sustained sound into four rhythmic voices."));
    EXPECT_EQ (paragraphs[2], "Ostrel Audio\nVersion 0.20.5");
    EXPECT_TRUE (paragraphs[3].startsWith ("DATA CREDITS\n"));
    EXPECT_TRUE (paragraphs[3].contains ("MIT KEMAR"));
    EXPECT_TRUE (paragraphs[3].contains ("Bill Gardner and Keith Martin, MIT Media Laboratory, 1994"));
    EXPECT_TRUE (paragraphs[3].contains (juce::CharPointer_UTF8 ("Bill Gardner 與 Keith Martin")));
    EXPECT_EQ (paragraphs[4], "Built with JUCE.");
    EXPECT_EQ (paragraphs[5], "COMPATIBILITY\nPreviously named Corvanile. Legacy plugin identifiers, bundle "
                              "filenames and .corvanile preset files are retained for existing projects.");
    // Paragraph breaks become a control character before the single line breaks are dropped, so
    // the two sides must agree on the paragraphs but may break lines differently inside them.
    EXPECT_EQ (corvanile::guide::aboutText().replace ("\n\n", "\x01").removeCharacters ("\n"),
               juce::StringArray (paragraphs.data(), 6).joinIntoString ("\x01").removeCharacters ("\n"));
}

TEST_F (GuideEditorTest, GuideShowsTheTextReadOnlyAndScrolls)
{
    click ("composer_help_button");
    auto& panel = find<juce::Component> ("composer_help");
    auto& text = find<juce::TextEditor> ("composer_help_text");
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (text.getText(), corvanile::guide::guideText());
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (24, 60, 1064, 742));
    EXPECT_EQ (find<juce::Button> ("help_close").getButtonText(), "CLOSE GUIDE");

    text.keyPressed (juce::KeyPress ('x', {}, 'x'));
    EXPECT_EQ (text.getText(), corvanile::guide::guideText());

    const auto topIndex = [&text] { return text.getTextIndexAt (1, 6); }; // a point on the first visible line
    const int top = topIndex();
    EXPECT_EQ (top, 0) << "the guide opens at its title line";
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 100.0f }, {}, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &text, &text, now, { 100.0f, 100.0f }, now, 0, false);
    juce::MouseWheelDetails wheel{ 0.0f, -1.0f, false, false, false };
    text.mouseWheelMove (event, wheel);
    const int afterWheel = topIndex();
    EXPECT_GT (afterWheel, top) << "the wheel scrolls down";

    juce::ScrollBar* vertical = nullptr;
    // The bar belongs to a viewport inside the text box, not to the box itself, so the search goes
    // down through all levels. std::function gives the lambda a name by which it can call itself.
    std::function<void (juce::Component&)> search = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* bar = dynamic_cast<juce::ScrollBar*> (child); bar != nullptr && bar->isVertical())
                vertical = bar;
            search (*child);
        }
    };
    search (text);
    ASSERT_NE (vertical, nullptr);
    // The range is clamped to the limit, so this shows the last page. The bar tells its listeners
    // through an asynchronous update, which is why the message loop runs before the position is
    // read.
    vertical->setCurrentRangeStart (vertical->getMaximumRangeLimit());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GT (topIndex(), afterWheel) << "the scroll bar reaches the end";
    EXPECT_TRUE (text.getText().substring (topIndex()).contains ("scale (75"));

    auto& help = dynamic_cast<corvanile::HelpPanel&> (panel);
    EXPECT_TRUE (help.showSection ("Motion"));
    // The heading comes into view near the top (the text box's line layout places it within a few
    // lines of the top edge, depending on the face).
    const auto shown = text.getText().substring (topIndex(), topIndex() + 400);
    EXPECT_TRUE (shown.contains ("Motion\nMOTION is the master switch")) << shown;
    EXPECT_FALSE (help.showSection ("No such heading"));
}

TEST_F (GuideEditorTest, EscapeAndCloseHideEachPanel)
{
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto other = juce::KeyPress ('a', {}, 'a');
    const auto dimmer = [this] { return find<juce::Component> ("about_dimmer").isVisible(); };

    struct Case
    {
        const char* opener;
        const char* panel;
        const char* closer;
    };
    for (const auto& c : { Case{ "composer_help_button", "composer_help", "help_close" },
                           Case{ "about_button", "about_panel", "about_close" } })
    {
        SCOPED_TRACE (c.panel);
        auto& panel = find<juce::Component> (c.panel);
        const bool about = juce::String (c.panel) == "about_panel";

        click (c.opener);
        ASSERT_TRUE (panel.isVisible());
        // The dimmer goes with the about panel; the guide opens without it.
        EXPECT_EQ (dimmer(), about);
        EXPECT_FALSE (panel.keyPressed (other)) << "other keys pass on";
        EXPECT_TRUE (panel.isVisible());
        EXPECT_TRUE (panel.keyPressed (escape));
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (dimmer());

        click (c.opener);
        ASSERT_TRUE (panel.isVisible());
        click (c.closer);
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (dimmer());
    }

    // Any other hide removes the dimmer with the panel: here the guide replaces the about panel.
    click ("about_button");
    ASSERT_TRUE (dimmer());
    click ("composer_help_button");
    EXPECT_FALSE (find<juce::Component> ("about_panel").isVisible());
    EXPECT_FALSE (dimmer());
}

TEST_F (GuideEditorTest, AboutPanelShowsItsTextOverADimmerThatBlocksTheInterface)
{
    const juce::Point<float> bandThreeRow{ 100.0f, (float) corvanile::bandRowTop (2) + 40.0f };
    auto& dimmer = find<juce::Component> ("about_dimmer");

    // A trial press proves that this point does select a band, so the unchanged selection at the
    // end can be put down to the dimmer. The selection goes back to 0 in between, since it would
    // otherwise already be 2.
    soravik::test::pressAt (canvas, bandThreeRow);
    ASSERT_EQ (editor.selectedBand(), 2) << "without the about panel the press selects the band";
    editor.chooseBand (0);

    click ("about_button");
    auto& panel = find<juce::Component> ("about_panel");
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (find<juce::TextEditor> ("about_text").getText(), corvanile::guide::aboutText());
    EXPECT_TRUE (find<juce::TextEditor> ("about_text").isReadOnly());
    EXPECT_EQ (find<juce::TextEditor> ("about_text").getBounds(), juce::Rectangle<int> (24, 90, 632, 486));
    EXPECT_EQ (find<juce::Button> ("about_close").getTooltip(), corvanile::guide::aboutCloseGuidance());

    // Dimmer over everything but the panel, covering the whole canvas.
    EXPECT_EQ (dimmer.getBounds(), canvas.getLocalBounds());
    const auto& children = canvas.getChildren();
    // Later children lie in front of earlier ones. The panel has to be last and the dimmer just
    // behind it, or the dimmer would cover the panel too.
    EXPECT_EQ (children.getLast(), &panel);
    EXPECT_EQ (children[children.size() - 2], &dimmer);
    EXPECT_EQ (canvas.getComponentAt (bandThreeRow.roundToInt()), &dimmer);

    soravik::test::pressAt (dimmer, bandThreeRow);
    EXPECT_EQ (editor.selectedBand(), 0) << "a press on the dimmer reaches nothing below it";
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (GuideEditorTest, QuotedSummaryLineIsWhatTheBandShows)
{
    const auto& english = corvanile::guide::englishSections()[3].body;
    const auto& chinese = corvanile::guide::chineseSections()[5].body;
    // The amount is taken from the quoted line itself, so a new percentage in the guide needs no
    // change here. The words before it do, because they depend on the relation and source set
    // below.
    const auto quoted = english.fromFirstOccurrenceOf ("for example \"", false, false)
                            .upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (quoted.startsWith ("Answer / FROM BASS / "));
    EXPECT_TRUE (chinese.contains (utf8 ("「") + quoted + utf8 ("」")));

    processor.session().set ("motion", 1.0f);
    processor.session().set ("b1_relation", 2.0f);
    processor.session().set ("b1_source", 0.0f);
    processor.session().set ("b1_interaction",
                             (float) quoted.fromFirstOccurrenceOf ("BASS / ", false, false).getIntValue() /
                                 100.0f);
    editor.updateMotionControls();
    EXPECT_EQ (find<juce::Label> ("advanced_status_1").getText(), quoted);
}

TEST (GestureTexts, NameAltAndItsCtrlShiftAlternativeNeverOption)
{
    CorvanileProcessor processor;
    CorvanileEditor editor (processor);
    juce::StringArray texts;
    for (const auto& shown : corvanile::editorTexts())
        texts.add (shown.text);
    auto& grid = soravik::test::named<juce::Component> (editor, "pattern_0");
    // Has to stay the last entry: the final check reads the grid's tooltip from the end of the
    // list.
    texts.add (dynamic_cast<juce::SettableTooltipClient&> (grid).getTooltip());
    // "Optional" contains "Option", so that word is removed before the search for the Mac key's
    // name.
    for (const auto& text : texts)
        EXPECT_FALSE (text.replace ("Optional", "").contains ("Option")) << text;

    // The guide and the grid say which two gestures protect, in both languages, and how sliders reset.
    const auto guide = corvanile::guide::guideText();
    for (const auto* phrase :
         { "Alt-click, or Ctrl+Shift-click", "double-click, Alt-click or Ctrl+Shift-click",
           "Alt\xef\xbc\x8b\xe9\xbb\x9e\xef\xbc\x8c\xe6\x88\x96 "
           "Ctrl\xef\xbc\x8bShift\xef\xbc\x8b\xe9\xbb\x9e" })
        EXPECT_TRUE (guide.contains (juce::String::fromUTF8 (phrase))) << phrase;
    EXPECT_TRUE (texts[texts.size() - 1].contains ("Alt-click or Ctrl+Shift-click protects"));
}

TEST (AboutText, EveryLineIsDrawnInAFaceThatHasItsGlyphs)
{
    // The credits carry a Chinese line; the readout face has no Chinese glyphs and a text editor
    // never falls back to another face, so a line in the wrong face would draw as empty boxes.
    juce::TextEditor text;
    text.setMultiLine (true, true);
    // The height leaves room for the whole text, since lines scrolled out of view would not be
    // painted and so not be recorded.
    text.setBounds (0, 0, 632, 2400);
    corvanile::insertInFaces (text, corvanile::guide::aboutText(), 14.0f);
    ASSERT_EQ (text.getText(), corvanile::guide::aboutText());

    juce::Image image (juce::Image::ARGB, text.getWidth(), text.getHeight(), true);
    soravik::test::GlyphRecorder recorder (image);
    juce::Graphics g (recorder);
    text.paintEntireComponent (g, true);

    EXPECT_EQ (recorder.missingGlyphs().joinIntoString ("; "), "");
    // Guards the empty list above: if nothing were drawn, nothing would be missing either.
    EXPECT_GT (recorder.drawnCharacters(), 100);
    bool drewChinese = false;
    for (const auto& glyph : recorder.placed)
        drewChinese = drewChinese || glyph.character == 0x821e; // 舞, of the Stage credit line
    EXPECT_TRUE (drewChinese);
}
