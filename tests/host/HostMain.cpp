// The host tests run inside a JUCE application, as a JUCE-based host does. JUCE gives a stand-alone
// application thread-safe Xlib and its own non-fatal X error handler; a plain main() gets neither, so
// the first X error a plug-in window provokes (a window manager's atom that a bare virtual display
// lacks) would end the process.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
int savedArgc = 0;
char** savedArgv = nullptr;

class HostTestApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "soravik_host_tests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void shutdown() override {}

    void initialise (const juce::String&) override
    {
        testing::InitGoogleTest (&savedArgc, savedArgv);
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }
};

juce::JUCEApplicationBase* createHostTestApplication()
{
    return new HostTestApplication();
}
} // namespace

int main (int argc, char** argv)
{
    savedArgc = argc;
    savedArgv = argv;
    juce::JUCEApplicationBase::createInstance = &createHostTestApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
