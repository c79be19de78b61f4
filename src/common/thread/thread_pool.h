#pragma once

#include <memory>

#include "common/thread/thread_accessor.h"

namespace Common {

// The pool's mode for every thread of this module.
inline constexpr std::uint32_t kPoolThreadMode = 2;

// Runs the procedure on a thread of the service's pool, which also destroys it. Throws
// kThreadNotCreated; the accessor's operations throw what the pool reports. Destroying the accessor
// does not wait. A pool thread can neither be terminated nor given a priority.
std::unique_ptr<ThreadAccessor> CreateThread(ThreadProcedure procedure,
                                             std::uint32_t mode = kPoolThreadMode);

}  // namespace Common
