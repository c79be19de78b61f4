#pragma once

#include <condition_variable>
#include <list>
#include <thread>

#include "async/core/service.h"
#include "common/thread/lock.h"
#include "host/platform/async/wait_queue.h"

namespace Host {

// Runs works on threads of its own. A work may block until a later one has run, so the pool grows
// whenever a work is queued and no thread is free; threads that stay idle end. Thread-safe.
class WorkerPool : Common::NonCopyable {
 public:
  ~WorkerPool() { Drain(); }

  // What the work throws is its result. Throws Common::kThreadNotCreated when the pool has no
  // thread and can get none.
  std::shared_ptr<Async::Job> Execute(Async::Work& work, Async::ActionHandler& handler);

  // Returns when no work and no thread is left. False when there was no thread to wait for.
  bool Drain();

 private:
  using Threads = std::list<std::thread>;

  void EnsureFreeThread() ZQM_REQUIRES(mutex_);
  void Serve(Threads::iterator self);

  Common::PlainMutex mutex_;
  std::condition_variable workQueued_;
  std::condition_variable threadEnded_;
  WaitQueue<Async::Work*> queue_ ZQM_GUARDED_BY(mutex_){mutex_};
  Threads threads_ ZQM_GUARDED_BY(mutex_);
  // Joined by the next thread that ends, or by Drain.
  std::thread lastEnded_ ZQM_GUARDED_BY(mutex_);
  std::size_t freeThreads_ ZQM_GUARDED_BY(mutex_) = 0;
  std::size_t drainers_ ZQM_GUARDED_BY(mutex_) = 0;
};

}  // namespace Host
