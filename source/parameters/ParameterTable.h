#pragma once

#include "parameters/ParameterLayout.h"

#include <string>
#include <string_view>
#include <vector>

// The one table of the product's parameters: identifiers, host names, ranges, defaults, version hints
// and choice texts, in host order. Plain data without JUCE, so that the signal code, the session, the
// presets, the document checks and the tests all read the same rows.
namespace corvanile
{
// The choices, each in the order of its texts in the table (a choice parameter's value is the index).
enum class Relation : int
{
    independent,
    yield,
    answer,
    accent
};

namespace choice
{
// clang-format off
enum Denominator : int { quarterNotes, eighthNotes, sixteenthNotes };
enum Rate : int { quarter, eighth, sixteenth, thirtySecond, eighthTriplet, sixteenthTriplet };
enum Band : int { bass, body, presence, air };
enum Reply : int { halfStep, oneStep, twoSteps, fourSteps };
enum ReturnBars : int { twoBars, fourBars, eightBars, sixteenBars };
enum StepMode : int { cycleDivisions, fixedNoteLength };
enum RelayStyle : int { echo, contrast, complete };
enum PocketBudget : int { oneVoice, twoVoices, threeVoices, fourVoices };
enum PhraseBars : int { twoBarPhrase, fourBarPhrase, eightBarPhrase };
enum PhraseForm : int { buildAndFill, callAndRest, riseAndReset };
enum HandoffPath : int { forward, reverse, pendulum };
enum EnsembleMode : int { unisonAccents, sharedBreath, accentsAndBreath };
enum TurnLength : int { halfBarTurn, oneBarTurn, twoBarTurn };
enum SpaceMode : int { speakers, headphones };
enum Renderer : int { offRenderer, panRenderer, roomRenderer, binauralRenderer };
enum SpaceRule : int { fixedRule, stepsRule, alternateRule, spreadRule, orbitRule };
// clang-format on
} // namespace choice

enum class ParameterKind
{
    toggle,  // on above 0.5
    decimal, // a float on a stepped range (step 0 = continuous)
    whole,   // an integer range
    choice   // an index into `choices`
};

struct ParameterSpec
{
    std::string id;
    std::string name;
    ParameterKind kind = ParameterKind::decimal;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    float step = 0.0f;
    int version = 1;
    std::vector<std::string> choices;
};

// One parameter value in its own units, by identifier: what a factory preset or a recipe sets.
struct ParameterTarget
{
    std::string id;
    float value = 0.0f;
};

// Every declared parameter in host order. Built on first use; any thread after that.
const std::vector<ParameterSpec>& parameterTable();

// The row of `id`, or nullptr for an identifier the table does not declare.
const ParameterSpec* findParameter (std::string_view id);

// "b<band>_<name>": the identifier of a per-band parameter.
std::string bandParameterId (int band, std::string_view name);
} // namespace corvanile
