/*
 * Turns the command line into a set of render options, and supplies the number parsing and
 * automation interpolation that go with them. Arguments are walked once from left to right:
 * options are matched against two name lists and handed to a helper that checks and stores the
 * value, while everything else is collected as a positional argument. Only after the walk is it
 * decided whether INPUT and OUTPUT are needed. The first problem stops the parse with a message,
 * and options stored before it stay set, so the result is meaningful only on success. Parameter
 * identifiers and their ranges are not checked here, since no processor is available.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace render
{
namespace
{
juce::String formatLimit (double value)
{
    return juce::String (value, 0);
}

// Goes through the floating-point parser, so "512" and "512.0" are both accepted and "512.5" is
// not. The limits are tested before the cast, which keeps the conversion to int in range, and the
// target is left untouched on failure.
bool parseWholeNumber (const juce::String& text, int minimum, int maximum, int& value)
{
    double parsed = 0.0;

    if (!parseNumber (text, parsed) || parsed != std::floor (parsed) || parsed < minimum || parsed > maximum)
        return false;

    value = (int) parsed;
    return true;
}

// Both limits are included. The target is overwritten even when the number turns out to be out of
// range, so callers pass a local variable and copy it on success.
bool parseInRange (const juce::String& text, double minimum, double maximum, double& value)
{
    return parseNumber (text, value) && value >= minimum && value <= maximum;
}

// Options that take a value, written either as `--name VALUE` or `--name=VALUE`.
const juce::StringArray valueOptions{ "--set",   "--automate",   "--crossover", "--rate",  "--seconds",
                                      "--block", "--host-tempo", "--preset",    "--state", "--export" };

// Switches take no value: a form such as --quiet=1 is refused as an unknown option.
const juce::StringArray switchOptions{ "--bypass",          "--align", "--quiet", "--report-memory",
                                       "--list-parameters", "--help",  "-h" };

// Builds the automation in a local object and adds it to the options only when every point has
// been accepted.
bool parseAutomation (const juce::String& value, RenderOptions& options, juce::String& error)
{
    const auto equals = value.indexOfChar ('=');

    // Refuses text without an equals sign, with an empty identifier or with nothing after the
    // sign.
    if (equals <= 0 || equals == value.length() - 1)
    {
        error = "--automate expects ID=SECONDS:VALUE,SECONDS:VALUE,..., got '" + value + "'";
        return false;
    }

    Automation automation;
    automation.id = value.substring (0, equals);

    // One parameter can follow only one curve, so a second one is an error, unlike a repeated
    // --set.
    for (const auto& existing : options.automations)
    {
        if (existing.id == automation.id)
        {
            error = "--automate " + automation.id + ": the parameter is already automated";
            return false;
        }
    }

    // "0:-6,2.5:0" gives two points, -6 at 0 s and 0 at 2.5 s. An empty entry, as in "0:1,,2:3",
    // has no colon and is refused below.
    const auto points = juce::StringArray::fromTokens (value.substring (equals + 1), ",", "");

    for (const auto& point : points)
    {
        const auto colon = point.indexOfChar (':');
        double seconds = 0.0, pointValue = 0.0;

        // Only the first colon splits the point; in "1:2:3" the value part is "2:3", which is not
        // a number.
        if (colon <= 0 || !parseNumber (point.substring (0, colon), seconds) ||
            !parseNumber (point.substring (colon + 1), pointValue))
        {
            error = "--automate " + automation.id + ": '" + point + "' is not SECONDS:VALUE";
            return false;
        }

        // Times must rise strictly. Interpolation divides by the distance between neighbouring
        // times, so two equal times would divide by zero, and its search expects the points in
        // order.
        if (seconds < 0.0 || (!automation.points.empty() && seconds <= automation.points.back().first))
        {
            error = "--automate " + automation.id + ": times must start at 0 or later and rise, got '" +
                    point + "'";
            return false;
        }

        automation.points.emplace_back (seconds, pointValue);
    }

    options.automations.push_back (std::move (automation));
    return true;
}

// Expects a name from the list of value options. Each branch stores into the options only after
// its check has passed.
bool applyValueOption (const juce::String& name, const juce::String& value, RenderOptions& options,
                       juce::String& error)
{
    if (name == "--set")
    {
        const auto equals = value.indexOfChar ('=');

        // Splits at the first equals sign. An empty number gets past this test but is refused by
        // the number parser.
        if (equals <= 0)
        {
            error = "--set expects ID=VALUE, got '" + value + "'";
            return false;
        }

        ParameterSetting setting;
        setting.id = value.substring (0, equals);
        const auto number = value.substring (equals + 1);

        if (!parseNumber (number, setting.value))
        {
            error = "--set " + setting.id + ": '" + number + "' is not a number";
            return false;
        }

        // Repeated identifiers are all kept in order, so the later one wins when they are applied.
        options.settings.push_back (setting);
        return true;
    }

    if (name == "--automate")
        return parseAutomation (value, options, error);

    if (name == "--crossover")
    {
        if (value == "precision")
            options.processingRevision = 2;
        else if (value == "legacy")
            options.processingRevision = 1;
        else
        {
            error = "unknown crossover '" + value + "' (use precision or legacy)";
            return false;
        }

        return true;
    }

    if (name == "--rate")
    {
        double rate = 0.0;

        if (!parseInRange (value, minimumSampleRate, maximumSampleRate, rate))
        {
            error = "sample rate '" + value + "' is outside " + formatLimit (minimumSampleRate) + " .. " +
                    formatLimit (maximumSampleRate) + " Hz";
            return false;
        }

        options.sampleRate = rate;
        return true;
    }

    if (name == "--seconds")
    {
        double seconds = 0.0;

        // Zero lies inside the inclusive range check, so it needs a refusal of its own.
        if (!parseInRange (value, 0.0, maximumSeconds, seconds) || seconds <= 0.0)
        {
            error = "--seconds '" + value + "' must be above 0 and at most " + formatLimit (maximumSeconds);
            return false;
        }

        options.seconds = seconds;
        return true;
    }

    if (name == "--block")
    {
        // May write straight into the options, because the parser leaves the old block size in
        // place when it fails.
        if (!parseWholeNumber (value, 1, maximumBlockSize, options.blockSize))
        {
            error = "--block '" + value + "' must be a whole number of samples, 1 .. " +
                    juce::String (maximumBlockSize);
            return false;
        }

        return true;
    }

    if (name == "--host-tempo")
    {
        double tempo = 0.0;

        if (!parseInRange (value, minimumHostTempo, maximumHostTempo, tempo))
        {
            error = "--host-tempo '" + value + "' must be " + formatLimit (minimumHostTempo) + " .. " +
                    formatLimit (maximumHostTempo) + " bpm";
            return false;
        }

        options.hostTempo = tempo;
        return true;
    }

    // What remains is --preset, --state or --export. The last case has no test of its own, so a
    // name added to the list of value options without a branch above would end up as the export
    // file.
    auto& target = name == "--preset"  ? options.preset
                   : name == "--state" ? options.stateFile
                                       : options.exportFile;

    // Reached by the --preset= form or an empty quoted argument; an empty text would otherwise
    // look as if the option had not been given.
    if (value.isEmpty())
    {
        error = name + " needs a value";
        return false;
    }

    target = value;
    return true;
}

// The last branch serves both --help and -h, and would also catch a new switch that is listed
// above but not handled here.
void applySwitch (const juce::String& name, RenderOptions& options)
{
    if (name == "--bypass")
        options.bypass = true;
    else if (name == "--align")
        options.align = true;
    else if (name == "--quiet")
        options.quiet = true;
    else if (name == "--report-memory")
        options.reportMemory = true;
    else if (name == "--list-parameters")
        options.listParameters = true;
    else
        options.help = true;
}
} // namespace

// Accepts a number only if it makes up the whole text apart from surrounding spaces, and writes
// the target only on success.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim().toStdString();

    if (trimmed.empty())
        return false;

    // The library call sets this on a range error but does not clear it on success, so a value
    // left from earlier would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const auto parsed = std::strtod (trimmed.c_str(), &end);

    // Three separate refusals: left-over text as in "3dB", a number too large for a double as in
    // "1e999", and the words "inf" and "nan", which the library call accepts.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

// Linear between points and flat outside them. With -6 at 0 s and 0 at 2 s, the value at 0.5 s is
// -6 + 6 * 0.5 / 2 = -4.5.
double Automation::valueAt (double seconds) const noexcept
{
    if (points.empty())
        return 0.0;

    // Also covers a single point, which therefore holds for the whole render.
    if (seconds <= points.front().first)
        return points.front().second;

    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& [endTime, endValue] = points[i];

        // A time exactly on a point falls through to the next segment, which starts there with the
        // same value, or to the final return if it was the last point.
        if (seconds < endTime)
        {
            const auto& [startTime, startValue] = points[i - 1];
            return startValue + (endValue - startValue) * (seconds - startTime) / (endTime - startTime);
        }
    }

    return points.back().second;
}

juce::File resolvePath (const juce::String& path)
{
    // An absolute path is returned as it is; only a relative one is joined to the working
    // directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool parseArguments (const juce::StringArray& arguments, RenderOptions& options, juce::String& error)
{
    juce::StringArray positional;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" counts as positional, and so does everything after "--", which lets a file
        // name begin with a dash.
        if (optionsEnded || !argument.startsWithChar ('-') || argument == "-")
        {
            positional.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Splits at the first equals sign only, so --set=ID=3 gives the name --set and the value
        // ID=3.
        const auto equals = argument.indexOfChar ('=');
        const auto name = equals > 0 ? argument.substring (0, equals) : argument;

        if (valueOptions.contains (name))
        {
            // In the separate form the next argument is taken whatever it looks like and skipped
            // by the loop: "--preset --quiet" asks for a preset called "--quiet".
            juce::String value;

            if (equals > 0)
                value = argument.substring (equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
            {
                error = name + " needs a value";
                return false;
            }

            if (!applyValueOption (name, value, options, error))
                return false;
        }
        else if (switchOptions.contains (name) && equals < 0)
        {
            applySwitch (name, options);
        }
        else
        {
            error = "unknown option '" + argument + "'";
            return false;
        }
    }

    // Tested after the loop, so a bad option is still reported alongside --help, but missing file
    // names are not.
    if (options.help || options.listParameters)
        return true;

    if (positional.size() > 2)
    {
        error = "too many arguments: '" + positional[2] + "' (expected INPUT OUTPUT)";
        return false;
    }

    // An export without file names is complete. With just one name it is not, and the check below
    // then asks for OUTPUT.
    if (positional.isEmpty() && options.exportFile.isNotEmpty())
        return true;

    if (positional.size() < 2)
    {
        error = positional.isEmpty() ? "missing INPUT and OUTPUT" : "missing OUTPUT";
        return false;
    }

    options.input = positional[0];
    options.output = positional[1];
    return true;
}

juce::String usageText()
{
    // The limits and defaults quoted here are plain text, not built from the constants used by the
    // checks, so a change to either has to be made in both places.
    return "usage: soravik-render [options] INPUT OUTPUT\n"
           "       soravik-render --list-parameters\n"
           "       soravik-render [--preset P] [--state FILE] [--set ID=VALUE ...] --export FILE\n"
           "\n"
           "Renders INPUT through the SORAVIK processor, block by block as a host does, into OUTPUT\n"
           "(a 32-bit float WAV file). INPUT is a WAV, AIFF or FLAC file (a mono file feeds both\n"
           "channels) or a built-in signal:\n"
           "  chord      sustained A minor triad with soft harmonics\n"
           "  noise      independent white noise per channel, -6 dBFS peak\n"
           "  impulse    one full-scale sample at 0.5 s\n"
           "  sine:HZ    sine wave at HZ, -6 dBFS\n"
           "  dc         constant 0.5\n"
           "  silence    zeros\n"
           "(a file with one of these names is read as ./NAME).\n"
           "\n"
           "options:\n"
           "  --preset N|NAME        start from factory preset N (0..23) or the preset called NAME\n"
           "  --state FILE           then load a .corvanile preset file\n"
           "  --crossover precision|legacy\n"
           "                         crossover quality (processing revision 2 or 1)\n"
           "  --set ID=VALUE         set a parameter in its own units (choices by index, switches 0 or 1);\n"
           "                         repeatable, applied last; values outside the range are refused\n"
           "  --automate ID=T1:V1,T2:V2,...\n"
           "                         move a parameter while rendering: seconds and values in its own\n"
           "                         units, linear between points, held after the last; set at the\n"
           "                         start of every block as a host's automation; repeatable\n"
           "  --export FILE          write the sound as a .corvanile preset file\n"
           "  --rate HZ              sample rate of a built-in signal, 8000..384000 (default 48000)\n"
           "  --seconds S            length of a built-in signal (default 10)\n"
           "  --block N              block size in samples (default 512; the last block may be shorter)\n"
           "  --host-tempo BPM       render under a host playing from the start at BPM in 4/4\n"
           "                         (without it there is no host position and the internal tempo runs)\n"
           "  --bypass               render through the processor's bypassed path\n"
           "  --align                drop the reported latency and render the tail, so OUTPUT lines up\n"
           "                         with INPUT and has its length\n"
           "  --quiet                no progress display\n"
           "  --report-memory        add the peak resident memory to the summary\n"
           "  --list-parameters      print identifier, name, range and default of every parameter\n"
           "  --help                 this text\n"
           "\n"
           "exit status: 0 done, 1 a file could not be read or written, 2 a usage error.\n";
}
} // namespace render
