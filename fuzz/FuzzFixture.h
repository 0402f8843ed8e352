#pragma once

#include "PluginProcessor.h"
#include "support/StateSnapshot.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace soravik::fuzz
{
using Observed = soravik::test::StateSnapshot;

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
    Observed before = soravik::test::primedSnapshot (processor);

    static Fixture& get()
    {
        static auto* fixture = new Fixture();
        return *fixture;
    }

    // Called before each input; after a successful load the new sound is the next baseline.
    void prime()
    {
        processor.session().takeRestoredInterfaceScale();
        processor.session().takeRestartRequest();
        before.scaleRestored = false;
        before.restart = false;
    }

    void expectUnchanged (const char* operation)
    {
        if (!(soravik::test::snapshot (processor) == before))
            invariantBroken (operation);
    }

    void accept() { before = soravik::test::snapshot (processor); }
};
} // namespace soravik::fuzz
