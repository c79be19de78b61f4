#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/guid.h"
#include "common/thread/lock.h"
#include "common/thread/timeout.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// The one pending repetition of a cancellation. Thread-safe.
class CancelRetry : Common::NonCopyable {
 public:
  // Runs on a thread of its own and may call Schedule. What it throws is logged.
  using Cancellation = void(const Runtime::ServiceHolder& services, const Common::Guid& filter,
                            CancelRetry& retry);

  CancelRetry(std::function<Cancellation> cancellation, std::chrono::milliseconds delay)
      : cancellation_(std::move(cancellation)), delay_(delay) {}
  ~CancelRetry() { Stop(); }

  // Starts the delay anew. The null filter takes in every command; a pending repetition is widened
  // to it when the filters differ, and never narrowed. May wait for one that is running.
  void Schedule(const Runtime::ServiceHolder& services, const Common::Guid& filter);

  // Drops the pending repetition and waits for a running one, which then schedules no other. For
  // one thread at a time, and not for the repetition's own.
  void Stop();

 private:
  struct Pending {
    Runtime::ServiceHolder services;
    Common::Guid filter;
  };

  void RetryCancelActivities(std::uint64_t generation);

  const std::function<Cancellation> cancellation_;
  const std::chrono::milliseconds delay_;

  // Destroying a timer waits for its callback, so none is destroyed under the lock.
  Common::PlainMutex mutex_;
  std::optional<Pending> pending_ ZQM_GUARDED_BY(mutex_);
  std::unique_ptr<Common::Timeout> timer_ ZQM_GUARDED_BY(mutex_);
  std::uint64_t generation_ ZQM_GUARDED_BY(mutex_) = 0;   // Of that timer.
  std::uint64_t timerThread_ ZQM_GUARDED_BY(mutex_) = 0;  // Once it has fired.
  // A timer that its own callback has replaced. It is kept so that Stop can wait for the callback.
  std::unique_ptr<Common::Timeout> spent_ ZQM_GUARDED_BY(mutex_);
  bool stopping_ ZQM_GUARDED_BY(mutex_) = false;
};

}  // namespace ZqmRestApi
