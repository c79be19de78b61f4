// The mutexes for fields that one lock guards, and the guards that hold them. Unlike the standard
// types they tell clang what they lock, so that it can check every use of a field declared
// ZQM_GUARDED_BY. Any thread may use them; a guard belongs to the thread that made it.
#pragma once

#include <pthread.h>

#include <atomic>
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

// The thread that holds a mutex, kept in the builds that check it (kChecksLockOwners).
template <bool kKept = kChecksLockOwners>
class LockOwner {
 public:
  void Set() {}
  void Clear() {}
  bool IsCallingThread() const { return true; }
};

// Only the holder writes it; any thread may read it, and only the holder reads itself there.
template <>
class LockOwner<true> {
 public:
  void Set() { id_.store(pthread_self(), std::memory_order_relaxed); }
  void Clear() { id_.store(kNone, std::memory_order_relaxed); }
  bool IsCallingThread() const {
    return pthread_equal(id_.load(std::memory_order_relaxed), pthread_self()) != 0;
  }

 private:
  // No thread of the C library has this id.
  static constexpr pthread_t kNone = 0;
  std::atomic<pthread_t> id_ = kNone;
};

// A std::mutex.
class ZQM_CAPABILITY("mutex") PlainMutex {
 public:
  void lock() ZQM_ACQUIRE() {
    mutex_.lock();
    owner_.Set();
  }
  void unlock() ZQM_RELEASE() {
    owner_.Clear();
    mutex_.unlock();
  }
  // True when it took the mutex; hand it to a guard with std::adopt_lock.
  bool try_lock() ZQM_TRY_ACQUIRE(true) {
    if (!mutex_.try_lock()) return false;
    owner_.Set();
    return true;
  }

  // Tells the check that the calling thread holds the mutex, where it cannot follow the lock: in a
  // callback that a function holding it runs at once. The asan and tsan builds also report a
  // thread that does not hold it (kChecksLockOwners); the others check nothing at run time.
  void AssertHeld() const ZQM_ASSERT_CAPABILITY(this) {
    ZQM_ASSERT_AS(owner_.IsCallingThread(),
                  "AssertHeld() of a mutex that the thread does not hold");
  }

 private:
  friend std::mutex& NativeOf(PlainMutex& mutex) { return mutex.mutex_; }
  // A condition variable's wait lets the mutex go and takes it again behind lock() and unlock().
  friend LockOwner<>& OwnerOf(PlainMutex& mutex) { return mutex.owner_; }

  std::mutex mutex_;
  [[no_unique_address]] LockOwner<> owner_;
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

// What a std::unique_lock holds in a UniqueLock: the mutex itself, unless it wraps a standard one;
// and the owner that a wait on a condition variable leaves behind, when the mutex keeps one.
template <class Mutex>
Mutex& NativeOf(Mutex& mutex) {
  return mutex;
}
template <class Mutex>
LockOwner<false> OwnerOf(Mutex&) {
  return {};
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
// be moved out of a function, and handed to a condition variable through Native().
template <class Mutex>
class ZQM_SCOPED_CAPABILITY UniqueLock {
  using NativeMutex = std::remove_reference_t<decltype(NativeOf(std::declval<Mutex&>()))>;
  using NativeLock = std::unique_lock<NativeMutex>;

 public:
  explicit UniqueLock(Mutex& mutex) ZQM_ACQUIRE(mutex) : mutex_(&mutex) { lock(); }
  UniqueLock(UniqueLock&&) noexcept = default;
  ~UniqueLock() ZQM_RELEASE() {
    if (lock_.owns_lock()) unlock();
  }

  void lock() ZQM_ACQUIRE() {
    mutex_->lock();
    lock_ = NativeLock(NativeOf(*mutex_), std::adopt_lock);
  }
  void unlock() ZQM_RELEASE() {
    lock_.release();
    mutex_->unlock();
  }

  // What a condition variable waits with, for the time of one wait: a std::condition_variable takes
  // it as the std::unique_lock that it needs, a std::condition_variable_any as a lock of its own.
  // The wait lets the mutex go and takes it back behind the mutex's lock() and unlock(), so when it
  // is over, this names the waiting thread as the owner again. A predicate of the wait, which may
  // run before that, cannot call AssertHeld.
  class Waiting {
   public:
    explicit Waiting(UniqueLock& lock) : lock_(lock) {}
    ~Waiting() {
      if (lock_.lock_.owns_lock()) OwnerOf(*lock_.mutex_).Set();
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

    // Implicit, as it stands in for the lock itself.
    operator NativeLock&() const { return lock_.lock_; }
    void lock() const { lock_.lock_.lock(); }
    void unlock() const { lock_.lock_.unlock(); }

   private:
    UniqueLock& lock_;
  };

  // Const, so that a std::condition_variable_any, which takes its lock by reference, accepts it.
  const Waiting Native() { return Waiting(*this); }

 private:
  Mutex* mutex_;
  NativeLock lock_;
};

}  // namespace Common
