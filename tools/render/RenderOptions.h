#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace render
{
// Process exit statuses: a usage mistake is told apart from a file that could not be read or written.
enum ExitStatus
{
    exitSuccess = 0,
    exitInputOutput = 1,
    exitUsage = 2
};

constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;
constexpr double defaultSampleRate = 48000.0;
constexpr double defaultSeconds = 10.0;
constexpr double maximumSeconds = 86400.0;
constexpr int defaultBlockSize = 512;
constexpr int maximumBlockSize = 65536;
constexpr double minimumHostTempo = 1.0;
constexpr double maximumHostTempo = 999.0;

// One `--set ID=VALUE`; the value is checked against the parameter once the processor exists.
struct ParameterSetting
{
    juce::String id;
    double value = 0.0;
};

// One `--automate ID=T1:V1,T2:V2,...`: points in seconds and the parameter's own units, times rising.
// The value moves linearly between points and holds before the first and after the last.
struct Automation
{
    juce::String id;
    std::vector<std::pair<double, double>> points;

    double valueAt (double seconds) const noexcept;
};

struct RenderOptions
{
    juce::String input;  // a file path or the name of a built-in signal
    juce::String output; // a file path
    std::vector<ParameterSetting> settings;
    std::vector<Automation> automations;
    std::optional<int> processingRevision;
    std::optional<double> sampleRate; // built-in signals only (Hz)
    std::optional<double> seconds;    // built-in signals only
    std::optional<double> hostTempo;  // beats per minute; none: no play head
    int blockSize = defaultBlockSize;
    juce::String preset;
    juce::String stateFile;
    juce::String exportFile;
    bool bypass = false;
    bool align = false;
    bool quiet = false;
    bool reportMemory = false;
    bool listParameters = false;
    bool help = false;

    // Only `--export` without INPUT and OUTPUT: write the preset file, render nothing.
    bool exportOnly() const { return exportFile.isNotEmpty() && input.isEmpty() && output.isEmpty(); }
};

// Parses argv[1..]. On failure `error` names the offending argument; the status is then exitUsage.
bool parseArguments (const juce::StringArray& arguments, RenderOptions& options, juce::String& error);

// A whole decimal or scientific number with nothing after it, finite.
bool parseNumber (const juce::String& text, double& value);

// A file argument resolved against the working directory (absolute paths stay as they are).
juce::File resolvePath (const juce::String& path);

juce::String usageText();
} // namespace render
