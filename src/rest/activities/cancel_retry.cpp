#include "rest/activities/cancel_retry.h"

#include "common/diagnostics/log.h"
#include "common/thread/lock.h"
#include "common/thread/thread_accessor.h"

namespace ZqmRestApi {
namespace {

constexpr char kFailed[] = "Function: RetryCancelActivities, the retry has failed: ";

void LogFailure(const char* reason) { ZQM_LOG_ERROR("%s%s", kFailed, reason); }

}  // namespace

void CancelRetry::Schedule(const Runtime::ServiceHolder& services, const Common::Guid& filter) {
  std::unique_ptr<Common::Timeout> replaced;  // Outlives the lock.
  const Common::ScopedLock lock(mutex_);
  if (stopping_) return;

  replaced = std::exchange(
      timer_, std::make_unique<Common::Timeout>(
                  [this, generation = generation_ + 1] { RetryCancelActivities(generation); },
                  delay_.count(), /*ownThread=*/true));
  ++generation_;
  pending_ = Pending{services, pending_ && pending_->filter != filter ? Common::Guid() : filter};
  if (std::exchange(timerThread_, 0) == Common::GetCurrentThreadId()) replaced.swap(spent_);
}

void CancelRetry::Stop() {
  Common::UniqueLock lock(mutex_);
  stopping_ = true;
  pending_.reset();
  std::unique_ptr<Common::Timeout> timers[] = {std::move(timer_), std::move(spent_)};
  lock.unlock();
  for (auto& timer : timers) timer.reset();
  lock.lock();
  timerThread_ = 0;
  stopping_ = false;
}

void CancelRetry::RetryCancelActivities(std::uint64_t generation) try {
  Common::UniqueLock lock(mutex_);
  if (generation != generation_ || !pending_) return;  // Replaced or stopped as it fired.
  const Pending due = *std::exchange(pending_, std::nullopt);
  timerThread_ = Common::GetCurrentThreadId();
  lock.unlock();
  cancellation_(due.services, due.filter, *this);
} catch (const Common::Error& error) {
  ZQM_LOG_CHAIN(Common::kLogError, nullptr, error, "%s", kFailed);
} catch (const std::exception& error) {
  LogFailure(error.what());
} catch (...) {
  LogFailure("unknown exception");
}

}  // namespace ZqmRestApi
