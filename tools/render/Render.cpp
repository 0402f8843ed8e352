/*
 * Turns parsed options into a configured processor and then into a WAV file, and formats the
 * parameter listing and the closing summary. The options are applied and checked against the
 * processor's real parameters first, and rendering relies on that, since it looks automated
 * parameters up again without reporting unknown ones. Rendering prepares the processor, then
 * repeats one cycle per block: read the source, move the play head, move the automation, process,
 * drop any latency samples, write. The figures gathered on the way go into a result that the
 * summary reads afterwards. Output goes to a temporary file first, so a failed render leaves the
 * existing target alone.
 */
#include "Render.h"
#include "presets/FactoryBank.h"
#include "state/PresetFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace render
{
namespace
{
// Shortest plain decimal for a parameter value: at most six decimals, no trailing zeros.
juce::String formatValue (double value)
{
    // 0.5 becomes "0.500000" and then "0.5"; 20 becomes "20.000000", then "20." and then "20". The
    // test for a point keeps the zeros of a number without decimals, such as 100, from being
    // trimmed.
    auto text = juce::String (value, 6);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative such as -0.0000001 rounds to "-0.000000" and would otherwise be shown as
    // "-0".
    return text == "-0" ? juce::String ("0") : text;
}

// Text made only of digits is always taken as an index and never compared with names. The index is
// written even when the answer is false, so a caller may use it only after true.
bool resolvePreset (const juce::String& text, int& index)
{
    if (text.containsOnly ("0123456789"))
    {
        index = text.getIntValue();
        // At most three digits keeps the integer conversion far from overflow: "007" selects 7,
        // while "0007" is refused whatever its value.
        return text.length() <= 3 && index < factoryPresetCount;
    }

    for (int i = 0; i < factoryPresetCount; ++i)
    {
        // The comparison is exact, including upper and lower case; the first match wins.
        if (juce::String::fromUTF8 (corvanile::factoryName (i)) == text)
        {
            index = i;
            return true;
        }
    }

    return false;
}

// Checks a --set value against the parameter's kind and range; the message names both.
bool checkSetting (const juce::RangedAudioParameter& parameter, const ParameterSetting& setting,
                   juce::String& error)
{
    const auto& range = parameter.getNormalisableRange();
    const auto prefix = "--set " + setting.id + "=" + formatValue (setting.value) + ": ";
    // 3.0 counts as whole and 3.5 does not; the choice and integer checks below share this.
    const auto whole = setting.value == std::floor (setting.value);

    // Switches and choices return from their own branches, so the general range check at the end
    // serves integer and continuous parameters.
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (setting.value != 0.0 && setting.value != 1.0)
        {
            error = prefix + "'" + setting.id + "' is a switch, use 0 or 1";
            return false;
        }

        return true;
    }

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // With three choices the accepted values are 0, 1 and 2; the upper limit is the list size
        // itself and is excluded.
        if (!whole || setting.value < 0.0 || setting.value >= choice->choices.size())
        {
            error = prefix + "'" + setting.id + "' takes a choice index 0 .. " +
                    juce::String (choice->choices.size() - 1) + " (" + choice->choices.joinIntoString ("|") +
                    ")";
            return false;
        }

        return true;
    }

    // A whole number passes on to the range check, so an integer parameter has to satisfy both
    // rules.
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr && !whole)
    {
        error = prefix + "'" + setting.id + "' takes a whole number";
        return false;
    }

    // Compared in float, the parameter's own precision, so that a bound typed in decimal is inside.
    const auto value = (float) setting.value;

    // Both bounds are allowed. A lower bound of 0.1f is slightly above the double 0.1, so
    // comparing without the cast would refuse a typed 0.1.
    if (value < range.start || value > range.end)
    {
        error = prefix + "value is outside the range of '" + setting.id + "', " + formatValue (range.start) +
                " .. " + formatValue (range.end);
        return false;
    }

    return true;
}

// The figure is the highest resident size since the process started, not the memory in use now or
// the cost of the render alone; 204800 KiB gives 200.0.
double peakResidentMebibytes()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0; // Linux reports kibibytes
}

// Keeps the processor from holding a pointer to the play head after the render returns.
struct PlayHeadAttachment
{
    PlayHeadAttachment (juce::AudioProcessor& processorToUse, juce::AudioPlayHead* playHead)
        : processor (processorToUse)
    {
        processor.setPlayHead (playHead);
    }

