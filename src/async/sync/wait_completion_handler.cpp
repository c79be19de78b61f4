/*
 * Passes a completion on to the target handler and then lets the waiting actions complete. Waiters
 * queue as shared captures at a gateway whose exclusive flag is dropped only after the target has
 * returned or thrown. Once the logic is gone, new wait actions are answered from the stored
 * result.
 */
#include "async/sync/wait_completion_handler.h"

#include <atomic>

#include "async/actions/adaptors.h"
#include "async/actions/disable_cancel.h"
#include "async/sync/gateway.h"
#include "common/thread/lock.h"

namespace Async {

using Common::Error;

// A gateway that is held exclusively until the completion; the waiters capture it shared.
class WaitCompletionHandler::Logic {
 public:
  void SetResultPropagation(bool propagate) { propagateResult_ = propagate; }

  void Completed(const Error& result) {
    // Stored before the flag is dropped, because dropping it can run waiters that read the result
    // right away.
    result_ = result;
    flag_.reset();
  }

  // The job must keep the logic alive.
  std::shared_ptr<Job> Wait(ActionHandler& handler) {
    // Takes a reference, as the result usually does not exist yet. Whether it is propagated is
    // settled here, when the action is executed.
    const auto waiter = std::make_shared<ResultPropagator>(
        handler, propagateResult_ ? result_ : Common::SuccessError);
    // The waiter is tied to the job, since the gateway keeps only references to it and to its flag
    // holder.
    return AttachLifeCycleData(gateway_.CaptureShared(waiter->flag, *waiter), waiter);
  }

 private:
  struct ResultPropagator final : ActionHandler {
    ResultPropagator(ActionHandler& handler, const Error& answer)
        : target(handler), result(answer) {}

    void Completed(const Error& capture) override {
      // A copy, since the target may drop the job and the logic with it.
      target.Completed(Error(capture.IsFailure() ? capture : result));
    }

    ActionHandler& target;
    const Error& result;  // May be read only once the capture is granted.
    std::unique_ptr<Gateway::Flag> flag;
  };

  // Must precede the gateway, whose constructor puts the exclusive flag in here.
  std::unique_ptr<Gateway::Flag> flag_;
  Gateway gateway_{flag_};
  // Atomic because Wait reads it without the outer mutex.
  std::atomic<bool> propagateResult_ = false;
  Error result_;
};

WaitCompletionHandler::WaitCompletionHandler()
    : logic_(std::make_shared<Logic>()), weakLogic_(logic_) {}

void WaitCompletionHandler::Completed(const Error& result) {
  // Copied because the target may destroy this object, and perhaps the result it was given. From
  // the unlock on, only locals are used after the target returns.
  const Error kept = result;
  Common::UniqueLock lock(mutex_);
  result_ = kept;
  // A second completion finds no logic here and just goes to the target.
  const std::shared_ptr<Logic> logic = std::move(logic_);
  lock.unlock();

  const auto releaseWaiters = [&] {
    if (logic) logic->Completed(kept);
  };
  try {
    DelegatingActionHandler::Completed(kept);
  } catch (...) {
    // The waiters are released even if the target throws, or they would wait for ever.
    releaseWaiters();
    throw;
  }
  releaseWaiters();
}

void WaitCompletionHandler::SetResultPropagation(bool propagate) {
  const Common::ScopedLock lock(mutex_);
  propagateResult_ = propagate;
  // Waiting actions can keep the logic alive past the completion, so it has to be told as well.
  if (const std::shared_ptr<Logic> logic = weakLogic_.lock())
    logic->SetResultPropagation(propagate);
}

std::unique_ptr<Action> WaitCompletionHandler::CreateWaitAction() {
  const Common::ScopedLock lock(mutex_);
  if (const std::shared_ptr<Logic> logic = weakLogic_.lock()) {
    return MakeAction([logic](ActionHandler& handler) { return logic->Wait(handler); }, logic);
  }
  // The logic is gone only after a completion, which stored the result under this mutex first.
  return propagateResult_ ? MakeImmediateResultAction(result_) : MakeSuccessAction();
}

std::unique_ptr<Action> WaitCompletionHandler::CreateUncancellableWaitAction() {
  return DisableCancel(CreateWaitAction());
}

}  // namespace Async
