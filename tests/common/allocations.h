// This test program replaces the global operator new to count allocations and to make them fail.
#pragma once

#include <cstddef>

namespace Testing {

// Those of the calling thread.
std::size_t CountAllocations();
void SetMemoryExhausted(bool exhausted);

}  // namespace Testing
