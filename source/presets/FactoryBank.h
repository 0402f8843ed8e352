#pragma once

#include "parameters/ParameterLayout.h"

#include <array>

// The factory bank as plain data. Choice values are the parameters' choice indices; the enums
// below name them in the order of their choice texts in the parameter layout.
namespace corvanile
{
constexpr int factoryPresetCount = 24;
constexpr int factoryPresetsPerCategory = 4;

namespace factory
{
// clang-format off
enum Rate : int { quarter, eighth, sixteenth, thirtySecond, eighthTriplet, sixteenthTriplet };
enum Relation : int { independent, yield, answer, accent };
enum Source : int { bass, body, presence, air };
enum Reply : int { halfStep, oneStep, twoSteps, fourSteps };
enum ReturnBars : int { twoBars, fourBars, eightBars, sixteenBars };
enum StepMode : int { cycleDivisions, fixedNoteLength };
enum Denominator : int { quarterNotes, eighthNotes, sixteenthNotes };
// clang-format on
} // namespace factory

// Meter and step timing of a band; almost every preset plays 4/4 in fixed note lengths.
struct FactoryTiming
{
    int numerator = 4;
    int denominator = factory::quarterNotes;
    int stepMode = factory::fixedNoteLength;
    float phase = 0.0f;
};

struct FactoryBand
{
    const char* pattern; // one digit 0..9 per step, velocity = digit / 9; its length is the step count
    int rate;
    float width;
    float attackMs;
    float releaseMs;
    float depth;
    float gainDb;
    FactoryTiming timing{};
};

struct FactoryMotion
{
    int relation = factory::independent;
    int source = factory::bass;
    float amount = 0.0f;
    int reply = factory::oneStep;
};

struct FactoryPreset
{
    const char* name;
    float outputDb; // includes the bank's headroom offset for this preset
    float swing;
    float mix;
    float evolve;
    int returnBars;
    float seed;
    std::array<FactoryBand, numBands> bands;
    std::array<FactoryMotion, numBands - 1> motion; // BODY, PRESENCE, AIR; BASS always plays alone
    const char* englishDescription;
    const char* chineseDescription; // UTF-8
};

// `index` is clamped to the bank.
const FactoryPreset& factoryPreset (int index) noexcept;

// Presets 4..7 set their own crossovers (Hz) and keep the whole BASS pattern out of evolution.
bool isMotionSixteenthsPreset (int index) noexcept;
std::array<float, 3> factoryCrossovers (int index) noexcept;
} // namespace corvanile
