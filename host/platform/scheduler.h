#pragma once

#include <cstddef>
#include <cstdint>

namespace Host {

// What stands behind the scheduler library. Thread-safe. A Common::Error that it throws reaches the
// library's caller.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // For how many seconds from now no run starts.
  virtual std::uint32_t GetPostponement() = 0;
  virtual void SetPostponement(std::uint32_t seconds) = 0;
};

// The caller keeps the scheduler alive while it is set. While none is, connecting fails.
void SetScheduler(Scheduler* scheduler);

// The connections that have not been both disconnected and destroyed.
std::size_t CountSchedulerConnections();

}  // namespace Host
