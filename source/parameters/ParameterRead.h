#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvanile
{
// Reading rules for raw parameter values, shared by the audio thread and the editor: a non-finite
// value reads as 0, whole numbers truncate toward zero and are clamped, switches are on above 0.5.
inline float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

inline int wholeNumber (float value, int minimum, int maximum) noexcept
{
    const float clamped = std::clamp (finiteOrZero (value), (float) minimum, (float) maximum);
    return std::clamp ((int) clamped, minimum, maximum);
}

inline bool isOn (float value) noexcept
{
    return finiteOrZero (value) > 0.5f;
}

inline float read (const std::atomic<float>* value) noexcept
{
    return finiteOrZero (value->load (std::memory_order_relaxed));
}

inline int readWhole (const std::atomic<float>* value, int minimum, int maximum) noexcept
{
    return wholeNumber (value->load (std::memory_order_relaxed), minimum, maximum);
}

inline bool readSwitch (const std::atomic<float>* value) noexcept
{
    return isOn (value->load (std::memory_order_relaxed));
}

// Decibels to a gain factor; at or below -100 dB the gain is 0.
inline float decibelsToGain (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}
} // namespace corvanile
