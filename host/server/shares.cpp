/*
 * Counts out handler places and body bytes. Place and HeldBytes each take from a narrower share
 * first, then from the whole, and hand the first back if the second fails, so a failed take holds
 * nothing. Places can wait under a mutex; Budget never waits and needs only an atomic.
 */
#include "host/server/shares.h"

#include <utility>

namespace Host {
namespace {

constinit std::atomic<PlaceTakes> placeTakes = nullptr;

void TakeEnds() {
  // Loaded once, so a concurrent reset to null cannot come between the test and the call.
  if (const PlaceTakes takes = placeTakes) takes();
}

}  // namespace

void SetPlaceTakes(PlaceTakes takes) { placeTakes = takes; }

bool Places::Take(const std::stop_token& stop) {
  Common::UniqueLock lock(mutex_);
  // The wait returns the condition's value, so a free place is taken even after a stop request.
  if (!freed_.wait(lock.Native(), stop, [this]() ZQM_REQUIRES(mutex_) { return free_ > 0; })) {
    return false;
  }
  --free_;
  return true;
}

bool Places::TryTake() {
  const Common::ScopedLock lock(mutex_);
  if (free_ <= 0) return false;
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
  if (narrower_ == nullptr || narrower_->Take(stop)) {
    held_ = places_.Take(stop);
    if (!held_ && narrower_ != nullptr) narrower_->Give();
  }
  TakeEnds();
  return held_;
}

bool Place::TryTake() {
  if (held_) return true;
  if (narrower_ == nullptr || narrower_->TryTake()) {
    held_ = places_.TryTake();
    if (!held_ && narrower_ != nullptr) narrower_->Give();
  }
  TakeEnds();
  return held_;
}

void Place::Give() {
  if (!held_) return;
  places_.Give();
  if (narrower_ != nullptr) narrower_->Give();
  held_ = false;
}

bool Budget::TryTake(std::uint64_t bytes) {
  std::uint64_t left = left_;
  do {
    if (left < bytes) return false;
  } while (!left_.compare_exchange_weak(left, left - bytes));
  return true;
}

HeldBytes::~HeldBytes() {
  for (const Held& held : {whole_, narrower_}) {
    if (held.budget != nullptr) held.budget->Give(held.bytes);
  }
}

bool HeldBytes::Take(Budget& budget, Budget* narrower, std::uint64_t bytes) {
  // With 70 bytes asked, a narrower budget of 40 and a whole of 100, 40 are taken from each.
  const std::uint64_t taken = budget.Fit(narrower != nullptr ? narrower->Fit(bytes) : bytes);
  if (narrower != nullptr) {
    if (!narrower->TryTake(taken)) return false;
    narrower_ = {narrower, taken};
  }
  if (budget.TryTake(taken)) {
    whole_ = {&budget, taken};
    return true;
  }
  // Cleared as it is given back, or the destructor would give it twice.
  if (narrower != nullptr) narrower->Give(std::exchange(narrower_, {}).bytes);
  return false;
}

}  // namespace Host
