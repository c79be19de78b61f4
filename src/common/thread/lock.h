// The mutexes for fields that one lock guards, and the guards that hold them. Unlike the standard
// types they tell clang what they lock, so that it can check every use of a field declared
// ZQM_GUARDED_BY. Any thread may use them; a guard belongs to the thread that made it.
#pragma once

#include <unistd.h>

#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

#include "common/diagnostics/assert.h"
#include "common/thread/thread_annotations.h"

namespace Common {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kChecksLockOwners = true;
#elif defined(__has_feature)
inline constexpr bool kChecksLockOwners =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool kChecksLockOwners = false;
#endif

// A std::mutex.
class ZQM_CAPABILITY("mutex") PlainMutex {
 public:
  void lock() ZQM_ACQUIRE() { mutex_.lock(); }
  void unlock() ZQM_RELEASE() { mutex_.unlock(); }
  // True when it took the mutex; hand it to a guard with std::adopt_lock.
  bool try_lock() ZQM_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

  // Tells the check that the calling thread holds the mutex, where it cannot follow the lock: in a
  // callback that a function holding it runs at once. The asan and tsan builds also report a
  // thread that does not hold it (kChecksLockOwners); the others check nothing at run time.
  void AssertHeld() const ZQM_ASSERT_CAPABILITY(this) {
    if constexpr (kChecksLockOwners) {
      // The C library keeps the owner in the mutex, also across a condition variable's wait.
      ZQM_ASSERT_AS(mutex_.native_handle()->__data.__owner == gettid(),
                    "AssertHeld() of a mutex that the thread does not hold");
    }
  }

 private:
  friend std::mutex& NativeOf(PlainMutex& mutex) { return mutex.mutex_; }

  mutable std::mutex mutex_;  // Mutable only for the owner that AssertHeld reads.
};

// A std::shared_mutex: one writer or many readers.
class ZQM_CAPABILITY("mutex") SharedMutex {
 public:
  void lock() ZQM_ACQUIRE() { mutex_.lock(); }
  void unlock() ZQM_RELEASE() { mutex_.unlock(); }
  void lock_shared() ZQM_ACQUIRE_SHARED() { mutex_.lock_shared(); }
  void unlock_shared() ZQM_RELEASE_SHARED() { mutex_.unlock_shared(); }

 private:
  std::shared_mutex mutex_;
};

// What a std::unique_lock holds in a UniqueLock: the mutex itself, unless it wraps a standard one.
template <class Mutex>
Mutex& NativeOf(Mutex& mutex) {
  return mutex;
}

// Holds a mutex for its whole life, exclusively.
template <class Mutex>
class ZQM_SCOPED_CAPABILITY ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) ZQM_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  // Takes over a mutex that the caller holds already.
  ScopedLock(Mutex& mutex, std::adopt_lock_t) ZQM_REQUIRES(mutex) : mutex_(mutex) {}
  ~ScopedLock() ZQM_RELEASE() { mutex_.unlock(); }

  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& mutex_;
};

// Holds a SharedMutex for its whole life, as one of its readers.
class ZQM_SCOPED_CAPABILITY SharedLock {
 public:
  explicit SharedLock(SharedMutex& mutex) ZQM_ACQUIRE_SHARED(mutex) : mutex_(mutex) {
    mutex_.lock_shared();
  }
  ~SharedLock() ZQM_RELEASE() { mutex_.unlock_shared(); }

  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  SharedMutex& mutex_;
};

// Holds a mutex from its construction on, and may let it go and take it again in between. It can
// be moved out of a function, and handed to a condition variable.
template <class Mutex>
class ZQM_SCOPED_CAPABILITY UniqueLock {
 public:
  explicit UniqueLock(Mutex& mutex) ZQM_ACQUIRE(mutex) : lock_(NativeOf(mutex)) {}
  UniqueLock(UniqueLock&&) noexcept = default;
  ~UniqueLock() ZQM_RELEASE() = default;

  void lock() ZQM_ACQUIRE() { lock_.lock(); }
  void unlock() ZQM_RELEASE() { lock_.unlock(); }

  // For std::condition_variable, whose waits let the mutex go and hold it again on return.
  auto& Native() { return lock_; }

 private:
  std::unique_lock<std::remove_reference_t<decltype(NativeOf(std::declval<Mutex&>()))>> lock_;
};

}  // namespace Common
