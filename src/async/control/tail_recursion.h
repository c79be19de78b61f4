#pragma once

#include <memory>
#include <thread>

#include "common/non_copyable.h"
#include "common/thread/lock.h"

namespace Async {

// Turns "a completion starts the next step" from a recursion into a loop. A request from inside a
// pass only marks the next pass as due; a request on any other thread makes the pass there. A due
// pass whose thread blocks or lingers is moved to a thread of the service.
//
// Thread-safe. The next pass may start on another thread before Process has returned, so Process
// touches no shared state after starting something whose completion requests it.
class TailRecursionController : Common::NonCopyable {
 public:
  virtual ~TailRecursionController() = default;

  // Asks for one more pass. False when it was left to the loop under way on this thread.
  bool RequestProcessing();

  // Makes passes until none is due. The first is due from the start.
  void RunProcessing();

 private:
  class ProcessingDetachment;

  // Keeps the owner, and this object with it, alive.
  virtual std::shared_ptr<void> GetLifeHolder() = 0;
  virtual void Process() = 0;

  bool Enter(bool afterPass, ProcessingDetachment* detachment);
  bool Leave(ProcessingDetachment*& taken);
  void Disown() ZQM_REQUIRES(mutex_);

  Common::PlainMutex mutex_;
  bool due_ ZQM_GUARDED_BY(mutex_) = true;
  std::thread::id owner_ ZQM_GUARDED_BY(mutex_);  // The thread that took the last pass.
  ProcessingDetachment* pending_ ZQM_GUARDED_BY(mutex_) =
      nullptr;  // Of that pass, until a request takes it.
};

}  // namespace Async
