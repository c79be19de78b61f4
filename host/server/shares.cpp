#include "host/server/shares.h"

namespace Host {

bool Places::Take(const std::stop_token& stop) {
  Common::UniqueLock lock(mutex_);
  if (!freed_.wait(lock.Native(), stop, [this]() ZQM_REQUIRES(mutex_) { return free_ > 0; })) {
    return false;
  }
  --free_;
  return true;
}

void Places::Give() {
  {
    const Common::ScopedLock lock(mutex_);
    ++free_;
  }
  freed_.notify_one();
}

bool Place::Take(const std::stop_token& stop) {
  if (held_) return true;
  if (share_ != nullptr && !share_->Take(stop)) return false;
  held_ = places_.Take(stop);
  if (!held_ && share_ != nullptr) share_->Give();
  return held_;
}

void Place::Give() {
  if (!held_) return;
  places_.Give();
  if (share_ != nullptr) share_->Give();
  held_ = false;
}

bool Budget::TryTake(std::uint64_t bytes) {
  std::uint64_t left = left_;
  do {
    if (left < bytes) return false;
  } while (!left_.compare_exchange_weak(left, left - bytes));
  return true;
}

bool BudgetShare::Take(Budget& budget, std::uint64_t bytes) {
  bytes = budget.Fit(bytes);
  if (!budget.TryTake(bytes)) return false;
  budget_ = &budget;
  bytes_ = bytes;
  return true;
}

}  // namespace Host
