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

struct Pool {
  Common::PlainMutex mutex;  // Also guards every ThreadPoolThread.
  std::condition_variable threadEnded;
  std::size_t limit ZQM_GUARDED_BY(mutex) = Host::kNoThreadLimit;
  std::size_t running ZQM_GUARDED_BY(mutex) = 0;
  std::size_t abandoned ZQM_GUARDED_BY(mutex) = 0;
};

Pool& ThePool() {
  static auto* const pool = new Pool;
  return *pool;
}

}  // namespace

// Freed by whichever comes last: the close of the handle or the end of the procedure.
struct ThreadPoolThread {
  std::uint64_t id = 0;
  std::uint32_t exitCode = ~0U;
  bool ended = false;
  bool closed = false;
  // Only the thread itself can make a call fail, by waiting for its own end.
  std::vector<std::uint8_t> error;
};

namespace {

void Run(ThreadPoolThread* thread, std::uint32_t (*procedure)(void*), void* argument) {
  const std::uint32_t exitCode = procedure(argument);

  Pool& pool = ThePool();
  const Common::ScopedLock lock(pool.mutex);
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
  const Common::ScopedLock lock(ThePool().mutex);
  ThePool().limit = limit;
}

std::size_t Host::CountPoolThreads() {
  const Common::ScopedLock lock(ThePool().mutex);
  return ThePool().running;
}

void Host::WaitForAbandonedPoolThreads() {
  Pool& pool = ThePool();
  Common::UniqueLock lock(pool.mutex);
  pool.threadEnded.wait(lock.Native(),
                        [&pool]() ZQM_REQUIRES(pool.mutex) { return pool.abandoned == 0; });
}

ThreadPoolThread* ThreadPoolCreateThread(std::uint32_t (*procedure)(void*), void* argument,
                                         std::uint32_t) {
  Pool& pool = ThePool();
  const Common::ScopedLock lock(pool.mutex);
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
  const Common::ScopedLock lock(pool.mutex);
  if (thread->ended) {
    delete thread;
  } else {
    thread->closed = true;
    ++pool.abandoned;
  }
}

void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t* errorSize) {
  Pool& pool = ThePool();
  Common::UniqueLock lock(pool.mutex);
  if (!thread->ended && thread->id == Common::GetCurrentThreadId()) {
    thread->error = Common::SerializeErrorToBytes(Common::MakePosixError(EDEADLK));
    *errorSize = thread->error.size();
    return;
  }
  pool.threadEnded.wait(lock.Native(), [thread] { return thread->ended; });
}

int ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t milliseconds,
                                std::uint32_t*) {
  Pool& pool = ThePool();
  Common::UniqueLock lock(pool.mutex);
  return pool.threadEnded.wait_for(lock.Native(), std::chrono::milliseconds(milliseconds),
                                   [thread] { return thread->ended; });
}

std::uint64_t ThreadPoolGetThreadId(ThreadPoolThread* thread, std::uint32_t*) { return thread->id; }

std::uint32_t ThreadPoolGetPriority(ThreadPoolThread*, std::uint32_t*) {
  return static_cast<std::uint32_t>(Common::ThreadPriority::Normal);
}

std::uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, std::uint32_t*) {
  const Common::ScopedLock lock(ThePool().mutex);
  return thread->exitCode;
}

int ThreadPoolReadError(ThreadPoolThread* thread, std::uint8_t* buffer, std::uint32_t size) {
  const Common::ScopedLock lock(ThePool().mutex);
  if (thread->error.empty() || size < thread->error.size()) return 0;
  std::ranges::copy(thread->error, buffer);
  return 1;
}
