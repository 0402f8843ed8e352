// Opens the product's editor inside the built VST3 and LV2 plug-ins, as a host does, while a host audio
// thread runs: the hosted editor window, the plug-in's own X window inside it, and the overlays that
// real X clicks and key presses open and close. The plug-in's components live in the plug-in's own copy
// of JUCE, out of the host's reach, so the checks go through the X server: its window tree (xwininfo),
// synthesized input (xdotool) and screen captures (ImageMagick's import).
// Needs an X display; tests/host/with-xvfb.sh gives the run a private virtual one.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "host/PluginLoading.h"

namespace
{
using soravik::test::Format;

constexpr int editorWidth = 1160;
constexpr int editorHeight = 936;

// Plays a host's audio thread: real-time paced blocks of a stereo tone, each processed under the
// plug-in's callback lock as JUCE's own players do.
class HostAudioThread
{
public:
    HostAudioThread (juce::AudioPluginInstance& pluginToRun, double rate, int block)
        : plugin (pluginToRun)
        , sampleRate (rate)
        , blockSize (block)
        , worker ([this] { run(); })
    {
    }

    ~HostAudioThread()
    {
        running = false;
        worker.join();
    }

    int blocksProcessed() const { return blocks.load(); }
    int nonFiniteSamples() const { return nonFinite.load(); }

    // The largest output magnitude since the last call.
    float takePeak() { return peak.exchange (0.0f); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        auto due = std::chrono::steady_clock::now();
        double phase = 0.0;
        const double step = juce::MathConstants<double>::twoPi * 220.0 / sampleRate;

        while (running.load())
        {
            for (int n = 0; n < blockSize; ++n, phase += step)
            {
                const auto sample = (float) (0.25 * std::sin (phase));
                buffer.setSample (0, n, sample);
                buffer.setSample (1, n, -sample);
            }

            {
                const juce::ScopedLock lock (plugin.getCallbackLock());
                plugin.processBlock (buffer, midi);
            }

            float blockPeak = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                {
                    const float sample = buffer.getSample (c, n);
                    if (!std::isfinite (sample))
                        ++nonFinite;
                    else
                        blockPeak = std::max (blockPeak, std::abs (sample));
                }

            for (float seen = peak.load(); blockPeak > seen && !peak.compare_exchange_weak (seen, blockPeak);)
                ;
            ++blocks;

            // A late block does not make the next ones come early: a host never runs ahead of real time.
            due = std::max (due + std::chrono::duration_cast<std::chrono::steady_clock::duration> (period),
                            std::chrono::steady_clock::now());
            std::this_thread::sleep_until (due);
        }
    }

    juce::AudioPluginInstance& plugin;
    const double sampleRate;
    const int blockSize;
    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::atomic<int> nonFinite{ 0 };
    std::atomic<float> peak{ 0.0f };
    std::thread worker;
};

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess tool;
    if (!tool.start (command))
        return {};
    auto output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (5000);
    return output;
}

struct XWindow
{
    juce::uint64 id = 0;
    int width = 0;
    int height = 0;
};

// Every window below `root`, from `xwininfo -tree`, which lists descendants as
// "0x400003 (has no name): ()  1160x936+0+0  +10+10".
std::vector<XWindow> windowsBelow (const juce::String& root)
{
    const auto listing = runTool ({ "xwininfo", "-tree", "-id", root }).toStdString();
    static const std::regex line (
        R"(^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+[+-]-?\d+[+-]-?\d+\s*$)");
    std::vector<XWindow> windows;
    std::istringstream lines (listing);

    for (std::string text; std::getline (lines, text);)
        if (std::smatch match; std::regex_match (text, match, line))
            windows.push_back ({ std::stoull (match[1].str(), nullptr, 16), std::stoi (match[2].str()),
                                 std::stoi (match[3].str()) });

    return windows;
}

