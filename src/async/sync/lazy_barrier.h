#pragma once

#include "async/core/action.h"
#include "common/thread/lock.h"

namespace Async {

// Joins a group of actions that are started one by one. The first failure, as the cause of
// kJobContext, is the group's result and cancels the actions that still run.
//
// Wrap may be called from several threads, but not during Release or Cancel. Those two hand the
// group over to the returned job, and the next Wrap starts a new one.
class LazyBarrier : Common::NonCopyable {
 public:
  LazyBarrier() = default;
  // Cancels a group that was not handed over and blocks until its actions have completed.
  ~LazyBarrier();

  // Performs the action now and returns the group's result so far. A failed group starts nothing,
  // and may answer success until the failure has cancelled the other actions.
  Common::Error Wrap(Action& action);
  Common::Error Wrap(ActionFunction auto&& function) {
    ActionRefAdaptor action(function);
    return Wrap(action);
  }

  // Completes the handler with the group's result once every action has completed.
  std::shared_ptr<Job> Release(ActionHandler& handler);

  // Cancels the actions and completes the handler once every one has completed: with the group's
  // result if that happens inside this call, else with success.
  std::shared_ptr<Job> Cancel(ActionHandler& handler);

 private:
  class BarrierJob;

  std::shared_ptr<BarrierJob> GetOrCreateJob();
  std::shared_ptr<BarrierJob> TakeJob();

  Common::PlainMutex mutex_;
  std::shared_ptr<BarrierJob> job_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Async
