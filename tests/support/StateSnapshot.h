#pragma once

#include "PluginProcessor.h"

namespace soravik::test
{
// Everything a refused load must leave exactly as it was: the saved session (parameters, preset
// metadata, zoom, crossover quality and Stage flag all live in it) plus the one-shot flags beside it.
// Shared by the unit tests and the fuzz targets.
struct StateSnapshot
{
    juce::MemoryBlock session;
    juce::String title;
    int index = 0;
    bool modified = false;
    float scale = 0.0f;
    bool scaleRestored = false;
    bool restart = false;
    int revision = 0;

    bool operator== (const StateSnapshot& other) const
    {
        return session == other.session && title == other.title && index == other.index &&
               modified == other.modified && scale == other.scale && scaleRestored == other.scaleRestored &&
               restart == other.restart && revision == other.revision;
    }
};

inline StateSnapshot snapshot (CorvanileProcessor& processor)
{
    StateSnapshot taken;
    processor.getStateInformation (taken.session);
    taken.title = processor.presetName();
    taken.index = processor.presetIndex.load();
    taken.modified = processor.presetModified.load();
    taken.scale = processor.uiScale.load();
    taken.scaleRestored = processor.uiScaleRestored.load();
    taken.restart = processor.restartRequest.load();
    taken.revision = processor.getProcessingRevision();
    return taken;
}

// Clears the one-shot flags first, so that a refused load that raises them is caught.
inline StateSnapshot primedSnapshot (CorvanileProcessor& processor)
{
    processor.restartRequest = false;
    processor.uiScaleRestored = false;
    return snapshot (processor);
}
} // namespace soravik::test
