#pragma once

#include <cstddef>
#include <limits>

namespace Host {

inline constexpr std::size_t kNoThreadLimit = std::numeric_limits<std::size_t>::max();

// The pool refuses a new thread while this many are running.
void SetPoolThreadLimit(std::size_t limit);

std::size_t CountPoolThreads();

// Waits for the threads whose handles were closed while they ran. Nobody else can wait for them,
// and they may still be inside the plug-in: call this before unloading it.
void WaitForAbandonedPoolThreads();

}  // namespace Host
