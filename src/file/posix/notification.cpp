// Change notification: one thread looks at the armed watches in turn.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <system_error>
#include <thread>

#include "common/diagnostics/assert.h"
#include "common/thread/lock.h"
#include "file/errors.h"
#include "file/messages.h"
#include "file/posix/posix_dir.h"

namespace File {

// The watch of one directory, shared by its owner and by the object that a callback receives.
//
// The poller's mutex guards the fields. Neither a watch nor a callback may be released under it:
// the watch's destructor takes it, and a callback may own a watched directory.
class notification : public std::enable_shared_from_this<notification>, Common::NonCopyable {
 public:
  using Stamp = std::pair<std::int64_t, std::int64_t>;  // Seconds and nanoseconds.

  explicit notification(std::string dirPath) : path(std::move(dirPath)) {}
  ~notification();

  const std::string path;
  std::shared_ptr<notification_callback> callback;
  std::optional<Stamp> stamp;                               // Empty before the first look.
  std::optional<std::list<notification*>::iterator> place;  // In the ring, while armed.
};

namespace {

notification::Stamp ReadStamp(const std::string& path) {
  constexpr notification::Stamp kUnreachable{0, -2};
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return kUnreachable;
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

class Poller {
 public:
  // Stopped at exit or unload but never destroyed: static directory objects may outlive it.
  static Poller& Instance() {
    static union Holder {
      Holder() : poller() {}
      ~Holder() { poller.StopNotificationThread(); }
      Poller poller;
    } holder;
    return holder.poller;
  }

  // False when the thread cannot be started.
  bool Start() try {
    const Common::ScopedLock lock(mutex_);
    if (!thread_.joinable() && !stopped_) thread_ = std::thread([this] { NotificationThread(); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }

  // Returns the callback that a given one replaces.
  std::shared_ptr<notification_callback> Arm(notification& watch,
                                             std::shared_ptr<notification_callback> callback) {
    const Common::ScopedLock lock(mutex_);
    if (callback) callback.swap(watch.callback);
    if (!watch.place) {
      if (ring_.empty()) wake_.notify_one();
      watch.place = ring_.insert(ring_.end(), &watch);
    }
    return callback;
  }

  void Forget(notification& watch) {
    const Common::ScopedLock lock(mutex_);
    Disarm(watch);
  }

 private:
  void Disarm(notification& watch) ZQM_REQUIRES(mutex_) {
    if (watch.place) ring_.erase(*std::exchange(watch.place, std::nullopt));
  }

  void NotificationThread() {
    using std::chrono::milliseconds;
    constexpr milliseconds kPassTime(1000);
    constexpr milliseconds kShortestPause(100);
    Common::UniqueLock lock(mutex_);
    while (true) {
      wake_.wait(lock.Native(),
                 [this]() ZQM_REQUIRES(mutex_) { return stopped_ || !ring_.empty(); });
      if (stopped_) return;
      LookAtNext(lock);
      if (stopped_ || ring_.empty()) continue;
      wake_.wait_for(lock.Native(), std::max(kShortestPause, kPassTime / std::ssize(ring_)));
    }
  }

  // The check cannot follow the lock handed in, which is let go around the callback.
  void LookAtNext(Common::UniqueLock<Common::PlainMutex>& lock)
      ZQM_REQUIRES(mutex_) ZQM_NO_THREAD_SAFETY_ANALYSIS {
    notification& watch = *ring_.front();
    ring_.splice(ring_.end(), ring_, ring_.begin());
    const auto previous = std::exchange(watch.stamp, ReadStamp(watch.path));
    if (!previous || previous == watch.stamp) return;

    Disarm(watch);
    auto shared = watch.weak_from_this().lock();
    if (!shared) return;  // Its destructor is waiting for the mutex.
    {
      const auto callback = watch.callback;
      lock.unlock();
      posix_dir dir(watch.path, std::move(shared));
      callback->OnChange(dir);
    }
    lock.lock();
  }

  void StopNotificationThread() {
    Common::UniqueLock lock(mutex_);
    if (!thread_.joinable()) return;
    ZQM_ASSERT_AS(ring_.empty(), "CurrentNotification == 0");
    ZQM_ASSERT_AS(ring_.empty(), "NotificationCount == 0");
    stopped_ = true;
    std::thread thread = std::move(thread_);
    wake_.notify_one();
    lock.unlock();
    try {
      thread.join();
    } catch (const std::system_error&) {  // A callback is ending the process.
      ZQM_ASSERT_AS(false, "!res");
      thread.detach();
    }
  }

  Common::PlainMutex mutex_;
  std::condition_variable wake_;
  // The armed watches, the next to be looked at first.
  std::list<notification*> ring_ ZQM_GUARDED_BY(mutex_);
  std::thread thread_ ZQM_GUARDED_BY(mutex_);
  bool stopped_ ZQM_GUARDED_BY(mutex_) = false;
};

// Made at load, so that it stops only after the objects made later have ended their watches.
[[maybe_unused]] const Poller& kPoller = Poller::Instance();

}  // namespace

notification::~notification() { Poller::Instance().Forget(*this); }

void posix_dir::EnableNotification(std::shared_ptr<notification_callback> callback) {
  SetError({});
  if (!callback) return watch_.reset();
  if (!Poller::Instance().Start()) return SetError({kOpenFailed, WatchNotStartedKey});
  if (!watch_) watch_ = std::make_shared<notification>(path_);
  Poller::Instance().Arm(*watch_, std::move(callback));
}

void posix_dir::ResumeNotification() {
  if (watch_) Poller::Instance().Arm(*watch_, nullptr);
}

}  // namespace File
