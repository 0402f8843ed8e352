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
    taken.title = processor.session().presetTitle();
    taken.index = processor.session().presetIdentity().index;
    taken.modified = processor.session().presetIdentity().modified;
    taken.scale = processor.session().interfaceScale();
    taken.scaleRestored = processor.session().restoredInterfaceScalePending();
    taken.restart = processor.session().restartRequestPending();
    taken.revision = processor.session().processingRevision();
    return taken;
}

// Clears the one-shot flags first, so that a refused load that raises them is caught.
inline StateSnapshot primedSnapshot (CorvanileProcessor& processor)
{
    processor.session().takeRestartRequest();
    processor.session().takeRestoredInterfaceScale();
    return snapshot (processor);
}
} // namespace soravik::test
