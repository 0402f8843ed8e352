#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

// What the stand-alone app feeds the processor, so a musician hears the rhythm without routing an
// instrument: the live input, the built-in chord or noise, or an audio file played in a loop.
namespace corvanile
{
enum class SourceKind
{
    live,
    chord,
    noise,
    file
};

// The stored names of the kinds ("live", "chord", "noise", "file"); unknown names read as nothing.
juce::String sourceKindName (SourceKind);
bool sourceKindFromName (const juce::String& name, SourceKind& kind);

// The levels offered for the built-in signals and files, in dB.
inline constexpr float sourceLevelsDb[]{ 0.0f, -6.0f, -12.0f, -18.0f, -24.0f };

// An audio file decoded for looping: two channels (a mono file on both) at the file's own rate.
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::File file;
};

// Files longer than this loop their first ten minutes.
inline constexpr double maxLoadedSeconds = 600.0;

// Decodes `file` (WAV, AIFF or FLAC). Nothing, with a fixed message in `error`, when it cannot be read
// as audio. Any thread but the audio thread: it reads the whole file.
std::unique_ptr<LoadedAudio> loadListeningFile (const juce::File& file, juce::String& error);

// Whether the file's name ends in an extension `loadListeningFile` reads.
bool isListeningFileName (const juce::String& path);

// Settings arrive from the message thread through atomics; `render` runs on the audio thread and never
// allocates, locks or waits. A file is handed over through a single-slot exchange and the one it
// replaces comes back through another, for `collectGarbage` to free off the audio thread.
class ListeningSource
{
public:
    ListeningSource() = default;
    ~ListeningSource();

    void setKind (SourceKind kind) noexcept;
    SourceKind kind() const noexcept { return (SourceKind) requestedKind.load(); }
    // Applies to the built-in signals and files; the live input passes at its own level.
    void setLevelDb (float decibels) noexcept;
    float levelDb() const noexcept { return requestedLevelDb.load(); }

    // Hands a decoded file to the audio thread; it plays from its start at the next block. Message or
    // loader thread.
    void setFile (std::unique_ptr<LoadedAudio> audio) noexcept;
    // Frees the files the audio thread has let go of. Message thread.
    void collectGarbage() noexcept;

    // Before the device starts (the device's thread or the message thread).
    void prepare (double sampleRate) noexcept;

    // Writes `numSamples` of the processor's input into `out[0]` and `out[1]`. `live` holds the
    // device's `numLive` input channels; `liveAllowed` false (the input is muted) makes the live
    // input silent. Audio thread.
    void render (const float* const* live, int numLive, bool liveAllowed, float* const* out,
                 int numSamples) noexcept;

private:
    void takeNewFile() noexcept;

    std::atomic<int> requestedKind{ (int) SourceKind::chord };
    std::atomic<float> requestedLevelDb{ 0.0f };
    std::atomic<LoadedAudio*> pending{ nullptr };
    std::atomic<LoadedAudio*> retired{ nullptr };

    // Audio thread only.
    LoadedAudio* playing = nullptr;
    SourceKind playingKind = SourceKind::chord;
    double rate = 48000.0;
    juce::int64 position = 0;  // samples since the built-in signal started
    double filePosition = 0.0; // in the file's samples
    juce::SmoothedValue<float> gain{ 0.0f };
};
} // namespace corvanile
