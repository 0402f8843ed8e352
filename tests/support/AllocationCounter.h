#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a ScopedAllocationCount is alive. The test
// binary replaces the global operator new to do so.
namespace soravik::test
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    size_t allocations() const;

private:
    size_t startCount;
};
} // namespace soravik::test