// The X server hands each client its own range of resource ids (2^21 on Xvfb and Xorg), so a window
// outside the host's range was made by another connection: the plug-in's own copy of JUCE.
bool madeByAnotherClient (juce::uint64 window, juce::uint64 hostWindow)
{
    return (window >> 21) != (hostWindow >> 21);
}

juce::String hexId (juce::uint64 window)
{
    return "0x" + juce::String::toHexString ((juce::int64) window);
}

// The plug-in's own window of the editor's size inside the hosted editor, or 0.
juce::uint64 pluginWindowInside (juce::AudioProcessorEditor& hostedEditor)
{
    auto* peer = hostedEditor.getPeer();
    if (peer == nullptr)
        return 0;

    const auto hostWindow = (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle();

    for (const auto& window : windowsBelow (hexId (hostWindow)))
        if (madeByAnotherClient (window.id, hostWindow) && window.width == editorWidth &&
            window.height == editorHeight)
            return window.id;

    return 0;
}

bool windowExists (juce::uint64 window)
{
    juce::ChildProcess tool;
    if (!tool.start (juce::StringArray{ "xwininfo", "-id", hexId (window) }, 0))
        return false;
    tool.waitForProcessToFinish (5000);
    return tool.getExitCode() == 0;
}

// The whole screen: a pop-up menu is a window of its own above the editor, and a capture of the
// plug-in's window alone shows black where another window covers it.
juce::Image captureScreen()
{
    const auto file = juce::File::createTempFile (".png");
    runTool ({ "import", "-window", "root", "png:" + file.getFullPathName() });
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

// Where a window's top-left corner lies on the screen, from xwininfo's "Absolute upper-left X:  20".
juce::Point<int> screenOrigin (juce::uint64 window)
{
    const auto info = runTool ({ "xwininfo", "-id", hexId (window) });
    const auto coordinate = [&info] (const char* axis)
    {
        return info.fromFirstOccurrenceOf (juce::String ("Absolute upper-left ") + axis + ":", false, false)
            .upToFirstOccurrenceOf ("\n", false, false)
            .trim()
            .getIntValue();
    };
    return { coordinate ("X"), coordinate ("Y") };
}

// Captures the screen until a capture passes `wanted`, for up to three seconds of host message loop:
// a busy machine (or a debug build) paints an overlay later. Returns the last capture.
template <typename Check>
juce::Image captureWhen (Check wanted)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 3000;
    juce::Image shot;
    do
    {
        pumpMessages (150);
        shot = captureScreen();
    } while (!wanted (shot) && juce::Time::getMillisecondCounter() < giveUp);
    return shot;
}

// The share of pixels inside `area` that differ clearly between two captures.
double changedShare (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    if (!before.isValid() || !after.isValid())
        return -1.0;

    area = area.getIntersection (before.getBounds()).getIntersection (after.getBounds());
    if (area.isEmpty())
        return -1.0;

    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
            const int difference = std::abs (a.getRed() - b.getRed()) +
                                   std::abs (a.getGreen() - b.getGreen()) +
                                   std::abs (a.getBlue() - b.getBlue());
            if (difference > 24)
                ++changed;
        }

    return (double) changed / (double) (area.getWidth() * area.getHeight());
}

bool haveDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// A loaded, prepared plug-in with a running host audio thread.
struct RunningPlugin
{
    RunningPlugin (Format format, double rate, int block)
        : loaded (soravik::test::load (format))
    {
        if (loaded.instance == nullptr)
            return;
        loaded.instance->setPlayConfigDetails (2, 2, rate, block);
        loaded.instance->prepareToPlay (rate, block);
        audio = std::make_unique<HostAudioThread> (*loaded.instance, rate, block);
    }

    ~RunningPlugin()
    {
        audio = nullptr;
        if (loaded.instance != nullptr)
            loaded.instance->releaseResources();
    }

    soravik::test::LoadedPlugin loaded;
    std::unique_ptr<HostAudioThread> audio;
};

