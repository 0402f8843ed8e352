#include "FftPlanner.h"

namespace corvanile
{
std::mutex& fftPlannerMutex() noexcept
{
    static std::mutex mutex;
    return mutex;
}

void FftPlannerDeleter::operator() (juce::dsp::FFT* fft) const noexcept
{
    const std::lock_guard<std::mutex> lock (fftPlannerMutex());
    delete fft;
}

PlannedFft makePlannedFft (int order)
{
    const std::lock_guard<std::mutex> lock (fftPlannerMutex());
    return PlannedFft (new juce::dsp::FFT (order));
}
} // namespace corvanile
