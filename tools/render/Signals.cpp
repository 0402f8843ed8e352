/*
 * Turns the INPUT argument into a stereo source that the caller pulls block by block. openSource
 * decides by name alone: a built-in name is parsed into a BuiltInSignal and wrapped in a
 * BuiltInSource, and anything else is opened as an audio file behind a FileSource. Both sources
 * hold their own read position, which a successful read moves on by the full block size, so the
 * order of reads decides what each block contains. A failed open gives a null pointer with the
 * reason in `error`.
 */
#include "Signals.h"

#include "signals/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>

namespace render
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

constexpr double signalAmplitude = corvanile::signals::amplitude; // -6 dBFS
constexpr double impulseSeconds = 0.5;

// The phase is reduced to one cycle in double before the sine, so long renders keep full precision.
float sineSample (double frequencyHz, double seconds)
{
    // At 1000 Hz and 2.00025 s the product is 2000.25 cycles; fmod leaves 0.25, a quarter turn, so
    // the sample is at full amplitude.
    return (float) (signalAmplitude * std::sin (twoPi * std::fmod (frequencyHz * seconds, 1.0)));
}

class BuiltInSource final : public SignalSource
{
public:
    BuiltInSource (BuiltInSignal signalToUse, double rate, juce::int64 length)
        : signal (signalToUse)
        , rate (rate)
        , length (length)
    {
    }

    double sampleRate() const override { return rate; }
    juce::int64 lengthInSamples() const override { return length; }

    bool read (juce::AudioBuffer<float>& block, int numSamples, juce::String&) override
    {
        // Past the end the difference is negative and clamps to 0. With 480000 samples and blocks
        // of 512, the 938th read starts at 479744 and gets 256 generated samples; the loop below
        // silences the other 256.
        const auto available = (int) juce::jlimit<juce::int64> (0, numSamples, length - position);
        generate (signal, rate, position, block, available);

        for (int channel = 0; channel < 2; ++channel)
            block.clear (channel, available, numSamples - available);

        position += numSamples;
        return true;
    }

private:
    BuiltInSignal signal;
    double rate;
    juce::int64 length;
    juce::int64 position = 0;
};

class FileSource final : public SignalSource
{
public:
    explicit FileSource (std::unique_ptr<juce::AudioFormatReader> readerToUse)
        : reader (std::move (readerToUse))
    {
    }

    double sampleRate() const override { return reader->sampleRate; }
    juce::int64 lengthInSamples() const override { return reader->lengthInSamples; }

    bool read (juce::AudioBuffer<float>& block, int numSamples, juce::String& error) override
    {
        const auto available = (int) juce::jlimit<juce::int64> (0, numSamples, lengthInSamples() - position);
        // A file with more than two channels contributes its first two only.
        const auto fileChannels = reader->numChannels >= 2 ? 2 : 1;

        // Clearing the whole block first leaves silence after the last file sample, and lets a
        // read that starts past the end succeed without touching the reader.
        for (int channel = 0; channel < 2; ++channel)
            block.clear (channel, 0, numSamples);

        if (available > 0)
        {
            if (!reader->read (block.getArrayOfWritePointers(), fileChannels, position, available))
            {
                // The position has not moved yet, so the message names the first sample of the
                // block that failed.
                error = "cannot read the input file at sample " + juce::String (position);
                return false;
            }

            // A mono file is fed to both channels.
            if (fileChannels == 1)
                block.copyFrom (1, 0, block, 0, 0, available);
        }

        position += numSamples;
        return true;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0;
};

// The order matters: parseBuiltIn uses a name's index here to pick from its `kinds` array, so the
// two lists must change together. "dc" is entry 3 in both.
const juce::StringArray plainBuiltInNames{ "chord", "noise", "impulse", "dc", "silence" };

bool parseBuiltIn (const juce::String& name, double sampleRate, BuiltInSignal& signal, juce::String& error)
{
    if (name.startsWith ("sine:"))
    {
        const auto text = name.fromFirstOccurrenceOf (":", false, false);
        signal.kind = BuiltInKind::sine;

        // The text after the colon must be a number and nothing else, so "sine:440Hz" is refused
        // here.
        if (!parseNumber (text, signal.frequencyHz) || signal.frequencyHz <= 0.0)
        {
            error = "sine frequency '" + text + "' must be a number of Hz above 0";
            return false;
        }

        // At exactly half the rate, a sine starting at phase 0 would be sampled only at its zero
        // crossings, and above it the tone would alias. At 48000 Hz, 24000 is refused and 23999
        // passes.
        if (signal.frequencyHz >= sampleRate / 2.0)
        {
            error = "sine frequency " + text + " Hz is not below half the sample rate (" +
                    juce::String (sampleRate / 2.0) + " Hz)";
            return false;
        }

        return true;
    }

    constexpr BuiltInKind kinds[]{ BuiltInKind::chord, BuiltInKind::noise, BuiltInKind::impulse,
                                   BuiltInKind::dc, BuiltInKind::silence };
    // indexOf gives -1 for an unknown name, which would index before the array. openSource rules
    // that out by asking isBuiltInName first.
    signal.kind = kinds[plainBuiltInNames.indexOf (name)];
    return true;
}

std::unique_ptr<SignalSource> openFile (const juce::String& path, juce::String& error)
{
    const auto file = resolvePath (path);

    if (!file.existsAsFile())
    {
        error = "cannot read input '" + path + "': no such file";
        return {};
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over ownership, or returns null when no registered format accepts the
    // file.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "cannot read input '" + path + "': not a WAV, AIFF or FLAC file this tool can read";
        return {};
    }

    if (reader->numChannels < 1 || reader->lengthInSamples < 0)
    {
        error = "cannot read input '" + path + "': it holds no audio channels";
        return {};
    }

    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The two limits themselves are accepted.
    if (!(reader->sampleRate >= minimumSampleRate && reader->sampleRate <= maximumSampleRate))
    {
        error = "input '" + path + "' has a sample rate of " + juce::String (reader->sampleRate) +
                " Hz, outside 8000 .. 384000 Hz";
        return {};
    }

    return std::make_unique<FileSource> (std::move (reader));
}
} // namespace

