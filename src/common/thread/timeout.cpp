#include "common/thread/timeout.h"

#include <chrono>
#include <condition_variable>
#include <map>

#include "common/diagnostics/trace.h"
#include "common/thread/event.h"
#include "common/thread/lock.h"
#include "common/thread/thread_pool.h"

namespace Common {

class TimeoutMonitor;

namespace {

using Clock = std::chrono::steady_clock;

// Not function-local: these must outlive the function-local statics that own timeouts, whose
// callbacks may still start new ones while the module is being unloaded.
constinit PlainMutex currentMonitorMutex;
constinit std::weak_ptr<TimeoutMonitor> currentMonitor ZQM_GUARDED_BY(currentMonitorMutex);

}  // namespace

// Fires the registered timeouts from one pool thread. It lives as long as some timeout holds it.
class TimeoutMonitor : NonCopyable {
 public:
  using Key = std::pair<Clock::time_point, std::uintptr_t>;  // The deadline and the address.

  static std::shared_ptr<TimeoutMonitor> Instance();

  TimeoutMonitor();
  ~TimeoutMonitor();

  void Add(Key key, std::shared_ptr<TimeoutImpl> timeout);
  void Remove(Key key);

 private:
  // Shared with the loop, because the monitor may be destroyed on the loop's thread.
  struct Data {
    // Waits for the next timeout that is due; null once the monitor is gone.
    std::shared_ptr<TimeoutImpl> TakeDue();

    PlainMutex mutex;
    std::condition_variable wake;
    std::map<Key, std::shared_ptr<TimeoutImpl>> timeouts ZQM_GUARDED_BY(mutex);
    bool stopping ZQM_GUARDED_BY(mutex) = false;
  };

  static std::uint32_t Run(Data& data);

  const std::shared_ptr<Data> data_ = std::make_shared<Data>();
  std::unique_ptr<ThreadAccessor> loop_;
};

// Lock order: a timeout's mutex, then the monitor's. Neither is held while the callback runs.
class TimeoutImpl : public std::enable_shared_from_this<TimeoutImpl> {
 public:
  TimeoutImpl(std::function<void()> callback, bool ownThread)
      : callback_(std::move(callback)), ownThread_(ownThread) {}

  void Start(std::uint32_t milliseconds) {
    const ScopedLock lock(mutex_);
    started_ = true;
    key_ = {Clock::now() + std::chrono::milliseconds(milliseconds),
            reinterpret_cast<std::uintptr_t>(this)};
    monitor_->Add(key_, shared_from_this());
  }

  // Too late once the callback has begun.
  void Stop() {
    const ScopedLock lock(mutex_);
    if (!std::exchange(started_, false)) return;
    monitor_->Remove(key_);
    done_.Set();
  }

  void Fire(bool onOwnThread) {
    UniqueLock lock(mutex_);
    if (!started_ || (ownThread_ && !onOwnThread && StartOwnThread())) return;
    started_ = false;
    runningThread_ = GetCurrentThreadId();
    lock.unlock();
    callback_();
    lock.lock();
    runningThread_ = 0;
    done_.Set();
  }

  void WaitUntilDone() {
    UniqueLock lock(mutex_);
    if (runningThread_ == GetCurrentThreadId()) return;
    lock.unlock();
    done_.Wait();
    lock.lock();
    ThreadAccessor* const thread = thread_.get();
    lock.unlock();
    JoinUnlessCurrent(thread);
  }

 private:
  bool StartOwnThread() ZQM_REQUIRES(mutex_) {
    try {
      thread_ = CreateThread([self = shared_from_this()] {
        self->Fire(/*onOwnThread=*/true);
        return 0;
      });
      return true;
    } catch (const Error& error) {
      Trace(kLogError, error);
      return false;
    }
  }

  const std::shared_ptr<TimeoutMonitor> monitor_ = TimeoutMonitor::Instance();
  const std::function<void()> callback_;
  const bool ownThread_;
  Event done_{/*manualReset=*/true, /*initiallySignalled=*/false};

  PlainMutex mutex_;
  TimeoutMonitor::Key key_ ZQM_GUARDED_BY(mutex_);
  bool started_ ZQM_GUARDED_BY(mutex_) = false;  // Neither stopped nor running yet.
  std::uint64_t runningThread_ ZQM_GUARDED_BY(mutex_) = 0;
  std::unique_ptr<ThreadAccessor> thread_ ZQM_GUARDED_BY(mutex_);
};

std::shared_ptr<TimeoutMonitor> TimeoutMonitor::Instance() {
  const ScopedLock lock(currentMonitorMutex);
  auto monitor = currentMonitor.lock();
  if (!monitor) currentMonitor = monitor = std::make_shared<TimeoutMonitor>();
  return monitor;
}

TimeoutMonitor::TimeoutMonitor() : loop_(CreateThread([data = data_] { return Run(*data); })) {}

TimeoutMonitor::~TimeoutMonitor() {
  {
    const ScopedLock lock(data_->mutex);
    data_->stopping = true;
  }
  data_->wake.notify_one();
  JoinUnlessCurrent(loop_.get());
}

void TimeoutMonitor::Add(Key key, std::shared_ptr<TimeoutImpl> timeout) {
  const ScopedLock lock(data_->mutex);
  const auto place = data_->timeouts.emplace(key, std::move(timeout)).first;
  if (place == data_->timeouts.begin()) data_->wake.notify_one();
}

void TimeoutMonitor::Remove(Key key) {
  const ScopedLock lock(data_->mutex);
  data_->timeouts.erase(key);
}

std::shared_ptr<TimeoutImpl> TimeoutMonitor::Data::TakeDue() {
  UniqueLock lock(mutex);
  while (!stopping) {
    if (timeouts.empty()) {
      wake.wait(lock.Native());
    } else if (const auto deadline = timeouts.begin()->first.first; deadline > Clock::now()) {
      wake.wait_until(lock.Native(), deadline);
    } else {
      return std::move(timeouts.extract(timeouts.begin()).mapped());
    }
  }
  return nullptr;
}

std::uint32_t TimeoutMonitor::Run(Data& data) {
  while (const auto timeout = data.TakeDue()) timeout->Fire(/*onOwnThread=*/false);
  return 0;
}

Timeout::Timeout(std::function<void()> callback, std::uint32_t milliseconds, bool ownThread)
    : impl_(std::make_shared<TimeoutImpl>(std::move(callback), ownThread)) {
  impl_->Start(milliseconds);
}

Timeout::~Timeout() {
  impl_->Stop();
  impl_->WaitUntilDone();
}

}  // namespace Common
