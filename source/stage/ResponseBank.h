#pragma once

#include <memory>
#include <vector>

namespace corvanile
{
// Head-related responses of the MIT KEMAR measurements (normal pinna) at one sample rate, on a
// regular grid of directions over the front half: azimuth -90 .. 90 degrees in 5-degree steps
// (positive to the right), elevation -40 .. 50 degrees in 10-degree steps. Each response is minimum
// phase and short; the interaural delay is kept apart, as a fractional delay of the far ear. Built
// off the audio thread; immutable once built, so instances share it freely.
class ResponseBank
{
public:
    static constexpr int azimuthCount = 37;
    static constexpr int elevationCount = 10;
    static constexpr float azimuthStepDegrees = 5.0f;
    static constexpr float elevationStepDegrees = 10.0f;
    static constexpr float lowestElevationDegrees = -40.0f;

    // The bank for a sample rate, built once per rate per process and shared; null if the embedded
    // measurements cannot be read. Message thread or prepare (never the audio thread); takes a lock.
    static std::shared_ptr<const ResponseBank> shared (double sampleRate);

    // Builds a new bank (what shared() caches); null on unreadable data.
    static std::unique_ptr<ResponseBank> build (double sampleRate);

    int taps() const noexcept { return tapCount; }
    double sampleRate() const noexcept { return rate; }

    // The responses for a direction, interpolated between the four grid directions around it, into
    // left and right (taps() values each), with each ear's delay in samples (the near ear's is 0).
    // Audio thread: no allocation.
    void responsesFor (float azimuthDegrees, float elevationDegrees, float* left, float* right,
                       float& leftDelaySamples, float& rightDelaySamples) const noexcept;

    // Interaural delay of a direction, seconds, positive when the left ear hears it later (spherical
    // head of radius 8.75 cm: Woodworth's formula over the lateral angle).
    static float interauralDelaySeconds (float azimuthDegrees, float elevationDegrees) noexcept;

    // The largest interaural delay this bank gives, in samples.
    float maximumDelaySamples() const noexcept;

private:
    const float* response (int azimuthIndex, int elevationIndex, int ear) const noexcept
    {
        return responses.data() +
               ((size_t) ((elevationIndex * azimuthCount + azimuthIndex) * 2 + ear)) * (size_t) tapCount;
    }

    double rate = 48000.0;
    int tapCount = 0;
    std::vector<float> responses; // [elevation][azimuth][ear][tap]
};
} // namespace corvanile
