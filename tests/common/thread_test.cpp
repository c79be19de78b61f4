#include "common/thread/thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/thread/event.h"
#include "common/thread/lock.h"
#include "common/thread/recursive_mutex.h"
#include "common/thread/thread_pool.h"
#include "common/thread/timeout.h"
#include "common/thread/tls.h"
#include "host/platform/thread_pool.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/wait.h"

namespace Common {
namespace {

struct Flag : Event {
  Flag() : Event(/*manualReset=*/true, /*initiallySignalled=*/false) {}
};

// How long a wait for an event of another thread may take before the test fails.
constexpr auto kEventMilliseconds = static_cast<std::uint32_t>(
    std::chrono::duration_cast<std::chrono::milliseconds>(Testing::kEventDeadline).count());

TEST(Event, AutoResetReleasesOneWaiterForEachSet) {
  Event event(/*manualReset=*/false, /*initiallySignalled=*/true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(1));

  Event released(/*manualReset=*/false, /*initiallySignalled=*/false);
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      EXPECT_TRUE(event.Wait(kEventMilliseconds));
      released.Set();
    });
  for (int i = 0; i < 3; ++i) {
    event.Set();
    ASSERT_TRUE(released.Wait(kEventMilliseconds));
    EXPECT_FALSE(released.Wait(5));
  }
  EXPECT_FALSE(event.Wait(0));
}

TEST(Thread, RunsWithSignalsBlockedAndKeepsItsExitCode) {
  Flag go;
  Thread thread([&] {
    EXPECT_TRUE(go.Wait(kEventMilliseconds));
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGINT) + 41;
  });
  EXPECT_FALSE(thread.Wait(1));
  thread.SetPriority(ThreadPriority::Highest);
  EXPECT_EQ(thread.GetPriority(), ThreadPriority::Lowest);  // The default policy has one priority.
  go.Set();
  EXPECT_TRUE(thread.Wait(kEventMilliseconds));
  EXPECT_EQ(thread.GetExitCode(), 42U);
}

TEST(Thread, TerminateEndsItFromOutsideAndFromInside) {
  std::atomic<bool> running = false;
  Thread endless([&]() -> std::uint32_t {
    // Cancellation stays pending until the loop, where no sanitizer is in the middle of a call.
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
    for (running = true;;) pthread_testcancel();
  });
  ASSERT_TRUE(Testing::WaitUntil("the thread in its loop", [&] { return running.load(); }));
  endless.Terminate();
  EXPECT_TRUE(endless.Wait(0));

  std::atomic<Thread*> self = nullptr;
  Thread quitter([&] {
    if (!Testing::WaitUntil("the thread's own object", [&] { return self != nullptr; })) return 0;
    self.load()->Terminate();
    return 0;
  });
  self = &quitter;
  EXPECT_TRUE(quitter.Wait(kEventMilliseconds));
  EXPECT_EQ(quitter.GetExitCode(), ~0U);
}

TEST(Thread, FailedStartThrows) {
  pthread_attr_t saved;
  pthread_attr_t huge;
  pthread_getattr_default_np(&saved);
  pthread_attr_init(&huge);
  pthread_attr_setstacksize(&huge, std::size_t{1} << 60);
  pthread_setattr_default_np(&huge);
  const Testing::AssertionCapture assertions;
  EXPECT_ERROR(Thread([] { return 0; }), kThreadNotCreated);
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
}

TEST(PoolThread, ErrorsOfThePoolAreThrown) {
  std::promise<ThreadAccessor*> self;
  const auto thread = CreateThread([&] {
    ThreadAccessor* accessor = self.get_future().get();
    return Testing::ThrownBy([&] { accessor->Join(); }).GetNumber("code");
  });
  self.set_value(thread.get());
  thread->Join();
  EXPECT_EQ(thread->GetExitCode(), static_cast<std::uint32_t>(EDEADLK));

  Host::SetPoolThreadLimit(0);
  EXPECT_ERROR(Timeout([] {}, 0, false), kThreadNotCreated);
  Host::SetPoolThreadLimit(Host::kNoThreadLimit);
}

TEST(Locks, AreRecursiveAndTlsIsPerThread) {
  static constinit RecursiveMutex mutex;
  const std::uint32_t key = Tls::Alloc();
  int count = 0;
  const auto work = [&] {
    EXPECT_EQ(Tls::GetValue(key), nullptr);
    Tls::SetValue(key, &count);
    for (int i = 0; i < 1000; ++i) {
      const std::lock_guard outer(mutex), inner(mutex);
      ++count;
    }
  };
  { const std::jthread a(work), b(work); }
  EXPECT_EQ(count, 2000);
  EXPECT_TRUE(Tls::Free(key));
}