// Creates the hosted editor and shows it in a top-level window, as a host's plug-in window does.
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return editor;
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    return editor;
}

// Takes the window off the screen, lets the message loop settle, then deletes the editor. JUCE 7.0.5's
// XEmbedComponent answers a ConfigureNotify of the embedded window with a callAsync that holds a raw
// pointer to itself (juce_linux_XEmbedComponent.cpp, handleX11Event): deleted with such a call pending,
// the host crashes when the call runs (seen in a debug build, in JUCE's LV2 host, 2 runs in 3).
void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    editor->setVisible (false);
    editor->removeFromDesktop();
    pumpMessages (150);
    editor = nullptr;
    pumpMessages (100);
}

struct AudioCase
{
    Format format;
    double rate;
    int block;
};

class HostedEditor : public testing::TestWithParam<AudioCase>
{
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "needs an X display: run it through tests/host/with-xvfb.sh";

        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        // The editor opens at 100 % on a screen with room for it and its frame.
        ASSERT_GE (display->userArea.getWidth(), 1160);
        ASSERT_GE (display->userArea.getHeight(), 968);
    }
};

TEST_P (HostedEditor, OpensAndClosesWhileAudioRuns)
{
    const auto& run = GetParam();
    RunningPlugin running (run.format, run.rate, run.block);
    ASSERT_NE (running.loaded.instance, nullptr) << running.loaded.error;
    auto& plugin = *running.loaded.instance;
    auto& audio = *running.audio;
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const int blocksBefore = audio.blocksProcessed();
        audio.takePeak();

        auto editor = openEditor (plugin);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin.getActiveEditor(), editor.get());
        pumpMessages (400);

        EXPECT_EQ (editor->getWidth(), editorWidth);
        EXPECT_EQ (editor->getHeight(), editorHeight);
        const auto pluginWindow = pluginWindowInside (*editor);
        EXPECT_NE (pluginWindow, 0u) << "no window of the plug-in's own in the hosted editor";

        closeEditor (editor);
        EXPECT_EQ (plugin.getActiveEditor(), nullptr);
        if (pluginWindow != 0)
            EXPECT_FALSE (windowExists (pluginWindow)) << "the plug-in's window outlived its editor";

        EXPECT_GT (audio.blocksProcessed(), blocksBefore)
            << "the audio thread stalled while the editor was open";
        EXPECT_GT (audio.takePeak(), 0.01f) << "silent output while the editor was open";
    }

    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
}

// The overlays of the editor, each opened by a click at its button's centre (design-canvas units,
// the editor being at 100 %) and closed with Escape. `area` lies inside what the overlay covers.
struct Overlay
{
    const char* name;
    juce::Point<int> button;
    juce::Rectangle<int> area;
};

const Overlay overlays[]{
    { "guide", { 930, 921 }, { 24, 84, 1112, 826 } },
    { "about", { 838, 921 }, { 240, 174, 680, 600 } },
    { "preset-browser", { 612, 44 }, { 470, 66, 650, 402 } },
    { "conversation", { 124, 786 }, { 24, 174, 1112, 640 } },
    // Manage opens a pop-up menu that hangs below the button.
    { "preset-menu", { 789, 44 }, { 770, 70, 250, 150 } },
};

// A click as a hand makes it: press, a moment held down, release. The host's message loop runs
// meanwhile, as it does in a host, so the embedding window can take the focus the press asks for.
void clickInside (juce::uint64 window, juce::Point<int> position)
{
    runTool ({ "xdotool", "mousemove", "--sync", "--window", hexId (window), juce::String (position.x),
               juce::String (position.y), "mousedown", "1" });
    pumpMessages (120);
    runTool ({ "xdotool", "mouseup", "1" });
}

void pressEscape()
{
    runTool ({ "xdotool", "key", "Escape" });
}

