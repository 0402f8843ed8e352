#pragma once

#include "parameters/ParameterTable.h"

#include <array>
#include <string>
#include <vector>

// The factory bank as plain data. Choice values are the parameters' choice indices, named by the
// parameter table's enums.
namespace corvanile
{
constexpr int factoryPresetCount = 24;
constexpr int factoryPresetsPerCategory = 4;

// Meter and step timing of a band; almost every preset plays 4/4 in fixed note lengths.
struct FactoryTiming
{
    int numerator = 4;
    int denominator = choice::quarterNotes;
    int stepMode = choice::fixedNoteLength;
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
    Relation relation = Relation::independent;
    int source = choice::bass;
    float amount = 0.0f;
    int reply = choice::oneStep;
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

// The preset's name, its category's name and its description (English, a line break, Chinese;
// UTF-8). `index` is clamped to the bank.
const char* factoryName (int index) noexcept;
const char* factoryCategory (int index) noexcept;
std::string factoryDescription (int index);

// Every parameter that preset `index` sets, in its own units. A preset sets every declared
// parameter except host sync and the internal tempo, which stay as the user left them.
std::vector<ParameterTarget> factoryTargets (int index);
} // namespace corvanile
