#pragma once

#include "ListeningSource.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The stand-alone app's audio path: the listening source in front of the processor, in place of the
// wrapper's own player. Register it with the device manager only while its processor is set.
namespace corvanile
{
class SourcedAudio : public juce::AudioIODeviceCallback
{
public:
    // `inputMuted` is the wrapper's "mute audio input" switch, read on the audio thread.
    SourcedAudio (ListeningSource& source, const std::atomic<bool>& inputMuted);

    // Message thread, while this callback is not registered.
    void setProcessor (juce::AudioProcessor* processorToPlay) noexcept { processor = processorToPlay; }

    // Prepares the processor and the source, as the device's start does.
    void prepare (double sampleRate, int maximumBlockSize);

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

private:
    ListeningSource& source;
    const std::atomic<bool>& inputMuted;
    juce::AudioProcessor* processor = nullptr;
    juce::AudioBuffer<float> work; // 2 channels × the largest block, sized in prepare
    juce::MidiBuffer midi;
    bool prepared = false;
};
} // namespace corvanile