void saveCapture (const juce::Image& screen, juce::Rectangle<int> window, const juce::String& name)
{
    const juce::File folder (SORAVIK_HOSTED_EDITOR_CAPTURES);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (screen.getClippedImage (window), stream);
}

// Overlays under audio at the smallest and largest blocks and each rate once.
class HostedEditorOverlays : public HostedEditor
{
};

TEST_P (HostedEditorOverlays, OpenAndCloseWithRealClicksAndEscape)
{
    const auto& run = GetParam();
    RunningPlugin running (run.format, run.rate, run.block);
    ASSERT_NE (running.loaded.instance, nullptr) << running.loaded.error;
    auto editor = openEditor (*running.loaded.instance);
    ASSERT_NE (editor, nullptr);
    pumpMessages (500);
    const auto window = pluginWindowInside (*editor);
    ASSERT_NE (window, 0u) << "no window of the plug-in's own in the hosted editor";
    const auto origin = screenOrigin (window);
    const auto windowOnScreen = juce::Rectangle<int> (editorWidth, editorHeight) + origin;

    // JUCE's LV2 host embeds the plug-in's window inside a second embedded window of its own. Measured
    // there: until the plug-in's window has taken one click, Escape does not reach the first overlays
    // opened (the Guide stays open at any wait); after one, every overlay closes. JUCE's VST3 host
    // forwards keys from the first click. So the first click lands on a blank stretch of the footer.
    clickInside (window, { 500, 921 });
    pumpMessages (200);

    for (const auto& overlay : overlays)
    {
        SCOPED_TRACE (overlay.name);
        const auto area = overlay.area + origin;
        const auto before = captureScreen();

        // Measured: an open overlay changes 71-87 % of its area; the live parts of the face beneath
        // (spectrum, meters, playheads) change up to 4 % between two captures.
        const auto isOpen = [&] (const juce::Image& shot) { return changedShare (before, shot, area) > 0.4; };
        const auto isClosed = [&] (const juce::Image& shot)
        { return changedShare (before, shot, area) < 0.15; };

        clickInside (window, overlay.button);
        const auto opened = captureWhen (isOpen);
        pressEscape();
        const auto closed = captureWhen (isClosed);
        ASSERT_TRUE (before.isValid() && opened.isValid() && closed.isValid()) << "no screen capture";

        EXPECT_TRUE (isOpen (opened)) << "the click did not open it: " << changedShare (before, opened, area);
        EXPECT_TRUE (isClosed (closed)) << "Escape did not close it: " << changedShare (before, closed, area);
        if (run.rate == 48000.0)
            saveCapture (opened, windowOnScreen, soravik::test::formatName (run.format) + "-" + overlay.name);
    }

    EXPECT_EQ (running.audio->nonFiniteSamples(), 0);
    EXPECT_GT (running.audio->takePeak(), 0.01f);
    closeEditor (editor);
}

std::string caseName (const testing::TestParamInfo<AudioCase>& info)
{
    return soravik::test::formatName (info.param.format) + "_" + std::to_string ((int) info.param.rate) +
           "Hz_" + std::to_string (info.param.block);
}

std::vector<AudioCase> audioCases()
{
    std::vector<AudioCase> cases;
    for (const auto format : { Format::vst3, Format::lv2 })
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int block : { 64, 256, 1024 })
                cases.push_back ({ format, rate, block });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Audio, HostedEditor, testing::ValuesIn (audioCases()), caseName);
INSTANTIATE_TEST_SUITE_P (
    Audio, HostedEditorOverlays,
    testing::Values (AudioCase{ Format::vst3, 44100.0, 64 }, AudioCase{ Format::vst3, 48000.0, 256 },
                     AudioCase{ Format::vst3, 96000.0, 1024 }, AudioCase{ Format::lv2, 44100.0, 1024 },
                     AudioCase{ Format::lv2, 48000.0, 256 }, AudioCase{ Format::lv2, 96000.0, 64 }),
    caseName);
} // namespace
