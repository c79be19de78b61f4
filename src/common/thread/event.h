#pragma once

#include <cstdint>
#include <list>

#include "common/non_copyable.h"
#include "common/thread/lock.h"

namespace Common {

// The time-out that never ends.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

// A manual-reset event, once set, releases every waiter for good. An auto-reset event releases one
// waiter for each Set, the earliest first, and stays set while there is none.
//
// Thread-safe. A released waiter may destroy the event while Set is still returning.
class Event : NonCopyable {
 public:
  Event(bool manualReset, bool initiallySignalled)
      : manualReset_(manualReset), signalled_(initiallySignalled) {}
  ~Event();

  void Set();

  // False when the time, taken on the monotonic clock, ran out. 0 only tests.
  bool Wait(std::uint32_t milliseconds = kInfinite);

 private:
  struct Waiter;

  PlainMutex mutex_;
  std::list<Waiter*> waiters_ ZQM_GUARDED_BY(mutex_);
  const bool manualReset_;
  bool signalled_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Common
