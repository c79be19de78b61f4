/*
 * Gives each blocked thread its own condition variable, on its stack and listed in order of
 * arrival, so that Set picks whom it releases.
 */
#include "common/thread/event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "common/diagnostics/assert.h"
#include "common/thread/lock.h"

namespace Common {

struct Event::Waiter {
  std::condition_variable wake;
  bool released = false;
};

Event::~Event() {
  const ScopedLock lock(mutex_);
  ZQM_ASSERT_AS(
      waiters_.empty(),
      "EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being Wait()'ed for\"");
}

void Event::Set() {
  const ScopedLock lock(mutex_);
  for (Waiter* waiter : waiters_) {
    // A released waiter stays listed until it runs again; skipping it passes the next Set to the
    // next waiter.
    if (waiter->released) continue;
    waiter->released = true;
    waiter->wake.notify_one();
    if (!manualReset_) return;
  }
  signalled_ = true;
}

bool Event::Wait(std::uint32_t milliseconds) {
  UniqueLock lock(mutex_);
  if (signalled_) {
    signalled_ = manualReset_;
    return true;
  }
  if (milliseconds == 0) return false;

  Waiter waiter;
  const auto place = waiters_.insert(waiters_.end(), &waiter);
  const auto released = [&waiter] { return waiter.released; };
  if (milliseconds == kInfinite) {
    waiter.wake.wait(lock.Native(), released);
  } else {
    waiter.wake.wait_for(lock.Native(), std::chrono::milliseconds(milliseconds), released);
  }
  waiters_.erase(place);
  // The flag decides, not the time-out, so a release that arrives just as time runs out is not
  // lost.
  return waiter.released;
}

}  // namespace Common
