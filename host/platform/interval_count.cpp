#include "host/platform/interval_count.h"

#include <utility>

namespace Host {

std::size_t IntervalCount::Add(Clock::time_point now) {
  ++count_;
  return Due(now);
}

std::size_t IntervalCount::Due(Clock::time_point now) {
  if (reported_ && now - *reported_ < interval_) return 0;
  return Take(now);
}

std::size_t IntervalCount::Take(Clock::time_point now) {
  if (count_ == 0) return 0;
  reported_ = now;
  return std::exchange(count_, 0);
}

}  // namespace Host
