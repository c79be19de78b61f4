#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/non_copyable.h"

namespace Common {

class TimeoutImpl;

// Calls a function once, some time from now, unless it is destroyed first.
//
// One pool thread, which exists while any timeout does, serves all timeouts in the order of their
// deadlines; a slow callback delays the others unless it asks for a thread of its own. There is no
// restart: a callback that wants to run again replaces its timeout with a new one.
class Timeout : NonCopyable {
 public:
  // The callback must not throw. Throws kThreadNotCreated.
  Timeout(std::function<void()> callback, std::uint32_t milliseconds, bool ownThread);

  // Waits for a callback that is running, so do not hold a lock that the callback takes. The
  // callback itself may destroy its timeout.
  ~Timeout();

 private:
  std::shared_ptr<TimeoutImpl> impl_;
};

}  // namespace Common
