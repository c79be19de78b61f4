#include "host/platform/async/worker_pool.h"

#include <chrono>
#include <system_error>

#include "async/core/operation_description.h"
#include "common/errors.h"
#include "common/thread/lock.h"

namespace Host {
namespace {

constexpr std::chrono::seconds kIdleLifetime{30};

Common::Error Run(Async::Work& work) {
  const Async::Detail::NamedOperation operation(u"Work");
  try {
    return work.Execute();
  } catch (const Common::Error& thrown) {
    return thrown;
  } catch (const std::exception& thrown) {
    return operation.Threw(thrown);
  } catch (...) {
    return operation.ThrewUnknown();
  }
}

}  // namespace

std::shared_ptr<Async::Job> WorkerPool::Execute(Async::Work& work, Async::ActionHandler& handler) {
  const Common::ScopedLock lock(mutex_);
  EnsureFreeThread();
  if (threads_.empty()) {
    throw Common::Error(Common::kThreadNotCreated, "No thread is available to run the work.");
  }
  return queue_.Push(&work, handler);
}

bool WorkerPool::Drain() {
  Common::UniqueLock lock(mutex_);
  ++drainers_;
  workQueued_.notify_all();
  threadEnded_.wait(lock.Native(), [this]() ZQM_REQUIRES(mutex_) { return threads_.empty(); });
  --drainers_;
  std::thread last = std::move(lastEnded_);
  lock.unlock();

  if (!last.joinable()) return false;
  last.join();
  return true;
}

// One free thread is enough however long the queue is, since it calls this again when it takes a
// work. A burst of short works thus does not get a thread each.
void WorkerPool::EnsureFreeThread() {
  if (freeThreads_ != 0) return workQueued_.notify_one();

  const auto slot = threads_.emplace(threads_.end());
  try {
    *slot = std::thread(&WorkerPool::Serve, this, slot);
    ++freeThreads_;
  } catch (const std::system_error&) {
    // The work waits for one of the busy threads.
    threads_.erase(slot);
  }
}

void WorkerPool::Serve(Threads::iterator self) {
  Common::UniqueLock lock(mutex_);
  for (;;) {
    workQueued_.wait_for(lock.Native(), kIdleLifetime, [this]() ZQM_REQUIRES(mutex_) {
      return !queue_.IsEmpty() || drainers_ != 0;
    });
    --freeThreads_;
    if (queue_.IsEmpty()) break;

    auto job = queue_.Pop();
    if (!queue_.IsEmpty()) EnsureFreeThread();
    lock.unlock();
    job->Complete(Run(*job->payload));
    job.reset();
    lock.lock();
    ++freeThreads_;
  }

  std::thread previous = std::exchange(lastEnded_, std::move(*self));
  threads_.erase(self);
  threadEnded_.notify_all();
  lock.unlock();
  if (previous.joinable()) previous.join();
}

}  // namespace Host
