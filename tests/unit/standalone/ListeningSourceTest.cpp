/*
 * Tests the signal source that feeds the standalone app, first alone and then in front of a
 * processor through the audio device callback. renderSource pulls blocks from a prepared source,
 * as a device would, and the results are compared with the signal formulas, the live input or a
 * file written by WavFixture. The last test drives SourcedAudio with no input channels and also
 * counts allocations during the callback.
 */
#include "standalone/ListeningSource.h"
#include "PluginProcessor.h"
#include "signals/TestSignals.h"
#include "standalone/SourcedAudio.h"
#include "support/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using corvanile::ListeningSource;
using corvanile::SourceKind;

namespace
{
constexpr double rate = 48000.0;

// Renders `numSamples` of the source in blocks of 256 into a stereo buffer.
juce::AudioBuffer<float> renderSource (ListeningSource& source, int numSamples,
                                       const juce::AudioBuffer<float>* live = nullptr,
                                       bool liveAllowed = true)
{
    juce::AudioBuffer<float> out (2, numSamples);
    for (int start = 0; start < numSamples; start += 256)
    {
        // The last block may be shorter: 4800 samples make 18 blocks of 256 and one of 192.
        const int length = std::min (256, numSamples - start);
        float* channels[] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
        // The live buffer is read at the same offset as the output, so it needs two channels and
        // at least numSamples samples.
        const float* inputs[] = { live != nullptr ? live->getReadPointer (0, start) : nullptr,
                                  live != nullptr ? live->getReadPointer (1, start) : nullptr };
        // Without a live buffer the source gets a null pointer and zero channels, which stands for
        // a device without inputs.
        source.render (live != nullptr ? inputs : nullptr, live != nullptr ? 2 : 0, liveAllowed, channels,
                       length);
    }
    return out;
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / length);
}

// A mono WAV file of `samples` at `fileRate`, in a temporary folder the fixture removes.
struct WavFixture
{
    juce::TemporaryFile file{ ".wav" };

