#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <mutex>

namespace corvanile
{
// FFTW's planner is not thread-safe: building or destroying any juce::dsp::FFT must hold this
// process-wide mutex (the crossover, its bank builder and the spectrum view may prepare at once).
// Running a transform needs no lock.
std::mutex& fftPlannerMutex() noexcept;

// Destroys the transform while holding the planner mutex.
struct FftPlannerDeleter
{
    void operator() (juce::dsp::FFT* fft) const noexcept;
};

using PlannedFft = std::unique_ptr<juce::dsp::FFT, FftPlannerDeleter>;

// A transform of size 2^order, planned under the mutex. Message thread or prepare only.
PlannedFft makePlannedFft (int order);
} // namespace corvanile
