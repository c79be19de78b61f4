#pragma once

#include "async/control/delegating_action_handler.h"
#include "common/thread/lock.h"

namespace Async {

// Stands in the path of one completion and hands out actions that wait for it. They complete, in
// the order in which they were executed, after the target handler has returned; later ones at once.
//
// Thread-safe. The target handler may destroy this object.
class WaitCompletionHandler final : public DelegatingActionHandler {
 public:
  WaitCompletionHandler();

  void Completed(const Common::Error& result) override;

  // Whether the waiting actions executed from now on report the result instead of success.
  void SetResultPropagation(bool propagate);

  // Cancelled before the completion, its job reports kCancelled.
  std::unique_ptr<Action> CreateWaitAction();
  std::unique_ptr<Action> CreateUncancellableWaitAction();

 private:
  class Logic;

  Common::PlainMutex mutex_;
  // Until the completion; then only waiting actions own it.
  std::shared_ptr<Logic> logic_ ZQM_GUARDED_BY(mutex_);
  const std::weak_ptr<Logic> weakLogic_;
  bool propagateResult_ ZQM_GUARDED_BY(mutex_) = false;
  // For waiting actions that are asked for when the logic is gone.
  Common::Error result_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Async
