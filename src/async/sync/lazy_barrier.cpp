/*
 * Collects actions into a group that shares one result. Wrap creates the group on demand and
 * performs an action in it; Release and Cancel take the group out of the barrier and attach the
 * handler that hears of its end. Each completion counts its action out, the first failure cancels
 * the rest, and the last completion calls the attached handler. Actions and handlers are called
 * without the mutex, since they may complete in place and come back here.
 */
#include "async/sync/lazy_barrier.h"

#include <exception>
#include <list>

#include "async/control/job_control.h"
#include "async/control/waiting.h"
#include "async/core/operation_description.h"
#include "async/errors.h"
#include "async/messages.h"
#include "common/thread/lock.h"

namespace Async {

using Common::Error;

class LazyBarrier::BarrierJob final : public BaseJob,
                                      public std::enable_shared_from_this<BarrierJob> {
 public:
  // What the handler gets when it has to wait.
  enum class LateAnswer { Result, Success };

  WorkDescription Describe() const override { return WorkDescription(BarrierJobKey); }

  void Cancel() override {
    const std::shared_ptr<BarrierJob> self = shared_from_this();
    {
      const Common::ScopedLock lock(mutex_);
      // With nothing running the result stays as it is, so cancelling an idle group does not turn
      // success into a failure.
      if (running_.empty()) return;
      // The entries move to a list that no completion erases from, so they stay valid during the
      // loop below. Swapping lists keeps their iterators valid too.
      cancelled_.swap(running_);
      // An earlier failure is kept. Either way the result is now a failure, so Perform adds
      // nothing to the emptied list.
      if (result_.IsSuccess()) result_ = MakeCancelledError();
    }
    for (OneActionHandler& entry : cancelled_) entry.control.Cancel();
  }

  Error Perform(Action& action) {
    Common::UniqueLock lock(mutex_);
    if (result_.IsFailure()) return running_.empty() ? result_ : Common::SuccessError;
    // Listed and counted before the lock is dropped: the completion may come at once, and a Cancel
    // from another thread must find the entry.
    OneActionHandler& entry = running_.emplace_back(*this);
    entry.position = std::prev(running_.end());
    ++pendingCount_;
    lock.unlock();

    // A foreign exception goes to the caller, but the action must be counted out first: the
    // barrier's destructor would wait for it for ever.
    std::exception_ptr foreign;
    const auto execute = [&](ActionHandler& handler) {
      try {
        return action.Execute(handler);
      } catch (const Error&) {
        throw;
      } catch (...) {
        foreign = std::current_exception();
        // Completing the handler here lowers the pending count and makes this the group's failure
        // if it is the first. Perform rethrows the original afterwards.
        return CompleteImmediately(Detail::NamedOperation(u"Action").ThrewUnknown(), handler);
      }
    };
    // The entry may be erased by the time this returns, so it is not used below.
    entry.control.Perform(execute, entry, this);
    if (foreign) std::rethrow_exception(foreign);

    lock.lock();
    return result_;
  }

  void CompleteWhenDrained(ActionHandler& handler, LateAnswer lateAnswer) {
    Common::UniqueLock lock(mutex_);
    if (pendingCount_ != 0) {
      drainHandler_ = &handler;
      lateAnswer_ = lateAnswer;
      return;
    }
    // Everything has completed already, so the handler gets the result itself, whatever the late
    // answer is.
    const Error result = result_;
    lock.unlock();
    handler.Completed(result);
  }

 private:
  struct OneActionHandler final : ActionHandler {
    explicit OneActionHandler(BarrierJob& owner) : job(owner) {}
    // The position goes by value, as the call may destroy this entry.
    void Completed(const Error& result) override { job.OnActionCompleted(position, result); }

    BarrierJob& job;
    JobControl control;
    std::list<OneActionHandler>::iterator position;
  };

  void OnActionCompleted(std::list<OneActionHandler>::iterator entry, const Error& result) {
    const std::shared_ptr<BarrierJob> self = shared_from_this();
    Common::UniqueLock lock(mutex_);
    // An empty list means that Cancel has moved the entries away; erasing would then pull them
    // from under its loop.
    if (!running_.empty()) running_.erase(entry);
    const bool firstFailure = result.IsFailure() && result_.IsSuccess();
    if (firstFailure) result_ = result;
    // Moved entries still count. If one of three actions fails, the count drops to 2, Cancel moves
    // the other two, and the second of their completions reaches 0 and calls the handler.
    const bool drained = --pendingCount_ == 0;
    ActionHandler* const handler = drained ? drainHandler_ : nullptr;
    const Error answer = lateAnswer_ == LateAnswer::Result ? result_ : Common::SuccessError;
    lock.unlock();

    if (handler != nullptr) handler->Completed(answer);
    if (firstFailure && !drained) Cancel();
  }

  Common::PlainMutex mutex_;
  std::uint32_t pendingCount_ ZQM_GUARDED_BY(mutex_) = 0;
  std::list<OneActionHandler> running_ ZQM_GUARDED_BY(mutex_);
  // Filled once, as a failed group starts nothing more, and then left alone: Cancel walks it
  // without the lock.
  std::list<OneActionHandler> cancelled_;
  Error result_ ZQM_GUARDED_BY(mutex_);
  ActionHandler* drainHandler_ ZQM_GUARDED_BY(mutex_) = nullptr;
  LateAnswer lateAnswer_ ZQM_GUARDED_BY(mutex_) = LateAnswer::Result;
};

LazyBarrier::~LazyBarrier() {
  if (!job_) return;
  static_cast<void>(PerformAndWait([this](ActionHandler& handler) { return Cancel(handler); }));
}

Error LazyBarrier::Wrap(Action& action) { return GetOrCreateJob()->Perform(action); }

std::shared_ptr<Job> LazyBarrier::Release(ActionHandler& handler) {
  const std::shared_ptr<BarrierJob> job = TakeJob();
  if (!job) return CompleteWithSuccess(handler);
  job->CompleteWhenDrained(handler, BarrierJob::LateAnswer::Result);
  return job;
}

std::shared_ptr<Job> LazyBarrier::Cancel(ActionHandler& handler) {
  const std::shared_ptr<BarrierJob> job = TakeJob();
  if (!job) return CompleteWithSuccess(handler);
  // Cancelled before the handler is attached: if all actions complete inside this call, the count
  // is 0 below and the handler gets the result rather than the late success.
  job->Cancel();
  job->CompleteWhenDrained(handler, BarrierJob::LateAnswer::Success);
  return job;
}

std::shared_ptr<LazyBarrier::BarrierJob> LazyBarrier::GetOrCreateJob() {
  // Locked so that concurrent first calls of Wrap join the same group.
  const Common::ScopedLock lock(mutex_);
  if (!job_) job_ = std::make_shared<BarrierJob>();
  return job_;
}

std::shared_ptr<LazyBarrier::BarrierJob> LazyBarrier::TakeJob() {
  const Common::ScopedLock lock(mutex_);
  return std::move(job_);
}

}  // namespace Async
