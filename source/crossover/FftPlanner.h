#pragma once

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

struct fftwf_plan_s;

namespace corvanile
{
// FFTW's planner is not thread-safe, and only executing a plan is: creating or destroying any FFTW
// plan in the product, directly (RealFft) or through a juce::dsp::FFT (PlannedFft), must hold this
// process-wide mutex. The crossover, its bank builder and the spectrum view may prepare at once.
std::mutex& fftPlannerMutex() noexcept;

// Destroys the transform while holding the planner mutex.
struct FftPlannerDeleter
{
    void operator() (juce::dsp::FFT* fft) const noexcept;
};

using PlannedFft = std::unique_ptr<juce::dsp::FFT, FftPlannerDeleter>;

// A juce::dsp::FFT of size 2^order, planned under the mutex. Message thread or prepare only.
PlannedFft makePlannedFft (int order);

//==============================================================================
// Bytes of alignment FFTW's SIMD codelets need (64 covers SSE, AVX and AVX-512).
constexpr size_t fftAlignment = 64;

template <typename Value>
struct FftAlignedAllocator
{
    using value_type = Value;

    FftAlignedAllocator() noexcept = default;

    template <typename Other>
    FftAlignedAllocator (const FftAlignedAllocator<Other>&) noexcept
    {
    }

    Value* allocate (size_t count)
    {
        return static_cast<Value*> (::operator new (count * sizeof (Value), std::align_val_t (fftAlignment)));
    }

    void deallocate (Value* pointer, size_t) noexcept
    {
        ::operator delete (pointer, std::align_val_t (fftAlignment));
    }

    template <typename Other>
    bool operator== (const FftAlignedAllocator<Other>&) const noexcept
    {
        return true;
    }

    template <typename Other>
    bool operator!= (const FftAlignedAllocator<Other>&) const noexcept
    {
        return false;
    }
};

// Float storage whose data() every RealFft transform may read or write.
using FftAlignedFloats = std::vector<float, FftAlignedAllocator<float>>;

// A real-only transform pair of size 2^order run by FFTW directly (a complex transform of half the
// size on the samples taken in pairs, and the split that turns it into the real one), planned (FFTW_ESTIMATE,
// so the chosen algorithm and its rounding are the same on every run) for out-of-place arrays aligned to
// fftAlignment, which lets FFTW use its SIMD codelets.
//
// Layout: size real samples <-> size / 2 + 1 complex bins as interleaved (re, im) floats, size + 2
// floats in all. forward followed by inverse gives the input times size: the inverse is unnormalised.
class RealFft
{
public:
    RealFft() noexcept = default;

    // Plans both directions under the planner mutex. Message thread or prepare only.
    explicit RealFft (int order);
    ~RealFft();

    RealFft (RealFft&& other) noexcept;
    RealFft& operator= (RealFft&& other) noexcept;
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    bool isPlanned() const noexcept { return forwardPlan != nullptr; }
    int size() const noexcept { return transformSize; }

    // The factor that makes inverse (forward (x)) equal to x: 1 / size, exact (a power of two).
    float inverseScale() const noexcept { return inverseGain; }

    // Any thread, no lock, no allocation. Every pointer must be aligned to fftAlignment (the data()
    // of an FftAlignedFloats) and the arrays must not overlap.
    // Reads size floats of input, writes size + 2 floats of spectrum; the input is left unchanged.
    void forward (const float* input, float* spectrum) const noexcept;
    // Reads size + 2 floats of spectrum (the imaginary parts of bins 0 and size / 2 are ignored) and
    // overwrites them with scratch; writes size floats of output.
    void inverse (float* spectrum, float* output) const noexcept;

private:
    void destroyPlans() noexcept;

    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
    int transformSize = 0;
    float inverseGain = 0.0f;
    std::vector<std::complex<float>> twiddles; // W^k, k = 0 .. size / 4
};
} // namespace corvanile
