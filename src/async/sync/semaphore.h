#pragma once

#include "async/core/action.h"

namespace Async {

namespace Detail {
class SemaphoreLogic;
}

// Limits how many of the actions bound to it run at a time. The others wait, without a thread, and
// start strictly in the order in which they were executed: on the thread on which a running one
// completes, but in the environment of the thread that executed them.
//
// Thread-safe. Bound actions and their jobs may outlive it.
class Semaphore : Common::NonCopyable {
 public:
  // 0 is no limit.
  explicit Semaphore(std::uint32_t limit);

  // The result can be executed once. Cancelled while it waits, it completes with kCancelled and
  // never starts. The action's failure arrives as the cause of kJobContext. So does, as
  // kUnknownExceptionThrown, a foreign exception from an action that had to wait.
  std::unique_ptr<Action> Bind(std::unique_ptr<Action> action);

 private:
  const std::shared_ptr<Detail::SemaphoreLogic> logic_;
};

class SequentialSemaphore : public Semaphore {
 public:
  SequentialSemaphore() : Semaphore(1) {}
};

}  // namespace Async
