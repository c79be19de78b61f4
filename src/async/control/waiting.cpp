#include "async/control/waiting.h"

#include "async/control/job_control.h"
#include "async/control/synchronization_callback.h"

namespace Async {

void WaitingHandler::Completed(const Common::Error& result) {
  result_ = result;
  event_.Set();
}

Common::Error WaitingHandler::Wait(Job* awaited) {
  RunSynchronizationCallbacks(awaited);
  event_.Wait();
  return result_;
}

Common::Error PerformAndWait(Action& action) {
  WaitingHandler handler;
  JobControl control;
  control.Perform(action, handler);
  return handler.Wait();
}

}  // namespace Async
