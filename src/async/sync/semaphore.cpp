#include "async/sync/semaphore.h"

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "async/actions/adaptors.h"
#include "async/control/job_control.h"
#include "async/core/environment.h"
#include "async/core/operation_description.h"
#include "async/errors.h"
#include "async/messages.h"
#include "common/diagnostics/assert.h"
#include "common/thread/lock.h"

namespace Async {

class Detail::SemaphoreLogic final : public std::enable_shared_from_this<SemaphoreLogic> {
 public:
  explicit SemaphoreLogic(std::uint32_t limit) : limit_(limit) {}

  ~SemaphoreLogic() {
    ZQM_ASSERT_AS(runningCount_ == 0,
                  "!RunningCount && \"Don't destroy semaphore until all jobs has finished.\"");
  }

  std::shared_ptr<Job> Submit(std::unique_ptr<Action> action, ActionHandler& handler) {
    const auto job = std::make_shared<SemaphoreJob>(shared_from_this(), std::move(action), handler);
    if (Admit(job)) {
      ZQM_ASSERT_AS(job->StopWaiting(), "prepareResult && \"State logic broken.\"");
      job->StartAtOnce();
      RunWaiting();
    }
    return job;
  }

 private:
  class SemaphoreJob final : public BaseJob, private ActionHandler {
   public:
    SemaphoreJob(std::shared_ptr<SemaphoreLogic> logic, std::unique_ptr<Action> action,
                 ActionHandler& handler)
        : logic_(std::move(logic)), action_(std::move(action)), handler_(handler) {}

    WorkDescription Describe() const override { return WorkDescription(SemaphoreJobKey); }

    void Cancel() override {
      if (!StopWaiting()) return control_.Cancel();
      action_.reset();
      handler_.Completed(MakeCancelledError());
    }

    // True for whichever of the admission and the cancellation comes first.
    bool StopWaiting() { return waiting_.exchange(false); }

    // A foreign exception from the action goes to the caller, but the slot must be given back.
    void StartAtOnce() {
      Start([this](ActionHandler&) -> std::shared_ptr<Job> {
        logic_->Finished(false);
        throw;
      });
    }

    // The bound action's Execute has long returned, so a foreign exception can only be the result.
    void StartFromQueue() {
      const ThreadEnvironmentScope scope = environment_.Enter();
      Start([](ActionHandler& handler) {
        return CompleteImmediately(NamedOperation(u"Action").ThrewUnknown(), handler);
      });
    }

   private:
    // The caller keeps the job alive. `onForeignException` runs inside the catch handler.
    void Start(const std::function<std::shared_ptr<Job>(ActionHandler&)>& onForeignException) {
      const std::unique_ptr<Action> action = std::move(action_);
      const auto execute = [&](ActionHandler& handler) {
        try {
          return ExecuteRequired(action.get(), handler);
        } catch (const Common::Error&) {
          throw;
        } catch (...) {
          return onForeignException(handler);
        }
      };
      startingThread_ = std::this_thread::get_id();
      control_.Perform(execute, *this, this);
      startingThread_ = std::thread::id();
    }

    // The job still counts while its handler runs.
    void Completed(const Common::Error& result) override {
      const std::shared_ptr<SemaphoreLogic> logic = logic_;
      const bool insideStart = startingThread_ == std::this_thread::get_id();
      try {
        handler_.Completed(result);
      } catch (...) {
        logic->Finished(insideStart);
        throw;
      }
      logic->Finished(insideStart);
    }

    const std::shared_ptr<SemaphoreLogic> logic_;
    std::unique_ptr<Action> action_;
    const CapturedEnvironment environment_;
    ActionHandler& handler_;
    std::atomic<bool> waiting_ = true;
    JobControl control_;
    std::atomic<std::thread::id> startingThread_;
  };

  // Room with a queue that is not empty means that a RunWaiting is about to serve the queue.
  bool Admit(const std::shared_ptr<SemaphoreJob>& job) {
    const Common::ScopedLock lock(mutex_);
    if (!HasRoom() || !queue_.empty()) {
      queue_.push_back(job);
      return false;
    }
    ++runningCount_;
    return true;
  }

  std::shared_ptr<SemaphoreJob> TakeNext() {
    const Common::ScopedLock lock(mutex_);
    while (HasRoom() && !queue_.empty()) {
      std::shared_ptr<SemaphoreJob> job = std::move(queue_.front());
      queue_.pop_front();
      if (job->StopWaiting()) {
        ++runningCount_;
        return job;
      }
    }
    return nullptr;
  }

  void RunWaiting() {
    while (const std::shared_ptr<SemaphoreJob> job = TakeNext()) job->StartFromQueue();
  }

  // After a completion inside Start, its caller serves the queue, so that starts never nest.
  void Finished(bool insideStart) {
    {
      const Common::ScopedLock lock(mutex_);
      --runningCount_;
    }
    if (!insideStart) RunWaiting();
  }

  bool HasRoom() const ZQM_REQUIRES(mutex_) { return limit_ == 0 || runningCount_ < limit_; }

  const std::uint32_t limit_;
  Common::PlainMutex mutex_;
  std::uint32_t runningCount_ ZQM_GUARDED_BY(mutex_) = 0;
  // Cancelled jobs stay until their turn.
  std::deque<std::shared_ptr<SemaphoreJob>> queue_ ZQM_GUARDED_BY(mutex_);
};

Semaphore::Semaphore(std::uint32_t limit)
    : logic_(std::make_shared<Detail::SemaphoreLogic>(limit)) {}

std::unique_ptr<Action> Semaphore::Bind(std::unique_ptr<Action> action) {
  return MakeAction([logic = logic_, action = std::move(action)](ActionHandler& handler) mutable {
    return logic->Submit(std::move(action), handler);
  });
}

}  // namespace Async
