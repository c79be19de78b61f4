// The thread pool. Each procedure gets a new thread.

#include "host/platform/thread_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "common/error/flat_form.h"
#include "common/thread/lock.h"
#include "common/thread/thread_accessor.h"
#include "platform/thread_pool.h"

namespace {

// Guards the pool and every ThreadPoolThread. Like the pool, it outlives the threads that run at
// exit.
Common::PlainMutex& PoolMutex() {
  static auto* const mutex = new Common::PlainMutex;
  return *mutex;
}

struct Pool {
  std::condition_variable threadEnded;
  std::size_t limit ZQM_GUARDED_BY(PoolMutex()) = Host::kNoThreadLimit;
  std::size_t running ZQM_GUARDED_BY(PoolMutex()) = 0;
  std::size_t abandoned ZQM_GUARDED_BY(PoolMutex()) = 0;
};

Pool& ThePool() {
  static auto* const pool = new Pool;
  return *pool;
}

}  // namespace

// Freed by whichever comes last: the close of the handle or the end of the procedure.
struct ThreadPoolThread {
  std::uint64_t id ZQM_GUARDED_BY(PoolMutex()) = 0;
  std::uint32_t exitCode ZQM_GUARDED_BY(PoolMutex()) = ~0U;
  bool ended ZQM_GUARDED_BY(PoolMutex()) = false;
  bool closed ZQM_GUARDED_BY(PoolMutex()) = false;
  // Only the thread itself can make a call fail, by waiting for its own end.
  std::vector<std::uint8_t> error ZQM_GUARDED_BY(PoolMutex());
};

namespace {

void Run(ThreadPoolThread* thread, std::uint32_t (*procedure)(void*), void* argument) {
  const std::uint32_t exitCode = procedure(argument);

  Pool& pool = ThePool();
  const Common::ScopedLock lock(PoolMutex());
  thread->exitCode = exitCode;
  thread->ended = true;
  --pool.running;
  if (thread->closed) {
    --pool.abandoned;
    delete thread;
  }
  pool.threadEnded.notify_all();
}

}  // namespace

void Host::SetPoolThreadLimit(std::size_t limit) {
  const Common::ScopedLock lock(PoolMutex());
  ThePool().limit = limit;
}

std::size_t Host::CountPoolThreads() {
  const Common::ScopedLock lock(PoolMutex());
  return ThePool().running;
}

void Host::WaitForAbandonedPoolThreads() {
  Pool& pool = ThePool();
  Common::UniqueLock lock(PoolMutex());
  pool.threadEnded.wait(lock.Native(),
                        [&pool]() ZQM_REQUIRES(PoolMutex()) { return pool.abandoned == 0; });
}

ThreadPoolThread* ThreadPoolCreateThread(std::uint32_t (*procedure)(void*), void* argument,
                                         std::uint32_t) {
  Pool& pool = ThePool();
  const Common::ScopedLock lock(PoolMutex());
  if (pool.running >= pool.limit) return nullptr;

  auto thread = std::make_unique<ThreadPoolThread>();
  try {
    std::thread worker(Run, thread.get(), procedure, argument);
    thread->id = worker.native_handle();
    worker.detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  ++pool.running;
  return thread.release();
}

void ThreadPoolCloseThread(ThreadPoolThread* thread, std::uint32_t*) {
  Pool& pool = ThePool();
  const Common::ScopedLock lock(PoolMutex());
  if (thread->ended) {
    delete thread;
  } else {
    thread->closed = true;
    ++pool.abandoned;
  }
}

void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t* errorSize) {
  Pool& pool = ThePool();
  Common::UniqueLock lock(PoolMutex());
  if (!thread->ended && thread->id == Common::GetCurrentThreadId()) {
    thread->error = Common::SerializeErrorToBytes(Common::MakePosixError(EDEADLK));
    *errorSize = thread->error.size();
    return;
  }
  pool.threadEnded.wait(lock.Native(),
                        [thread]() ZQM_REQUIRES(PoolMutex()) { return thread->ended; });
}

int ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t milliseconds,
                                std::uint32_t*) {
  Pool& pool = ThePool();
  Common::UniqueLock lock(PoolMutex());
  return pool.threadEnded.wait_for(lock.Native(), std::chrono::milliseconds(milliseconds),
                                   [thread]() ZQM_REQUIRES(PoolMutex()) { return thread->ended; });
}

std::uint64_t ThreadPoolGetThreadId(ThreadPoolThread* thread, std::uint32_t*) {
  const Common::ScopedLock lock(PoolMutex());
  return thread->id;
}

std::uint32_t ThreadPoolGetPriority(ThreadPoolThread*, std::uint32_t*) {
  return static_cast<std::uint32_t>(Common::ThreadPriority::Normal);
}

std::uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, std::uint32_t*) {
  const Common::ScopedLock lock(PoolMutex());
  return thread->exitCode;
}

int ThreadPoolReadError(ThreadPoolThread* thread, std::uint8_t* buffer, std::uint32_t size) {
  const Common::ScopedLock lock(PoolMutex());
  if (thread->error.empty() || size < thread->error.size()) return 0;
  std::ranges::copy(thread->error, buffer);
  return 1;
}
