/*
 * Plays a listening source through the plug-in processor to the audio device. prepare sizes the
 * shared work buffer and readies both; until it has run with a processor set, the device callback
 * gives silence. The callback renders each piece into the work buffer, processes it there in place
 * and copies it to the outputs.
 */
#include "SourcedAudio.h"

#include <array>

namespace corvanile
{
SourcedAudio::SourcedAudio (ListeningSource& sourceToPlay, const std::atomic<bool>& muted)
    : source (sourceToPlay)
    , inputMuted (muted)
{
}

void SourcedAudio::prepare (double sampleRate, int maximumBlockSize)
{
    // The callback's loop steps by the work buffer's length, so a length of 0 would keep it from
    // ever ending.
    maximumBlockSize = juce::jmax (1, maximumBlockSize);
    work.setSize (2, maximumBlockSize);
    midi.ensureSize (256);
    source.prepare (sampleRate);
    if (processor != nullptr)
    {
        processor->setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
        processor->prepareToPlay (sampleRate, maximumBlockSize);
    }
    prepared = true;
}

void SourcedAudio::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void SourcedAudio::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs, int numSamples,
                                                     const juce::AudioIODeviceCallbackContext&)
{
    // Outputs start silent, so the early return and the skipped pieces below leave silence behind.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
    if (!prepared || processor == nullptr)
        return;

    const bool liveAllowed = !inputMuted.load();
    const int blockSize = work.getNumSamples();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        // A callback longer than the prepared size is cut up: with 512 prepared, 1200 samples run
        // as 512, 512 and 176.
        const int length = juce::jmin (blockSize, numSamples - start);
        std::array<const float*, 2> live{ nullptr, nullptr };
        for (int c = 0; c < juce::jmin (2, numInputs); ++c)
            live[(size_t) c] = inputs[c] != nullptr ? inputs[c] + start : nullptr;
        source.render (live.data(), juce::jmin (2, numInputs), liveAllowed, work.getArrayOfWritePointers(),
                       length);

        // A factory preset load holds the callback lock for a moment: that block stays silent rather
        // than waiting for it.
        const juce::ScopedTryLock lock (processor->getCallbackLock());
        if (!lock.isLocked() || processor->isSuspended())
            continue;

        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, length);
        midi.clear();
        processor->processBlock (block, midi);

        // Output 0 takes the first work channel and every further output the second.
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::copy (outputs[c] + start,
                                                   work.getReadPointer (juce::jmin (c, 1)), length);
    }
}

void SourcedAudio::audioDeviceStopped()
{
    if (prepared && processor != nullptr)
        processor->releaseResources();
    prepared = false;
}
} // namespace corvanile
