#include "PrecisionSplitter.h"

namespace corvanile
{
size_t PrecisionSplitter::Bank::bytes() const noexcept { return 0; }
std::shared_ptr<const PrecisionSplitter::Bank> PrecisionSplitter::prepareBank (double) { return {}; }
int PrecisionSplitter::cachedBankCount() { return 0; }
void PrecisionSplitter::prepare (double, const std::array<double, 3>&) {}
void PrecisionSplitter::reset() noexcept {}
BandSamples PrecisionSplitter::process (int, float) noexcept { return {}; }
void PrecisionSplitter::calculate (Channel&, int) noexcept {}
} // namespace corvanile