bool isBuiltInName (const juce::String& name)
{
    // The match is case-sensitive, so "Noise" is treated as a file path.
    return plainBuiltInNames.contains (name) || name.startsWith ("sine:");
}

void generate (const BuiltInSignal& signal, double sampleRate, juce::int64 offset,
               juce::AudioBuffer<float>& block, int numSamples)
{
    // At 48000 Hz the impulse is sample 24000. A source of exactly 0.5 s ends at sample 23999 and
    // therefore never reaches it.
    const auto impulseIndex = (juce::int64) std::llround (impulseSeconds * sampleRate);

    for (int channel = 0; channel < 2; ++channel)
    {
        auto* samples = block.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            // Counting from the start of the signal, not of the block, keeps the sine and the
            // impulse the same however the render is cut into blocks.
            const auto index = offset + i;

            switch (signal.kind)
            {
                case BuiltInKind::chord:
                    samples[i] =
                        corvanile::signals::chordSample ((double) index / sampleRate, channel, sampleRate);
                    break;
                case BuiltInKind::noise:
                    samples[i] = corvanile::signals::noiseSample (index, channel);
                    break;
                case BuiltInKind::impulse:
                    samples[i] = index == impulseIndex ? 1.0f : 0.0f;
                    break;
                case BuiltInKind::sine:
                    samples[i] = sineSample (signal.frequencyHz, (double) index / sampleRate);
                    break;
                case BuiltInKind::dc:
                    samples[i] = (float) signalAmplitude;
                    break;
                case BuiltInKind::silence:
                    samples[i] = 0.0f;
                    break;
            }
        }
    }
}

std::unique_ptr<SignalSource> openSource (const RenderOptions& options, juce::String& error,
                                          ExitStatus& status)
{
    if (isBuiltInName (options.input))
    {
        const auto rate = options.sampleRate.value_or (defaultSampleRate);
        const auto seconds = options.seconds.value_or (defaultSeconds);
        BuiltInSignal signal;

        if (!parseBuiltIn (options.input, rate, signal, error))
        {
            status = exitUsage;
            return {};
        }

        // Rounding keeps a product that lands just under a whole number from losing a sample. The
        // defaults give 10 s x 48000 Hz = 480000 samples.
        return std::make_unique<BuiltInSource> (signal, rate, (juce::int64) std::llround (seconds * rate));
    }

    // A file brings its own rate and length, so these options are refused instead of being
    // silently ignored. When both are given, the message names --rate.
    if (options.sampleRate.has_value() || options.seconds.has_value())
    {
        error = juce::String (options.sampleRate.has_value() ? "--rate" : "--seconds") +
                " applies only to built-in signals, not to the input file '" + options.input + "'";
        status = exitUsage;
        return {};
    }

    auto source = openFile (options.input, error);

    if (source == nullptr)
        status = exitInputOutput;

    return source;
}
} // namespace render
