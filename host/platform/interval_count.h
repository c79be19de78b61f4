#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace Host {

// Counts events that are reported at most once an interval: the first at once, and then each
// report with the number since the last one. One thread at a time uses it.
class IntervalCount {
 public:
  using Clock = std::chrono::steady_clock;

  explicit IntervalCount(Clock::duration interval) : interval_(interval) {}

  // Counts one event at `now`. The number to report with it, or 0 when it is not yet time.
  std::size_t Add(Clock::time_point now);

  // The number to report at `now`, counted since the last report: 0 when there is none or it is
  // not yet time.
  std::size_t Due(Clock::time_point now);

  // The number to report at `now` whatever the time, counted since the last report; 0 when none.
  std::size_t Take(Clock::time_point now);

 private:
  const Clock::duration interval_;
  std::optional<Clock::time_point> reported_;
  std::size_t count_ = 0;
};

}  // namespace Host