    // Runs on every way out of the render, early failures included. The attachment must be
    // declared after the play head it passes on, so that it is destroyed first and the processor
    // lets go before the play head is freed.
    ~PlayHeadAttachment() { processor.setPlayHead (nullptr); }

    // Held by reference, so the processor has to outlive this object.
    juce::AudioProcessor& processor;
};

class ProgressDisplay
{
public:
    ProgressDisplay (juce::int64 totalSamples, bool enabled)
        : total (totalSamples)
        , shown (enabled)
    {
    }

    // Called after each block with the samples finished so far; it writes only when the whole
    // percentage changes, which keeps small blocks from flooding the terminal.
    void update (juce::int64 done)
    {
        if (!shown)
            return;

        // The 64-bit product is divided as an integer, so 48000 of 144000 gives 33. The lower
        // limit of 1 avoids dividing by zero for an empty render.
        const auto percent = (int) (100 * done / std::max<juce::int64> (1, total));

        if (percent != lastPercent)
        {
            lastPercent = percent;
            // The carriage return redraws the same line, so finish() has to end it before other
            // text is printed.
            std::fprintf (stderr, "\rrendering %3d %%", percent);
            std::fflush (stderr);
        }
    }

    void finish()
    {
        if (shown)
            std::fprintf (stderr, "\n");
    }

private:
    juce::int64 total;
    bool shown;
    // Below every real percentage, so the first update draws even at 0 %.
    int lastPercent = -1;
};
} // namespace

FixedTempoPlayHead::FixedTempoPlayHead (double tempoBpm, double sampleRate)
    : bpm (tempoBpm)
    , rate (sampleRate)
{
}

// Everything is derived from the sample position alone, with no state carried between calls. At
// 120 bpm and 48000 Hz, sample 120000 is 2.5 s and ppq 5, which is bar 1 counted from zero,
// starting at ppq 4.
juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    const auto seconds = (double) samplePosition / rate;
    const auto ppq = seconds * bpm / 60.0;
    const auto bars = std::floor (ppq / 4.0);

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature{ 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (bars * 4.0);
    info.setBarCount ((juce::int64) bars);
    info.setIsPlaying (true);
    return info;
}

juce::String describeParameters (CorvanileProcessor& processor)
{
    juce::String text;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // The bypass parameter is left out of the listing, as is anything without a range to
        // print.
        if (ranged == nullptr || parameter == processor.getBypassParameter())
            continue;

        const auto& range = ranged->getNormalisableRange();
        auto rangeText = formatValue (range.start) + " .. " + formatValue (range.end);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            rangeText << " choice " << choice->choices.joinIntoString ("|");
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            rangeText << " switch";

        // The default is stored normalised from 0 to 1, so it is converted to the parameter's own
        // units to match the range beside it.
        text << ranged->getParameterID() << "\t" << ranged->getName (1024) << "\t" << rangeText << "\t"
             << formatValue (ranged->convertFrom0to1 (ranged->getDefaultValue())) << "\n";
    }

    return text;
}

