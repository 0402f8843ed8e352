#pragma once

#include "parameters/ParameterTable.h"

#include <array>

// The rules that decide who plays, written once: the engine's block settings, the session's
// conversation controls and the editor's summaries all ask these. Pure functions, any thread.
namespace corvanile
{
struct BandVoicing
{
    bool solo = false;
    bool mute = false;
};

// A band sounds unless it is muted or another band's solo leaves it out.
bool audibleWithSolo (const std::array<BandVoicing, numBands>& bands, int band) noexcept;

// A band may take a conversation turn when it sounds, has a note to play and a step to change, has
// joined the conversation and does not keep its rhythm.
bool turnEligible (bool audible, bool hasNotes, bool hasUnprotectedStep, bool joined,
                   bool keepRhythm) noexcept;

// A band's relation acts only with motion on, a relation chosen, another band as its source, that
// source audible and an amount above 0.
bool relationActive (bool motion, Relation relation, int band, int source, bool sourceAudible,
                     float amount) noexcept;

// The conversation plays with motion on and at least one section at an amount above 0 (`amounts`
// holds 0 for a section that is switched off).
bool conversationActive (bool motion, const std::array<float, conversationSections.size()>& amounts) noexcept;
} // namespace corvanile
