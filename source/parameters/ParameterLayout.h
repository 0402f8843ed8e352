#pragma once

#include <array>

namespace corvanile
{
constexpr int numBands = 4;
constexpr int maxSteps = 32;

// Parameters declared before the conversation block, in host order.
constexpr int coreParameterCount = 339;

// Choice tables shared by the engine and the editor.
constexpr std::array<int, 3> denominators{ 4, 8, 16 };
constexpr std::array<int, 4> phraseLengths{ 2, 4, 8, 16 };
constexpr std::array<double, 6> noteBeats{ 1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0 };
constexpr std::array<double, 4> replySteps{ 0.5, 1.0, 2.0, 4.0 };

// Conversation sections in the order of their switches and amounts.
constexpr std::array<const char*, 5> conversationSections{ "Relay", "Pocket", "Phrase", "Handoff",
                                                           "Ensemble" };

// Identifiers of the spatial Stage subsystem, declared after the conversation parameters: the global
// switches, then per band its settings and its per-step positions.
constexpr std::array<const char*, 4> stageGlobalNames{ "spaceMode", "space3d", "panOnly", "stageMaster" };
constexpr std::array<const char*, 14> stageBandNames{
    "renderer",  "tonePreserve", "space",     "spaceRule",    "spaceSeed",    "spaceRandom", "heightEnable",
    "nearRange", "orbitRadius",  "orbitTilt", "orbitHeading", "orbitReverse", "panWidth",    "heightOffset"
};
constexpr std::array<const char*, 4> stageStepNames{ "x", "z", "y", "e" };
constexpr int stageGlobalNameCount = (int) stageGlobalNames.size();
constexpr int stageBandNameCount = (int) stageBandNames.size();
constexpr int stageStepNameCount = (int) stageStepNames.size();

constexpr int conversationParameterCount = 30;
constexpr int stageParameterCount =
    stageGlobalNameCount + numBands * (stageBandNameCount + stageStepNameCount * maxSteps);

// Default velocity of step j of band b: full on a regular grid of (b + 2) and on every seventh slot.
constexpr float defaultVelocity (int band, int step) noexcept
{
    return (step % (band + 2) == 0 || (step + band) % 7 == 0) ? 1.0f : 0.0f;
}
} // namespace corvanile
