#include "LegacySplitter.h"

namespace corvanile
{
Splitter::Kernel Splitter::designBand (double, double) { return {}; }
void Splitter::prepare (double rate, const std::array<double, 3>& cutoffsHz)
{
    sampleRate = rate;
    designedCutoffs = cutoffsHz;
}
void Splitter::setCutoffs (const std::array<double, 3>&) noexcept {}
void Splitter::clear() noexcept {}
BandSamples Splitter::process (int, float) noexcept { return {}; }
double Splitter::coefficient (int, int, int) const noexcept { return 0.0; }
} // namespace corvanile
