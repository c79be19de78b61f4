/*
 * Runs a procedure on a POSIX thread and lets others wait for it, cancel it or change its
 * priority. The Thread object and the running thread share one Data, whose `finished` event is set
 * as the thread ends. Waiting goes through that event first, and only then is the handle joined
 * and zeroed under the mutex. A handle of 0 therefore implies a finished thread.
 */
#include "common/thread/thread.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <csignal>
#include <optional>

#include "common/diagnostics/assert.h"
#include "common/error/error.h"
#include "common/errors.h"
#include "common/thread/event.h"
#include "common/thread/lock.h"

namespace Common {
namespace {

struct Scheduling {
  static std::optional<Scheduling> Of(pthread_t thread) {
    Scheduling scheduling;
    if (pthread_getschedparam(thread, &scheduling.policy, &scheduling.parameters) != 0) {
      ZQM_ASSERT(false);
      return std::nullopt;
    }
    return scheduling;
  }

  int Least() const { return sched_get_priority_min(policy); }
  int Most() const { return sched_get_priority_max(policy); }
  int Middle() const { return (Least() + Most()) / 2; }

  int policy = 0;
  sched_param parameters{};
};

}  // namespace

struct Thread::Data {
  bool IsFinished() { return finished.Wait(0); }

  ThreadProcedure procedure;
  PlainMutex mutex;  // Guards the handle; never held while waiting for the thread.
  pthread_t handle ZQM_GUARDED_BY(mutex) = 0;  // 0 once joined.
  // Keeps this value when the thread ends before its procedure returns, as after Terminate.
  std::atomic<std::uint32_t> exitCode = ~0U;
  Event finished{/*manualReset=*/true, /*initiallySignalled=*/false};
};

Thread::Thread(ThreadProcedure procedure) : data_(std::make_shared<Data>()) {
  data_->procedure = std::move(procedure);
  // The new thread gets its own reference, on the heap, so Data outlives whichever side ends
  // first.
  auto* threadsReference = new std::shared_ptr<Data>(data_);

  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  // The thread may run before pthread_create has stored the handle; the lock makes readers of the
  // handle wait for it.
  const ScopedLock lock(data_->mutex);
  // A new thread inherits the signal mask, so it starts with signals blocked; the caller's own
  // mask is put back right after.
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  const int result = pthread_create(&data_->handle, nullptr, Run, threadsReference);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);

  if (result != 0) {
    ZQM_ASSERT(!"pthread_create failed");
    // Run never started, so nobody else would free the reference.
    delete threadsReference;
    throw Error(kThreadNotCreated);
  }
}

Thread::~Thread() {
  const ScopedLock lock(data_->mutex);
  if (data_->handle == 0) return;
  ZQM_ASSERT_AS(false, "!Data->Handle && \"Wait() not called for destroying thread.\"");
  pthread_detach(data_->handle);
}

void* Thread::Run(void* argument) {
  // Cancellation and pthread_exit unwind the stack, so this runs however the thread ends.
  struct Finisher {
    // The event is set before the member `data` is destroyed, so Data is still alive here.
    ~Finisher() { (*data)->finished.Set(); }
    std::unique_ptr<std::shared_ptr<Data>> data;
  } const finisher{
      std::unique_ptr<std::shared_ptr<Data>>(static_cast<std::shared_ptr<Data>*>(argument))};
  Data& data = **finisher.data;

  pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
  const std::uint32_t exitCode = data.procedure();
  // A late Terminate can no longer interrupt the thread between the procedure's return and the
  // storing of its exit code.
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
  data.exitCode = exitCode;
  return nullptr;
}

void Thread::Join() {
  if (GetId() == GetCurrentThreadId()) {
    ZQM_ASSERT_AS(false, "Data->Handle != pthread_self()");
    return;
  }
  // Waits without the mutex, so that other threads can still use the handle meanwhile.
  data_->finished.Wait();
  const ScopedLock lock(data_->mutex);
  // Of several callers only the first finds a handle to join; the others see 0.
  if (data_->handle != 0) pthread_join(std::exchange(data_->handle, 0), nullptr);
}

bool Thread::Wait(std::uint32_t milliseconds) {
  if (!data_->finished.Wait(milliseconds)) return false;
  Join();
  return true;
}

void Thread::Terminate() {
  if (GetId() == GetCurrentThreadId()) pthread_exit(nullptr);
  {
    const ScopedLock lock(data_->mutex);
    // This check also keeps a joined thread's 0 away from pthread_cancel.
    if (data_->IsFinished()) return;
    pthread_cancel(data_->handle);
  }
  Join();
}

std::uint64_t Thread::GetId() const {
  const ScopedLock lock(data_->mutex);
  return data_->handle;
}

void Thread::SetPriority(ThreadPriority priority) {
  const ScopedLock lock(data_->mutex);
  ZQM_ASSERT_AS(data_->handle != 0, "Data->Handle");
  auto scheduling = data_->IsFinished() ? std::nullopt : Scheduling::Of(data_->handle);
  if (!scheduling) return;

  // Indexed by the numeric value of `priority`. For a policy ranging from 1 to 99 the values are
  // 1, 49, 50 and 99; a priority outside the table leaves the current one.
  const int values[] = {scheduling->Least(), scheduling->Middle() - 1, scheduling->Middle(),
                        scheduling->Most()};
  if (const auto level = static_cast<std::size_t>(priority); level < std::size(values)) {
    scheduling->parameters.sched_priority = values[level];
  }
  pthread_setschedparam(data_->handle, scheduling->policy, &scheduling->parameters);
}

ThreadPriority Thread::GetPriority() const {
  const ScopedLock lock(data_->mutex);
  ZQM_ASSERT_AS(data_->handle != 0, "Data->Handle");
  const auto scheduling = data_->IsFinished() ? std::nullopt : Scheduling::Of(data_->handle);
  if (!scheduling) return ThreadPriority::Normal;

  const int value = scheduling->parameters.sched_priority;
  // With a range of 1 to 99, 1 reads as Lowest, 2 to 49 as BelowNormal, 50 to 98 as Normal and 99
  // as Highest.
  if (value <= scheduling->Least()) return ThreadPriority::Lowest;
  if (value < scheduling->Middle()) return ThreadPriority::BelowNormal;
  return value < scheduling->Most() ? ThreadPriority::Normal : ThreadPriority::Highest;
}

std::uint32_t Thread::GetExitCode() const { return data_->exitCode; }

}  // namespace Common