// Hands the lock to the caller, as a node or a key file of the registry does.
template <typename AnyMutex>
UniqueLock<AnyMutex> Take(AnyMutex& mutex) ZQM_ACQUIRE(mutex) ZQM_NO_THREAD_SAFETY_ANALYSIS {
  return UniqueLock(mutex);
}

// Whether a thread that waits for the mutex gets it within a generous time, or fails to get it
// within a short one. Only a fault can make a slow machine fail these.
constexpr auto kSurelyDone = std::chrono::seconds(10);
constexpr auto kSurelyWaiting = std::chrono::milliseconds(50);

template <typename AnyMutex>
std::future<void> TakeElsewhere(AnyMutex& mutex) {
  return std::async(std::launch::async, [&mutex] { const ScopedLock lock(mutex); });
}

template <typename AnyMutex>
class UniqueLockTest : public testing::Test {};
using LockableMutexes = testing::Types<PlainMutex, RecursiveMutex>;
TYPED_TEST_SUITE(UniqueLockTest, LockableMutexes);

TYPED_TEST(UniqueLockTest, HandedBackItHoldsTheMutexUntilItsEndOrAnUnlock) {
  TypeParam mutex;
  std::future<void> other;
  {
    UniqueLock lock = Take(mutex);
    other = TakeElsewhere(mutex);
    EXPECT_EQ(other.wait_for(kSurelyWaiting), std::future_status::timeout);
    lock.unlock();
    ASSERT_EQ(other.wait_for(kSurelyDone), std::future_status::ready);
    lock.lock();
    other = TakeElsewhere(mutex);
    EXPECT_EQ(other.wait_for(kSurelyWaiting), std::future_status::timeout);
  }
  EXPECT_EQ(other.wait_for(kSurelyDone), std::future_status::ready);
}

TEST(UniqueLock, AConditionVariableLetsItGoWhileWaiting) {
  struct Shared {
    PlainMutex mutex;
    std::condition_variable changed;
    bool set ZQM_GUARDED_BY(mutex) = false;
  } shared;
  const std::jthread setter([&shared] {
    const ScopedLock lock(shared.mutex);
    shared.set = true;
    shared.changed.notify_one();
  });
  UniqueLock lock(shared.mutex);
  shared.changed.wait(lock.Native(), [&shared]() ZQM_REQUIRES(shared.mutex) { return shared.set; });
  EXPECT_TRUE(shared.set);
}

TEST(PlainMutex, AssertHeldReportsAThreadThatDoesNotHoldIt) {
  if (!kChecksLockOwners) GTEST_SKIP() << "only the asan and tsan builds check the owner";
  struct Shared {
    PlainMutex mutex;
    std::condition_variable changed;
    bool held ZQM_GUARDED_BY(mutex) = false;
    bool done ZQM_GUARDED_BY(mutex) = false;
  } shared;
  const Testing::AssertionCapture assertions;
  {
    UniqueLock lock(shared.mutex);
    shared.mutex.AssertHeld();
    std::jthread holder([&shared] {
      UniqueLock held(shared.mutex);
      shared.held = true;
      shared.changed.notify_one();
      shared.changed.wait(held.Native(),
                          [&shared]() ZQM_REQUIRES(shared.mutex) { return shared.done; });
    });
    shared.changed.wait(lock.Native(),
                        [&shared]() ZQM_REQUIRES(shared.mutex) { return shared.held; });
    // Held again after the wait, though another thread had it in between.
    shared.mutex.AssertHeld();
    shared.done = true;
    shared.changed.notify_one();
    lock.unlock();
  }
  {
    const ScopedLock lock(shared.mutex);
    shared.mutex.AssertHeld();
    EXPECT_TRUE(assertions.Reports().empty());
    std::jthread([&shared] { shared.mutex.AssertHeld(); }).join();
  }
  if (shared.mutex.try_lock()) {
    const ScopedLock lock(shared.mutex, std::adopt_lock);
    shared.mutex.AssertHeld();
  } else {
    ADD_FAILURE() << "try_lock did not take a mutex that nobody holds";
  }
  EXPECT_EQ(assertions.Reports().size(), 1u);
  // Called where the thread does not hold the mutex, which the compiler's analysis would refuse.
  const auto assertHeld = [&shared] { shared.mutex.AssertHeld(); };
  {
    UniqueLock lock(shared.mutex);
    lock.unlock();
    assertHeld();
    lock.lock();
    shared.mutex.AssertHeld();
  }
  EXPECT_EQ(assertions.Reports().size(), 2u);
  assertHeld();
  EXPECT_THAT(assertions.Reports(), testing::Each(testing::HasSubstr("does not hold")));
  EXPECT_EQ(assertions.Reports().size(), 3u);
}

