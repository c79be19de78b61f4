#include "async/sequence/asynchronizer.h"

#include "async/actions/adaptors.h"
#include "async/messages.h"
#include "async/steps/job_composition.h"
#include "async/sync/gateway.h"
#include "async/sync/lazy_barrier.h"
#include "async/sync/semaphore.h"
#include "common/diagnostics/log_level.h"
#include "common/thread/lock.h"

namespace Async {
namespace {

using Common::Error;

// Runs one consumed action, and holds the gateway for as long as its Execute takes.
class ActionJob final : public JobComposition<ActionJob> {
 public:
  ActionJob(Gateway& gateway, std::shared_ptr<Action> action)
      : gateway_(gateway), action_(std::move(action)) {}

  void Start(ActionHandler& handler) {
    Initialize(handler);
    PerformStep([this](ActionHandler& h) { return gateway_.CaptureExclusive(flag_, h); },
                &ActionJob::StartAction);
  }

  WorkDescription Describe() const override { return WorkDescription(ConsumedActionJobKey); }

 private:
  void StartAction() {
    const std::unique_ptr<Gateway::Flag> flag = std::move(flag_);
    PerformStep(*action_);
  }

  Gateway& gateway_;
  const std::shared_ptr<Action> action_;
  std::unique_ptr<Gateway::Flag> flag_;
};

// Reads, then drains the barrier under which the consumed actions run: by releasing it when all
// went well, else by cancelling it.
class SequenceAsynchronizerJob final : public JobComposition<SequenceAsynchronizerJob>,
                                       private ActionConsumer {
  using This = SequenceAsynchronizerJob;

 public:
  explicit SequenceAsynchronizerJob(std::unique_ptr<ActionReader> reader)
      : reader_(std::move(reader)) {}

  void Start(ActionHandler& handler) {
    Initialize(handler, &This::OnFailure);
    PerformStep([this](ActionHandler& h) { return reader_->Read(*this, h); },
                &This::OnReadFinished);
  }

  WorkDescription Describe() const override { return WorkDescription(AsynchronizerJobKey); }

 private:
  Error Consume(std::unique_ptr<Action>& action) override {
    {
      const Common::ScopedLock lock(mutex_);
      ZQM_ASSERT_AS(failReason_.IsSuccess(),
                    "FailReason == Common::Success && \"Top-level logic broken.\"");
      if (!accepting_) {
        return Error(kActionRefused, ActionRefusedKey,
                     {{kTraceLevelField, int{Common::kLogVerbose}}});
      }
    }
    Error admission =
        Admit(MakeAction([this, shared = std::shared_ptr(std::move(action))](
                             ActionHandler& handler) { return RunAction(shared, handler); }));
    if (admission.IsFailure()) StopAccepting(admission);
    return admission;
  }

  Error Admit(std::unique_ptr<Action> action) {
    return barrier_.Wrap(*semaphore_.Bind(std::move(action)));
  }

  std::shared_ptr<Job> RunAction(const std::shared_ptr<Action>& action, ActionHandler& handler) {
    return StartJob<ActionJob>(handler, gateway_, action);
  }

  void OnReadFinished() {
    StopAccepting(Common::SuccessError);
    if (GetFailReason().IsFailure()) return PerformStep(&This::CancelActions, &This::GetFailReason);
    PerformStep(&This::ReleaseActions);
  }

  // Also reached when a pending cancel request kept the draining step from being executed. The
  // started actions then still run on the caller's objects, so that step is tried again.
  Error OnFailure(const Error& failure) {
    StopAccepting(failure);
    if (drainStarted_) return GetFailReason();
    PerformStep(&This::CancelActions, &This::GetFailReason);
    return Common::SuccessError;
  }

  std::shared_ptr<Job> ReleaseActions(ActionHandler& handler) {
    drainStarted_ = true;
    return barrier_.Release(handler);
  }

  std::shared_ptr<Job> CancelActions(ActionHandler& handler) {
    drainStarted_ = true;
    return barrier_.Cancel(handler);
  }

  // The first failure wins.
  void StopAccepting(const Error& reason) {
    const Common::ScopedLock lock(mutex_);
    accepting_ = false;
    if (failReason_.IsSuccess()) failReason_ = reason;
  }

  Error GetFailReason() {
    const Common::ScopedLock lock(mutex_);
    return failReason_;
  }

  const std::unique_ptr<ActionReader> reader_;
  Gateway gateway_;
  bool drainStarted_ = false;  // Only the steps touch it.

  Common::PlainMutex mutex_;  // Guards the next two.
  bool accepting_ ZQM_GUARDED_BY(mutex_) = true;
  Error failReason_ ZQM_GUARDED_BY(mutex_);

  LazyBarrier barrier_;
  SequentialSemaphore semaphore_;
};

}  // namespace

std::shared_ptr<Job> AsynchronizeSequentially(std::unique_ptr<ActionReader> reader,
                                              ActionHandler& handler) {
  return StartJob<SequenceAsynchronizerJob>(handler, std::move(reader));
}

}  // namespace Async
