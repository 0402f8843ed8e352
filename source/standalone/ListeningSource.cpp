/*
 * Loads an audio file into memory and produces the stereo signal fed to the processor: live input,
 * chord, noise or looped file. Setters leave the requested kind, level and file in atomics, and
 * render picks them up at the start of a block. A file travels through the pending slot to the
 * audio thread, and the one it replaces returns through retired, so collectGarbage has to run
 * between two file changes. Changes of source restart from zero gain and ramp up.
 */
#include "ListeningSource.h"

#include "signals/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace corvanile
{
namespace
{
constexpr double switchFadeSeconds = 0.02; // a new source or level fades in over 20 ms

// The order must match SourceKind, because names and kinds are converted by index.
const juce::StringArray kindNames{ "live", "chord", "noise", "file" };
const juce::StringArray fileExtensions{ ".wav", ".wave", ".aif", ".aiff", ".flac" };
} // namespace

juce::String sourceKindName (SourceKind kind)
{
    return kindNames[(int) kind];
}

// The match is exact, including case; on failure kind keeps its previous value.
bool sourceKindFromName (const juce::String& name, SourceKind& kind)
{
    const int index = kindNames.indexOf (name);
    if (index < 0)
        return false;
    kind = (SourceKind) index;
    return true;
}

bool isListeningFileName (const juce::String& path)
{
    for (const auto& extension : fileExtensions)
        if (path.endsWithIgnoreCase (extension))
            return true;
    return false;
}

std::unique_ptr<LoadedAudio> loadListeningFile (const juce::File& file, juce::String& error)
{
    const auto refuse = [&error]
    {
        error = "The file could not be read as audio (WAV, AIFF or FLAC). The source is unchanged.";
        return std::unique_ptr<LoadedAudio>{};
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The rate test is a negated range so that a NaN rate is refused too.
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1 ||
        !(reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
        return refuse();

    // The cap keeps the count within int: 600 s at 384000 Hz is 230400000 samples.
    const auto length = (int) juce::jmin<juce::int64> (reader->lengthInSamples,
                                                       (juce::int64) (maxLoadedSeconds * reader->sampleRate));
    auto audio = std::make_unique<LoadedAudio>();
    audio->samples.setSize (2, length);
    audio->sampleRate = reader->sampleRate;
    audio->file = file;
    // Only the first two channels of a wider file are kept.
    const int channels = reader->numChannels >= 2 ? 2 : 1;
    if (!reader->read (audio->samples.getArrayOfWritePointers(), channels, 0, length))
        return refuse();
    // render reads both channels of a file, so a mono one must fill the second as well.
    if (channels == 1)
        audio->samples.copyFrom (1, 0, audio->samples, 0, 0, length);

    error.clear();
    return audio;
}

// The audio thread must have stopped calling render, since playing is freed here without any
// synchronisation.
ListeningSource::~ListeningSource()
{
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
    delete playing;
}

void ListeningSource::setKind (SourceKind kind) noexcept
{
    requestedKind.store ((int) kind);
}

void ListeningSource::setLevelDb (float decibels) noexcept
{
    requestedLevelDb.store (juce::jlimit (-60.0f, 0.0f, decibels));
}

// A null audio withdraws a waiting file but does not stop the one playing, as takeNewFile ignores
// an empty slot.
void ListeningSource::setFile (std::unique_ptr<LoadedAudio> audio) noexcept
{
    // A file the audio thread has not taken yet is replaced and freed here.
    delete pending.exchange (audio.release());
}

void ListeningSource::collectGarbage() noexcept
{
    delete retired.exchange (nullptr);
}

// The playing file is kept; it starts over and fades in from silence.
void ListeningSource::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    gain.reset (rate, switchFadeSeconds);
    gain.setCurrentAndTargetValue (0.0f);
    position = 0;
    filePosition = 0.0;
}

void ListeningSource::takeNewFile() noexcept
{
    // Only while the return slot is empty, so the audio thread never has to free anything.
    if (pending.load() == nullptr || retired.load() != nullptr)
        return;
    // setFile may have changed the slot since the check above; the exchange takes whatever is
    // there now and gives it one owner.
    auto* incoming = pending.exchange (nullptr);
    if (incoming == nullptr)
        return;
    // Must precede the assignment below, or the old pointer would be lost. With nothing playing
    // yet this stores null and the slot stays free.
    retired.store (playing);
    playing = incoming;
    filePosition = 0.0;
    if (playingKind == SourceKind::file)
        gain.setCurrentAndTargetValue (0.0f);
}

void ListeningSource::render (const float* const* live, int numLive, bool liveAllowed, float* const* out,
                              int numSamples) noexcept
{
    takeNewFile();

    // Read once, so the kind cannot change within a block.
    const auto kind = (SourceKind) requestedKind.load();
    if (kind != playingKind)
    {
        playingKind = kind;
        position = 0;
        filePosition = 0.0;
        gain.setCurrentAndTargetValue (0.0f);
    }
    // Set after any reset to zero above, which makes the gain ramp from silence; a level change
    // alone ramps from the present gain.
    gain.setTargetValue (kind == SourceKind::live ? 1.0f
                                                  : juce::Decibels::decibelsToGain (requestedLevelDb.load()));

    const auto* audio = playing;
    const bool hasFile = audio != nullptr && audio->samples.getNumSamples() > 0;
    // File samples per output sample: a 44100 Hz file on a 48000 Hz device advances by 0.91875.
    const double step = hasFile ? audio->sampleRate / rate : 0.0;
    const int fileLength = hasFile ? audio->samples.getNumSamples() : 0;

    for (int i = 0; i < numSamples; ++i)
    {
        float left = 0.0f, right = 0.0f;
        switch (kind)
        {
            case SourceKind::live:
                if (liveAllowed && numLive > 0 && live != nullptr)
                {
                    left = live[0] != nullptr ? live[0][i] : 0.0f;
                    // A single live channel, or a null second one, is heard on both sides.
                    right = numLive > 1 && live[1] != nullptr ? live[1][i] : left;
                }
                break;
            case SourceKind::chord:
                left = signals::chordSample ((double) position / rate, 0, rate);
                right = signals::chordSample ((double) position / rate, 1, rate);
                break;
            case SourceKind::noise:
                left = signals::noiseSample (position, 0);
                right = signals::noiseSample (position, 1);
                break;
            case SourceKind::file:
                if (hasFile)
                {
                    // Linear interpolation between neighbouring samples; the loop wraps to the start.
                    const int index = (int) filePosition;
                    // At filePosition 2.25, samples 2 and 3 are mixed 0.75 to 0.25; the last
                    // sample blends into the first, so the loop has no gap.
                    const int next = index + 1 < fileLength ? index + 1 : 0;
                    const auto fraction = (float) (filePosition - (double) index);
                    const auto* l = audio->samples.getReadPointer (0);
                    const auto* r = audio->samples.getReadPointer (1);
                    left = l[index] + (l[next] - l[index]) * fraction;
                    right = r[index] + (r[next] - r[index]) * fraction;
                    filePosition += step;
                    // Subtracting the length rather than setting zero keeps the fraction, so the
                    // loop does not drift in pitch or time.
                    if (filePosition >= (double) fileLength)
                        filePosition -= (double) fileLength;
                }
                break;
        }
        ++position;

        const float g = gain.getNextValue();
        out[0][i] = left * g;
        out[1][i] = right * g;
    }
}
} // namespace corvanile