TEST(SharedLock, ReadersShareTheMutexAndAWriterWaitsForThem) {
  SharedMutex mutex;
  std::future<void> writer;
  {
    const SharedLock reader(mutex);
    auto secondReader = std::async(std::launch::async, [&mutex] { const SharedLock lock(mutex); });
    ASSERT_EQ(secondReader.wait_for(kSurelyDone), std::future_status::ready);
    writer = TakeElsewhere(mutex);
    EXPECT_EQ(writer.wait_for(kSurelyWaiting), std::future_status::timeout);
  }
  EXPECT_EQ(writer.wait_for(kSurelyDone), std::future_status::ready);
}

class TimeoutTest : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(OwnThread, TimeoutTest, testing::Bool());

TEST_P(TimeoutTest, EarlierDeadlineFiresAndADestroyedOneNever) {
  Flag fired;
  {
    const Timeout late([] { ADD_FAILURE(); }, 3'600'000, GetParam());
    const Timeout early([&] { fired.Set(); }, 1, GetParam());
    ASSERT_TRUE(fired.Wait(kEventMilliseconds));
  }
  Host::WaitForAbandonedPoolThreads();
}

// The bounds leave a whole length for the scheduler, and still catch a deadline counted twice.
TEST_P(TimeoutTest, FiresNoSoonerThanItsLengthAndWellBeforeTwice) {
  using std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kLength(800);
  Flag fired;
  steady_clock::time_point firedAt;
  const steady_clock::time_point start = steady_clock::now();
  {
    const Timeout timeout(
        [&] {
          firedAt = steady_clock::now();
          fired.Set();
        },
        kLength.count(), GetParam());
    ASSERT_TRUE(fired.Wait(kEventMilliseconds));
  }
  EXPECT_GE(firedAt - start, kLength);
  EXPECT_LT(firedAt - start, 2 * kLength);
  Host::WaitForAbandonedPoolThreads();
}

TEST_P(TimeoutTest, CallbackMayReplaceAndDestroyItsTimeout) {
  std::mutex mutex;
  std::optional<Timeout> timeout;
  int rounds = 0;
  Flag done;
  std::function<void()> callback = [&] {
    std::unique_lock lock(mutex);
    timeout.reset();
    if (++rounds < 200) {
      timeout.emplace(callback, 0, GetParam());
    } else {
      lock.unlock();
      done.Set();
    }
  };
  {
    const std::scoped_lock lock(mutex);
    timeout.emplace(callback, 0, GetParam());
  }
  ASSERT_TRUE(done.Wait(kEventMilliseconds));
  Host::WaitForAbandonedPoolThreads();
}

TEST_P(TimeoutTest, DestructionNeverLeavesACallbackRunning) {
  const bool ownThread = GetParam();
  std::vector<std::jthread> owners;
  for (int i = 0; i < 4; ++i) {
    owners.emplace_back([ownThread] {
      for (int round = 0; round < 200; ++round) {
        int steps = 0;
        {
          const Timeout timeout(
              [&steps] {
                ++steps;
                std::this_thread::yield();
                ++steps;
              },
              0, ownThread);
          std::this_thread::sleep_for(std::chrono::microseconds(round));
        }
        EXPECT_THAT(steps, testing::AnyOf(0, 2));
      }
    });
  }
}

TEST(Timeout, RunsOnTheMonitorWhenItsOwnThreadCannotStart) {
  const Testing::LogCapture log;
  const Timeout keepsTheMonitor([] {}, 3'600'000, false);
  Host::SetPoolThreadLimit(0);
  for (int i = 0; i < 2; ++i) {
    Flag fired;
    const Timeout timeout([&] { fired.Set(); }, 0, /*ownThread=*/true);
    ASSERT_TRUE(fired.Wait(kEventMilliseconds));
  }
  Host::SetPoolThreadLimit(Host::kNoThreadLimit);
  EXPECT_THAT(log.Text(), testing::HasSubstr("Error 0x7"));
}

}  // namespace
}  // namespace Common
