#include "FftPlanner.h"

#include <fftw3.h>

#include <utility>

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

//==============================================================================
RealFft::RealFft (int order)
{
    const int size = 1 << order;

    // The plans are made on arrays of the alignment every later execution uses; FFTW_ESTIMATE
    // leaves them untouched. FFTW_MEASURE was tried: at 128 points (48 kHz) it finds nothing
    // faster, while it costs 30 to 140 ms per plan on first use and its choice, and so the rounding,
    // changes from run to run with the machine's load.
    FftAlignedFloats samples ((size_t) size), spectrum ((size_t) size + 2);
    auto* bins = reinterpret_cast<fftwf_complex*> (spectrum.data());

    const std::lock_guard<std::mutex> lock (fftPlannerMutex());
    forwardPlan = fftwf_plan_dft_r2c_1d (size, samples.data(), bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, bins, samples.data(), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    jassert (forwardPlan != nullptr && inversePlan != nullptr);
    transformSize = size;
    inverseGain = 1.0f / (float) size;
}

RealFft::~RealFft()
{
    destroyPlans();
}

RealFft::RealFft (RealFft&& other) noexcept
    : forwardPlan (std::exchange (other.forwardPlan, nullptr))
    , inversePlan (std::exchange (other.inversePlan, nullptr))
    , transformSize (std::exchange (other.transformSize, 0))
    , inverseGain (std::exchange (other.inverseGain, 0.0f))
{
}

RealFft& RealFft::operator= (RealFft&& other) noexcept
{
    if (this != &other)
    {
        destroyPlans();
        forwardPlan = std::exchange (other.forwardPlan, nullptr);
        inversePlan = std::exchange (other.inversePlan, nullptr);
        transformSize = std::exchange (other.transformSize, 0);
        inverseGain = std::exchange (other.inverseGain, 0.0f);
    }

    return *this;
}

void RealFft::destroyPlans() noexcept
{
    if (forwardPlan == nullptr && inversePlan == nullptr)
        return;

    const std::lock_guard<std::mutex> lock (fftPlannerMutex());

    if (forwardPlan != nullptr)
        fftwf_destroy_plan (forwardPlan);

    if (inversePlan != nullptr)
        fftwf_destroy_plan (inversePlan);

    forwardPlan = nullptr;
    inversePlan = nullptr;
}

void RealFft::forward (const float* input, float* spectrum) const noexcept
{
    jassert (fftwf_alignment_of (const_cast<float*> (input)) == 0 && fftwf_alignment_of (spectrum) == 0);

    // Out of place, FFTW's r2c never writes its input, although its signature is not const.
    fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (input),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealFft::inverse (float* spectrum, float* output) const noexcept
{
    jassert (fftwf_alignment_of (spectrum) == 0 && fftwf_alignment_of (output) == 0);
    fftwf_execute_dft_c2r (inversePlan, reinterpret_cast<fftwf_complex*> (spectrum), output);
}
} // namespace corvanile