    explicit WavFixture (const std::vector<float>& samples, double fileRate = rate)
    {
        juce::WavAudioFormat wav;
        // The writer takes over the stream and is destroyed when the constructor ends, which
        // completes the WAV header before a test opens the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file.getFile()), fileRate, 1, 32, {}, 0));
        juce::AudioBuffer<float> buffer (1, (int) samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            buffer.setSample (0, (int) i, samples[i]);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
};
} // namespace

TEST (ListeningSource, BuiltInSignalsAreTheRenderersAtTheChosenLevelAfterAShortFade)
{
    for (const auto kind : { SourceKind::chord, SourceKind::noise })
    {
        ListeningSource source;
        source.prepare (rate);
        source.setKind (kind);
        source.setLevelDb (-6.0f);
        const auto out = renderSource (source, 4800);
        const float gain = juce::Decibels::decibelsToGain (-6.0f);
        // At 48 kHz the fade lasts 960 samples, so index 2400 is well behind it.
        for (int i : { 2400, 3000, 4799 }) // past the 20 ms fade
            for (int channel : { 0, 1 })
            {
                // The chord is a function of time in seconds, the noise of the sample index, so i
                // is divided by the rate for the chord alone.
                const float expected = kind == SourceKind::chord
                                           ? corvanile::signals::chordSample (i / rate, channel, rate)
                                           : corvanile::signals::noiseSample (i, channel);
                EXPECT_NEAR (out.getSample (channel, i), expected * gain, 1e-5f) << i;
            }
        // Sample 10 lies about a hundredth of the way into the 960-sample fade, where the output
        // must still be close to zero.
        EXPECT_LT (std::abs (out.getSample (0, 10)), 0.01f) << "a new source fades in";
        // Guards against a silent signal, which could match its formula at the three sampled
        // points and still be useless.
        EXPECT_GT (rms (out, 0, 2400, 2400), 0.05);
    }
}

TEST (ListeningSource, TheLiveInputPassesUnlessMuted)
{
    juce::AudioBuffer<float> live (2, 2048);
    for (int i = 0; i < 2048; ++i)
    {
        live.setSample (0, i, 0.3f);
        live.setSample (1, i, -0.2f);
    }
    ListeningSource source;
    source.prepare (rate);
    source.setKind (SourceKind::live);
    source.setLevelDb (-24.0f); // the level is the built-in signals' and files', not the input's

    const auto heard = renderSource (source, 2048, &live, true);
    EXPECT_FLOAT_EQ (heard.getSample (0, 2000), 0.3f);
    EXPECT_FLOAT_EQ (heard.getSample (1, 2000), -0.2f);

    // The same source was passing the input a moment ago, yet the magnitude is taken from the
    // first sample on, so the mute may not leave a fading tail.
    const auto muted = renderSource (source, 2048, &live, false);
    EXPECT_EQ (muted.getMagnitude (0, 2048), 0.0f);
    const auto withoutDevice = renderSource (source, 2048, nullptr);
    EXPECT_EQ (withoutDevice.getMagnitude (0, 2048), 0.0f);
}

TEST (ListeningSource, AFileLoopsAtTheDeviceRateOnBothSides)
{
    // A mono ramp of 100 samples at 24 kHz: at 48 kHz each sample lasts two, halfway values between.
    std::vector<float> ramp (100);
    // The ramp runs from 0 to 0.495 and falls back to 0 at the loop point, which makes a wrong
    // wrap easy to see.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 200.0f;
    WavFixture wav (ramp, 24000.0);

    juce::String error;
    auto audio = corvanile::loadListeningFile (wav.file.getFile(), error);
    ASSERT_NE (audio, nullptr) << error;
    // The loaded audio keeps the file's own length and rate, so the conversion to the device rate
    // is left to rendering.
    EXPECT_EQ (audio->samples.getNumSamples(), 100);
    EXPECT_EQ (audio->sampleRate, 24000.0);

    ListeningSource source;
    source.prepare (rate);
    source.setKind (SourceKind::file);
    const auto silentBeforeAFile = renderSource (source, 512);
    EXPECT_EQ (silentBeforeAFile.getMagnitude (0, 512), 0.0f);

    source.setFile (std::move (audio));
    const auto out = renderSource (source, 4800);
    // 4800 output samples are 2400 file samples: the 100-sample ramp looped 24 times.
    for (int i : { 2000, 2001, 2200, 4799 })
    {
        // Index 2001 reads position 1000.5, which wraps to 0.5 and gives 0.0025, halfway between 0
        // and 0.005. Index 4799 wraps to 99.5, so it blends the last sample 0.495 with the first
        // and gives 0.2475.
        const double filePosition = std::fmod (i * 0.5, 100.0);
        const int index = (int) filePosition;
        const float a = ramp[(size_t) index], b = ramp[(size_t) (index + 1) % 100];
        const float expected = a + (b - a) * (float) (filePosition - index);
        EXPECT_NEAR (out.getSample (0, i), expected, 1e-5f) << i;
        EXPECT_EQ (out.getSample (1, i), out.getSample (0, i)) << "a mono file plays on both sides";
    }
    source.collectGarbage();
}

TEST (ListeningSource, AFileThatIsNotAudioIsRefusedWithOneMessage)
{
    juce::TemporaryFile text (".wav");
    ASSERT_TRUE (text.getFile().replaceWithText ("not audio"));
    // One file exists but holds text, the other does not exist; both must end in the same message.
    for (const auto& file : { text.getFile(), juce::File ("/nonexistent/sound.wav") })
    {
        juce::String error;
        EXPECT_EQ (corvanile::loadListeningFile (file, error), nullptr);
        EXPECT_EQ (error,
                   "The file could not be read as audio (WAV, AIFF or FLAC). The source is unchanged.");
    }
    EXPECT_TRUE (corvanile::isListeningFileName ("/x/Take 1.WAV"));
    EXPECT_TRUE (corvanile::isListeningFileName ("loop.flac"));
    EXPECT_FALSE (corvanile::isListeningFileName ("preset.corvanile"));

    SourceKind kind = SourceKind::live;
    EXPECT_TRUE (corvanile::sourceKindFromName (corvanile::sourceKindName (SourceKind::noise), kind));
    EXPECT_EQ (kind, SourceKind::noise);
    // A failed lookup must leave the output argument alone, so kind still holds the noise from the
    // call before.
    EXPECT_FALSE (corvanile::sourceKindFromName ("organ", kind));
    EXPECT_EQ (kind, SourceKind::noise);
}

// The app's audio path without a device: no input channels, the chord in front of the processor.
TEST (SourcedAudio, WithoutAnInputDeviceTheChordReachesTheOutputWithoutAllocating)
{
    ListeningSource source;
    // The mute is on for the whole test and must silence the live input alone; the chord, the
    // noise and the file are still expected to sound.
    std::atomic<bool> muted{ true };
    CorvanileProcessor processor;
    corvanile::SourcedAudio audio (source, muted);
    audio.setProcessor (&processor);

    std::vector<float> fileRamp (4800, 0.25f);
    WavFixture wav (fileRamp);
    juce::String error;
    auto loaded = corvanile::loadListeningFile (wav.file.getFile(), error);
    ASSERT_NE (loaded, nullptr);

    struct Case
    {
        SourceKind kind;
        bool heard;
    };
    for (const auto& c : { Case{ SourceKind::chord, true }, Case{ SourceKind::noise, true },
                           Case{ SourceKind::file, true }, Case{ SourceKind::live, false } })
    {
        SCOPED_TRACE ((int) c.kind);
        source.setKind (c.kind);
        // The loaded audio is moved away here, which works because a single case in the list uses
        // the file.
        if (c.kind == SourceKind::file)
            source.setFile (std::move (loaded));
        audio.prepare (rate, 512);

        juce::AudioBuffer<float> outputs (2, 512);
        double energy = 0.0;
        size_t allocations = 0;
        const juce::AudioIODeviceCallbackContext context{};
        // 200 blocks of 512 samples last about 2.13 seconds at 48 kHz.
        for (int block = 0; block < 200; ++block) // about two seconds
        {
            soravik::test::ScopedAllocationCount count;
            audio.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.getArrayOfWritePointers(), 2, 512,
                                                    context);
            // The count is read straight after the callback, before the test's own measuring, so
            // it covers the audio path alone.
            allocations += count.allocations();
            // The first 100 blocks are left out so that fades and delays can settle. The other 100
            // add two channels each, hence the division by 200 below.
            if (block >= 100)
                energy += rms (outputs, 0, 0, 512) + rms (outputs, 1, 0, 512);
        }
        audio.audioDeviceStopped();
        source.collectGarbage();

        EXPECT_EQ (allocations, 0u);
        if (c.heard)
            EXPECT_GT (energy / 200.0, 0.005) << "the rhythm is heard";
        else
            EXPECT_EQ (energy, 0.0) << "a muted live input stays silent";
    }
}
