// How a thread blocks until a job has completed. There is no time limit, so what the job borrows
// can live on the waiting thread's stack.
#pragma once

#include "async/core/action.h"
#include "common/thread/event.h"

namespace Async {

// May be destroyed as soon as Wait has returned.
class WaitingHandler : public ActionHandler {
 public:
  // With automatic reset each completion serves one Wait.
  explicit WaitingHandler(bool autoReset = true) : event_(!autoReset, false) {}

  void Completed(const Common::Error& result) override;

  // Runs the thread's synchronization callbacks, then blocks until the result is there.
  Common::Error Wait(Job* awaited = nullptr);

 private:
  Common::Event event_;
  Common::Error result_;
};

class Synchronizer final : public WaitingHandler {};

// Performs the action on a job control and waits for what that delivers.
[[nodiscard]] Common::Error PerformAndWait(Action& action);
[[nodiscard]] Common::Error PerformAndWait(ActionFunction auto&& function) {
  ActionRefAdaptor action(function);
  return PerformAndWait(action);
}

}  // namespace Async
