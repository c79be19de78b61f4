#include "host/platform/async/metronome.h"

#include <system_error>

#include "common/errors.h"
#include "common/thread/lock.h"

namespace Host {

std::shared_ptr<Async::Job> Metronome::Wait(Async::ActionHandler& handler) {
  const Common::ScopedLock lock(mutex_);
  if (!serving_) {
    try {
      thread_ = std::thread(&Metronome::Serve, this);
    } catch (const std::system_error&) {
      throw Common::Error(Common::kThreadNotCreated, "No thread is available for the metronome.");
    }
    serving_ = true;
  }
  used_ = true;
  if (std::exchange(dormant_, false)) wake_.notify_one();
  return waits_.Push(Clock::now() + period_, handler);
}

bool Metronome::Stop() {
  Common::UniqueLock lock(mutex_);
  std::thread thread = std::move(thread_);
  if (!thread.joinable()) return false;
  stopping_ = true;
  wake_.notify_one();
  lock.unlock();
  thread.join();
  return true;
}

void Metronome::Serve() {
  Common::UniqueLock lock(mutex_);
  while (!stopping_ || !waits_.IsEmpty()) {
    if (waits_.IsEmpty()) {
      dormant_ = !std::exchange(used_, false);
      if (dormant_) {
        wake_.wait(lock.Native());
      } else {
        wake_.wait_for(lock.Native(), period_);
      }
    } else if (const Clock::time_point due = waits_.Front(); !stopping_ && Clock::now() < due) {
      wake_.wait_until(lock.Native(), due);
    } else {
      const Common::Error result = stopping_ ? Async::MakeCancelledError() : Common::SuccessError;
      const auto wait = waits_.Pop();
      lock.unlock();
      wait->Complete(result);
      lock.lock();
    }
  }
  serving_ = stopping_ = false;
}

}  // namespace Host