// Returns false with a message and an exit status at the first problem. By then a preset, state
// file or revision may already be loaded, so a caller should give up on the processor rather than
// go on with it.
bool configure (CorvanileProcessor& processor, const RenderOptions& options, juce::String& error,
                ExitStatus& status)
{
    // Assumes a usage error from the start, so that the checks below need only set a message; an
    // unreadable state file is the one case that changes it.
    status = exitUsage;

    if (options.preset.isNotEmpty())
    {
        int index = 0;

        if (!resolvePreset (options.preset, index))
        {
            error = "unknown preset '" + options.preset + "' (use an index 0 .. " +
                    juce::String (factoryPresetCount - 1) + " or a factory preset's exact name)";
            return false;
        }

        processor.session().loadFactoryPreset (index);
    }

    if (options.stateFile.isNotEmpty())
    {
        juce::String message;

        if (!corvanile::readPresetFile (processor.session(), resolvePath (options.stateFile), message))
        {
            const auto reason = message.isNotEmpty() ? message : juce::String ("cannot be loaded");
            error = options.stateFile + ": " + reason;
            status = exitInputOutput;
            return false;
        }
    }

    // Comes after both loads, so the command line has the last word on the revision.
    if (options.processingRevision.has_value())
        processor.session().setProcessingRevision (*options.processingRevision);

    // Checking and applying are separate passes: if the third of three settings is wrong, the
    // first two are not applied either.
    for (const auto& setting : options.settings)
    {
        auto* parameter = processor.session().tree().getParameter (setting.id);

        if (parameter == nullptr)
        {
            error = "--set: unknown parameter identifier '" + setting.id + "' (see --list-parameters)";
            return false;
        }

        if (!checkSetting (*parameter, setting, error))
            return false;
    }

    // Automation is only checked here; the values reach the parameters during the render.
    for (const auto& automation : options.automations)
    {
        auto* parameter = processor.session().tree().getParameter (automation.id);

        if (parameter == nullptr)
        {
            error =
                "--automate: unknown parameter identifier '" + automation.id + "' (see --list-parameters)";
            return false;
        }

        for (const auto& [seconds, value] : automation.points)
        {
            juce::ignoreUnused (seconds);

            if (!checkSetting (*parameter, { automation.id, value }, error))
            {
                // The shared check words its message for --set. That text opens the message, so
                // replacing the first occurrence changes the option name and leaves the rest as it
                // was.
                error = error.replaceFirstOccurrenceOf ("--set", "--automate");
                return false;
            }
        }
    }

    // Applied in command-line order, so when an identifier is repeated the last value stands.
    for (const auto& setting : options.settings)
        processor.session().set (setting.id, (float) setting.value);

    status = exitSuccess;
    return true;
}

