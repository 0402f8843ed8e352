#include "FftPlanner.h"

#include "CrossoverKernels.h"

#include <fftw3.h>

#if defined(__x86_64__) && defined(__GNUC__)
#define CORVANILE_FFT_AVX2 1
#include <immintrin.h>
#else
#define CORVANILE_FFT_AVX2 0
#endif

#include <cmath>
#include <complex>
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
namespace
{
// The plain complex product: std::complex's operator* checks for infinities through a library call.
inline std::complex<float> times (std::complex<float> a, std::complex<float> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}
} // namespace

RealFft::RealFft (int order)
{
    const int size = 1 << order;
    const int half = size / 2;

    // W^k = exp (-2 pi i k / size) for k = 0 .. size / 4: the twiddles that join the even and odd
    // samples' half-size spectra.
    twiddles.resize ((size_t) (half / 2 + 1));

    for (int k = 0; k <= half / 2; ++k)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi * (double) k / (double) size;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }

    // The plans are made on arrays of the alignment every later execution uses; FFTW_ESTIMATE
    // leaves them untouched. FFTW_MEASURE was tried: at 128 points (48 kHz) it finds nothing
    // faster, while it costs 30 to 140 ms per plan on first use and its choice, and so the rounding,
    // changes from run to run with the machine's load. FFTW's own real transforms under
    // FFTW_ESTIMATE take about twice as long as its complex ones of half the size plus the split.
    FftAlignedFloats samples ((size_t) size), spectrum ((size_t) size + 2);
    auto* packed = reinterpret_cast<fftwf_complex*> (samples.data());
    auto* bins = reinterpret_cast<fftwf_complex*> (spectrum.data());

    const std::lock_guard<std::mutex> lock (fftPlannerMutex());
    forwardPlan = fftwf_plan_dft_1d (half, packed, bins, FFTW_FORWARD, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_1d (half, bins, packed, FFTW_BACKWARD, FFTW_ESTIMATE);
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
    , twiddles (std::move (other.twiddles))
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
        twiddles = std::move (other.twiddles);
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

// The real transform of size N through a complex one of size M = N / 2: the input read as M complex
// values z[n] = x[2n] + i x[2n + 1] has the spectrum Z = E + i O, E and O the spectra of the even and
// odd samples, which the split separates (E[k] = (Z[k] + conj Z[M - k]) / 2, O[k] = (Z[k] -
// conj Z[M - k]) / 2i) and joins into X[k] = E[k] + W^k O[k], X[M - k] = conj (E[k] - W^k O[k]).
// The AVX2 form takes four k at once with the same operations in the same order (no fused
// multiply-adds), so both forms give the same bits.
namespace
{
using Bin = std::complex<float>;

inline void splitForward (Bin* bins, int half, int k, const Bin* twiddles) noexcept
{
    const Bin a = bins[k];
    const Bin b = bins[half - k];
    const Bin even{ 0.5f * (a.real() + b.real()), 0.5f * (a.imag() - b.imag()) };
    const Bin odd{ 0.5f * (a.imag() + b.imag()), -(0.5f * (a.real() - b.real())) };
    const Bin turned = times (twiddles[k], odd);
    bins[k] = { even.real() + turned.real(), even.imag() + turned.imag() };
    bins[half - k] = { even.real() - turned.real(), -(even.imag() - turned.imag()) };
}

inline void splitInverse (Bin* bins, int half, int k, const Bin* twiddles) noexcept
{
    const Bin a = bins[k];
    const Bin b = bins[half - k];
    const Bin even{ a.real() + b.real(), a.imag() - b.imag() };
    const Bin difference{ a.real() - b.real(), a.imag() + b.imag() };
    const Bin w = twiddles[k];
    const Bin odd{ w.real() * difference.real() + w.imag() * difference.imag(),
                   w.real() * difference.imag() - w.imag() * difference.real() };
    bins[half - k] = { even.real() + odd.imag(), -even.imag() + odd.real() };
    bins[k] = { even.real() - odd.imag(), even.imag() + odd.real() };
}

#if CORVANILE_FFT_AVX2
// Four bins' (re, im) pairs, in reversed bin order.
[[gnu::target ("avx2")]] inline __m256 reversedBins (__m256 v) noexcept
{
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (v), 0x1B));
}

// (re, im) -> (im, re)
[[gnu::target ("avx2")]] inline __m256 swapped (__m256 v) noexcept
{
    return _mm256_permute_ps (v, 0xB1);
}

