// The stand-alone app's audio devices, as JUCE opens them for it, on a JACK server: the device list
// offers JACK, and the processor's audio reaches JACK and comes back through it. Runs under
// with-dummy-jack.sh, which provides a private server on the dummy backend.
#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "PluginProcessor.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace
{
// Feeds a tone through the processor, hands the result to JACK, and measures what JACK hands back
// on the inputs (audio thread).
struct ToneThroughProcessor : juce::AudioIODeviceCallback
{
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        rate = device->getCurrentSampleRate();
        const int block = device->getCurrentBufferSizeSamples();
        scratch.setSize (2, block);
        processor.setPlayConfigDetails (2, 2, rate, block);
        processor.prepareToPlay (rate, block);
    }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        double energy = 0.0;

        for (int c = 0; c < numInputs; ++c)
            for (int n = 0; n < numSamples; ++n)
                energy += (double) inputs[c][n] * inputs[c][n];

        returnedEnergy = returnedEnergy.load() + energy;
        scratch.setSize (2, numSamples, false, false, true);

        for (int n = 0; n < numSamples; ++n)
        {
            const auto sample = (float) (0.25 * std::sin (phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / rate;
            scratch.setSample (0, n, sample);
            scratch.setSample (1, n, sample);
        }

        juce::MidiBuffer midi;
        processor.processBlock (scratch, midi);

        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::copy (outputs[c], scratch.getReadPointer (juce::jmin (c, 1)),
                                               numSamples);

        blocks = blocks.load() + 1;
    }

    void audioDeviceStopped() override { processor.releaseResources(); }

    CorvanileProcessor processor;
    juce::AudioBuffer<float> scratch;
    double rate = 48000.0;
    double phase = 0.0;
    std::atomic<int> blocks{ 0 };
    std::atomic<double> returnedEnergy{ 0.0 };
};

TEST (JackAudio, DeviceListOffersJackAndAudioPassesThroughIt)
{
    juce::AudioDeviceManager manager;
    const auto& types = manager.getAvailableDeviceTypes();
    juce::AudioIODeviceType* jack = nullptr;

    for (auto* type : types)
        if (type->getTypeName() == "JACK")
            jack = type;

    ASSERT_NE (jack, nullptr) << "the device list offers no JACK";
    jack->scanForDevices();
    ASSERT_FALSE (jack->getDeviceNames (false).isEmpty()) << "no JACK server found";

    std::unique_ptr<juce::AudioIODevice> device (
        jack->createDevice (jack->getDeviceNames (false)[0], jack->getDeviceNames (true)[0]));
    ASSERT_NE (device, nullptr);

    juce::BigInteger stereo;
    stereo.setRange (0, 2, true);
    const auto error = device->open (stereo, stereo, 48000.0, 256);
    ASSERT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);

    ToneThroughProcessor callback;
    device->start (&callback);

    // Loop the app's outputs back into its inputs, so what comes back went through JACK.
    for (const char* channel : { "1", "2" })
    {
        const auto command = juce::String ("jack_connect SORAVIK:out_") + channel + " SORAVIK:in_" + channel;
        ASSERT_EQ (std::system (command.toRawUTF8()), 0) << command;
    }

    const auto until = juce::Time::getMillisecondCounter() + 5000;

    while (juce::Time::getMillisecondCounter() < until && callback.returnedEnergy.load() < 1.0)
        juce::Thread::sleep (20);

    device->stop();
    device->close();

    EXPECT_GT (callback.blocks.load(), 10) << "JACK ran the audio callback";
    EXPECT_GT (callback.returnedEnergy.load(), 1.0) << "the processed tone came back through JACK";
}
} // namespace