bool renderToFile (CorvanileProcessor& processor, SignalSource& source, const RenderOptions& options,
                   const juce::File& outputFile, RenderResult& result, juce::String& error)
{
    const auto rate = source.sampleRate();
    const auto blockSize = options.blockSize;

    // Declared before the writer so that on an early return the writer closes the file first and
    // the temporary is deleted after it.
    juce::TemporaryFile temporary (outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr || stream->failedToOpen())
        {
            error = "cannot write output '" + outputFile.getFullPathName() + "'";
            return false;
        }

        juce::WavAudioFormat wav;
        // Two channels of 32 bits, which this format writes as float, so samples beyond full scale
        // are kept rather than cut off.
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));

        // A failed call has not taken the stream, so the smart pointer still frees it; ownership
        // is given up only after this check.
        if (writer == nullptr)
        {
            error = "cannot create a WAV writer for '" + outputFile.getFullPathName() + "'";
            return false;
        }

        stream.release(); // now owned by the writer
    }

    // Automated parameters move at block starts, as a host's automation reaches a plug-in; they
    // stand at their first values while the processor prepares.
    std::vector<std::pair<const Automation*, juce::RangedAudioParameter*>> automated;

    // Holds pointers into the options and the parameter tree, so neither may change while the
    // render runs.
    for (const auto& automation : options.automations)
        if (auto* parameter = processor.session().tree().getParameter (automation.id))
            automated.emplace_back (&automation, parameter);

    // As a plug-in wrapper passes host automation on: the value, then the listeners, no gesture.
    const auto moveAutomated = [&automated, rate] (juce::int64 samplePosition)
    {
        for (const auto& [automation, parameter] : automated)
        {
            // Automation points are in the parameter's own units and the processor expects 0 to 1,
            // hence the conversion after interpolating.
            const auto normalised =
                parameter->convertTo0to1 ((float) automation->valueAt ((double) samplePosition / rate));
            parameter->setValue (normalised);
            parameter->sendValueChangedMessageToListeners (normalised);
        }
    };

    moveAutomated (0);
    processor.setNonRealtime (true);
    // The layout, rate and block size have to be in place before preparing, and the latency is
    // read only after it.
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    std::unique_ptr<FixedTempoPlayHead> playHead;

    if (options.hostTempo.has_value())
        playHead = std::make_unique<FixedTempoPlayHead> (*options.hostTempo, rate);

    const PlayHeadAttachment attachment (processor, playHead.get());

    result = {};
    result.sampleRate = rate;
    result.latencySamples = processor.getLatencySamples();

    // Aligned: the first `latency` output samples are dropped and as many silent samples are fed after
    // the input, so the output keeps the input's length and timing.
    const juce::int64 skipped = options.align ? result.latencySamples : 0;
    // An input of 48000 samples with a latency of 512 is processed as 48512 samples when aligned,
    // and 48000 are written.
    const auto total = source.lengthInSamples() + skipped;

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Progress is for a person watching: redrawn with carriage returns, it would fill a log file.
    const bool onTerminal = isatty (fileno (stderr)) == 1;
    // Shown only for more than one second of audio, on a terminal, and when not silenced.
    ProgressDisplay progress (total, !options.quiet && (double) total > rate && onTerminal);
    std::chrono::steady_clock::duration processingTime{};

    for (juce::int64 done = 0; done < total;)
    {
        // The last block may be short: 1000 samples in blocks of 512 run as 512 and 488.
        const auto numSamples = (int) std::min<juce::int64> (blockSize, total - done);

        if (!source.read (block, numSamples, error))
        {
            progress.finish();
            return false;
        }

        if (playHead != nullptr)
            playHead->setSamplePosition (done);

        moveAutomated (done);

        // Refers to the same sample memory without copying and limits it to this block's length,
        // so a short last block does not expose samples left from the one before.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, numSamples);

        // Compared before and after the call, so clips counted earlier are not blamed on this
        // render. Clipping in samples that are later dropped still counts.
        const auto clipsBefore = processor.session().status().clipCount;
        // The clock runs around the processing call alone, which keeps reading, automation and
        // disk writes out of the speed figure.
        const auto start = std::chrono::steady_clock::now();

        if (options.bypass)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);

        processingTime += std::chrono::steady_clock::now() - start;
        result.clipped = processor.session().status().clipCount != clipsBefore || result.clipped;

        // Number of samples to drop at the head of this block. With a latency of 700 and blocks of
        // 512, the first block drops all 512, the second drops 188 and writes 324, and from then
        // on the limit holds the result at 0.
        const auto first = (int) juce::jlimit<juce::int64> (0, numSamples, skipped - done);
        const auto count = numSamples - first;

        if (count > 0)
        {
            const float* channels[2]{ view.getReadPointer (0, first), view.getReadPointer (1, first) };

            // The peak covers only samples that are written, so it describes the output file and
            // not the dropped start.
            for (const auto* samples : channels)
                for (int i = 0; i < count; ++i)
                    result.peak = juce::jmax (result.peak, std::abs (samples[i]));

            if (!writer->writeFromFloatArrays (channels, 2, count))
            {
                progress.finish();
                error = "cannot write output '" + outputFile.getFullPathName() + "'";
                return false;
            }

            result.samplesWritten += count;
        }

        done += numSamples;
        progress.update (done);
    }

    progress.finish();
    processor.releaseResources();

    result.processedSeconds = (double) total / rate;
    result.processingSeconds = std::chrono::duration<double> (processingTime).count();

    writer.reset(); // completes the header and closes the file

    // Eight bytes per stereo float frame: a shorter file means the disk refused part of it.
    if (temporary.getFile().getSize() < result.samplesWritten * 8 ||
        !temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write output '" + outputFile.getFullPathName() + "'";
        return false;
    }

    return true;
}

juce::String summaryLine (const RenderResult& result, bool reportMemory)
{
    const auto seconds = (double) result.samplesWritten / result.sampleRate;
    // The lower limit avoids dividing by zero when no time was measured; 10 s of audio processed
    // in 0.5 s gives 20.0x.
    const auto factor = result.processedSeconds / juce::jmax (result.processingSeconds, 1.0e-9);
    // A peak of 0.5 gives -6.02. Silence has no logarithm, so it is written out as text.
    const auto peakText = result.peak > 0.0f ? juce::String (20.0 * std::log10 ((double) result.peak), 2)
                                             : juce::String ("-inf");

    auto line = "rendered " + juce::String (seconds, 3) + " s at " + formatValue (result.sampleRate) +
                " Hz, " + juce::String (factor, 1) + "x real time, latency " +
                juce::String (result.latencySamples) + " samples, peak " + peakText + " dBFS, clip " +
                (result.clipped ? "yes" : "no");

    if (reportMemory)
        line << ", peak memory " << juce::String (peakResidentMebibytes(), 1) << " MiB";

    return line;
}
} // namespace render