[[gnu::target ("avx2")]] void splitForwardAvx2 (Bin* bins, int half, int& k, const Bin* twiddles) noexcept
{
    const __m256 negateImaginary = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    const __m256 halfOf = _mm256_set1_ps (0.5f);
    auto* floats = reinterpret_cast<float*> (bins);

    // Bins k .. k + 3 and their mirrors half - k - 3 .. half - k, while the two runs do not meet.
    for (; 2 * k + 7 <= half; k += 4)
    {
        const __m256 a = _mm256_loadu_ps (floats + 2 * k);
        const __m256 b = reversedBins (_mm256_loadu_ps (floats + 2 * (half - k - 3)));
        const __m256 conjugateB = _mm256_xor_ps (b, negateImaginary);
        const __m256 even = _mm256_mul_ps (halfOf, _mm256_add_ps (a, conjugateB));
        // odd = (0.5 (a.im + b.im), -(0.5 (a.re - b.re)))
        const __m256 difference = _mm256_sub_ps (a, conjugateB);
        const __m256 odd = _mm256_xor_ps (_mm256_mul_ps (halfOf, swapped (difference)), negateImaginary);
        const __m256 w = _mm256_loadu_ps (reinterpret_cast<const float*> (twiddles + k));
        // W odd = (wr ore - wi oim, wr oim + wi ore)
        const __m256 wr = _mm256_moveldup_ps (w);
        const __m256 wi = _mm256_movehdup_ps (w);
        const __m256 straight = _mm256_mul_ps (wr, odd);
        const __m256 crossed = _mm256_mul_ps (wi, swapped (odd));
        const __m256 turned = _mm256_addsub_ps (straight, crossed);
        const __m256 sum = _mm256_add_ps (even, turned);
        const __m256 mirrored = _mm256_xor_ps (_mm256_sub_ps (even, turned), negateImaginary);
        _mm256_storeu_ps (floats + 2 * k, sum);
        _mm256_storeu_ps (floats + 2 * (half - k - 3), reversedBins (mirrored));
    }
}

[[gnu::target ("avx2")]] void splitInverseAvx2 (Bin* bins, int half, int& k, const Bin* twiddles) noexcept
{
    const __m256 negateImaginary = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    const __m256 negateAll = _mm256_set1_ps (-0.0f);
    auto* floats = reinterpret_cast<float*> (bins);

    for (; 2 * k + 7 <= half; k += 4)
    {
        const __m256 a = _mm256_loadu_ps (floats + 2 * k);
        const __m256 b = reversedBins (_mm256_loadu_ps (floats + 2 * (half - k - 3)));
        const __m256 conjugateB = _mm256_xor_ps (b, negateImaginary);
        const __m256 even = _mm256_add_ps (a, conjugateB);
        const __m256 difference = _mm256_sub_ps (a, conjugateB);
        const __m256 w = _mm256_loadu_ps (reinterpret_cast<const float*> (twiddles + k));
        const __m256 wr = _mm256_moveldup_ps (w);
        const __m256 wi = _mm256_movehdup_ps (w);
        // odd = (wr dre + wi dim, wr dim - wi dre)
        const __m256 straight = _mm256_mul_ps (wr, difference);
        const __m256 crossed = _mm256_mul_ps (wi, swapped (difference));
        const __m256 odd = _mm256_addsub_ps (straight, _mm256_xor_ps (crossed, negateAll));
        const __m256 turnedOdd = swapped (odd); // (odd.im, odd.re)
        // bins[k] = (even.re - odd.im, even.im + odd.re); bins[half - k] = (even.re + odd.im, -even.im +
        // odd.re)
        const __m256 low = _mm256_addsub_ps (even, turnedOdd);
        const __m256 high = _mm256_add_ps (_mm256_xor_ps (even, negateImaginary), turnedOdd);
        _mm256_storeu_ps (floats + 2 * k, low);
        _mm256_storeu_ps (floats + 2 * (half - k - 3), reversedBins (high));
    }
}
#endif

bool splitsWithAvx2() noexcept
{
#if CORVANILE_FFT_AVX2
    return simd::activeVariant() != simd::Variant::baseline;
#else
    return false;
#endif
}
} // namespace

void RealFft::forward (const float* input, float* spectrum) const noexcept
{
    jassert (fftwf_alignment_of (const_cast<float*> (input)) == 0 && fftwf_alignment_of (spectrum) == 0);

    // Out of place, FFTW never writes its input, although its signature is not const.
    fftwf_execute_dft (forwardPlan, reinterpret_cast<fftwf_complex*> (const_cast<float*> (input)),
                       reinterpret_cast<fftwf_complex*> (spectrum));

    const int half = transformSize / 2;
    auto* bins = reinterpret_cast<Bin*> (spectrum);
    const Bin first = bins[0];
    bins[0] = { first.real() + first.imag(), 0.0f };
    bins[half] = { first.real() - first.imag(), 0.0f };
    int k = 1;

#if CORVANILE_FFT_AVX2
    if (splitsWithAvx2())
        splitForwardAvx2 (bins, half, k, twiddles.data());
#endif

    for (; k <= half / 2; ++k)
        splitForward (bins, half, k, twiddles.data());
}

// The split run backwards: Z'[k] = (X[k] + conj X[M - k]) + i conj (W^k) (X[k] - conj X[M - k]) is
// twice the spectrum of the packed samples, so the unnormalised inverse of size M gives N x.
void RealFft::inverse (float* spectrum, float* output) const noexcept
{
    jassert (fftwf_alignment_of (spectrum) == 0 && fftwf_alignment_of (output) == 0);

    const int half = transformSize / 2;
    auto* bins = reinterpret_cast<Bin*> (spectrum);
    const float lowest = bins[0].real();
    const float highest = bins[half].real();
    bins[0] = { lowest + highest, lowest - highest };
    int k = 1;

#if CORVANILE_FFT_AVX2
    if (splitsWithAvx2())
        splitInverseAvx2 (bins, half, k, twiddles.data());
#endif

    for (; k <= half / 2; ++k)
        splitInverse (bins, half, k, twiddles.data());

    fftwf_execute_dft (inversePlan, reinterpret_cast<fftwf_complex*> (spectrum),
                       reinterpret_cast<fftwf_complex*> (output));
}
} // namespace corvanile
