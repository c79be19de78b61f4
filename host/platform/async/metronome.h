#pragma once

#include <chrono>
#include <condition_variable>
#include <thread>

#include "async/core/service.h"
#include "common/thread/lock.h"
#include "host/platform/async/wait_queue.h"

namespace Host {

// Ticks for each wait one period after it began, on a thread of its own. Thread-safe.
//
// Every step that completes in place starts a wait and cancels it a moment later. Such a wait
// never meets a tick, and it wakes the thread only after a whole period without any wait.
class Metronome final : public Async::Metronome {
 public:
  explicit Metronome(std::chrono::milliseconds period) : period_(period) {}
  ~Metronome() override { Stop(); }

  // Throws Common::kThreadNotCreated.
  std::shared_ptr<Async::Job> Wait(Async::ActionHandler& handler) override;

  // Ends the pending waits with Async::kCancelled and joins the thread; the next wait starts
  // another. False when there was none. Calls must not overlap.
  bool Stop();

 private:
  using Clock = std::chrono::steady_clock;

  void Serve();

  const std::chrono::milliseconds period_;
  Common::PlainMutex mutex_;
  std::condition_variable wake_;
  WaitQueue<Clock::time_point> waits_ ZQM_GUARDED_BY(mutex_){mutex_};
  std::thread thread_ ZQM_GUARDED_BY(mutex_);
  bool serving_ ZQM_GUARDED_BY(mutex_) = false;  // The thread will look at the waits again.
  bool used_ ZQM_GUARDED_BY(mutex_) = false;     // A wait has begun since it last did.
  bool dormant_ ZQM_GUARDED_BY(mutex_) = false;  // It sleeps without a time limit.
  bool stopping_ ZQM_GUARDED_BY(mutex_) = false;
};

}  // namespace Host
