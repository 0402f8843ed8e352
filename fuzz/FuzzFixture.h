#pragma once

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace soravik::fuzz
{
// Everything a refused load must leave exactly as it was: the saved session (parameters, preset
// metadata, zoom, crossover quality and Stage flag all live in it) plus the flags beside it.
struct Observed
{
    juce::MemoryBlock session;
    juce::String title;
    int index = 0;
    bool modified = false;
    float scale = 0.0f;
    bool scaleRestored = false;
    int revision = 0;

    bool operator== (const Observed& other) const
    {
        return session == other.session && title == other.title && index == other.index
               && modified == other.modified && scale == other.scale && scaleRestored == other.scaleRestored
               && revision == other.revision;
    }
};

inline Observed observe (CorvanileProcessor& processor)
{
    Observed observed;
    processor.getStateInformation (observed.session);
    observed.title = processor.presetName();
    observed.index = processor.presetIndex.load();
    observed.modified = processor.presetModified.load();
    observed.scale = processor.uiScale.load();
    observed.scaleRestored = processor.uiScaleRestored.load();
    observed.revision = processor.getProcessingRevision();
    return observed;
}

[[noreturn]] inline void invariantBroken (const char* what)
{
    std::fprintf (stderr, "invariant broken: %s\n", what);
    std::abort();
}

// One processor for the whole run, never destroyed: libFuzzer exits without unwinding statics.
// The message manager exists because the parameter tree runs a timer.
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    CorvanileProcessor processor;
    Observed before = observe (processor);

    static Fixture& get()
    {
        static auto* fixture = new Fixture();
        return *fixture;
    }

    // Called before each input; after a successful load the new sound is the next baseline.
    void prime()
    {
        processor.uiScaleRestored = false;
        before.scaleRestored = false;
    }

    void expectUnchanged (const char* operation)
    {
        if (! (observe (processor) == before))
            invariantBroken (operation);
    }

    void accept() { before = observe (processor); }
};
} // namespace soravik::fuzz
