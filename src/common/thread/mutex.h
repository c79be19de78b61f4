// The two recursive locks. Both are ready before any constructor runs and stay usable after static
// destruction, so they can guard process-wide state. Hold them with the guards of
// common/thread/lock.h, which clang can check. Where no thread ever locks twice, PlainMutex is the
// better choice.
#pragma once

#include <pthread.h>

#include <mutex>

#include "common/diagnostics/assert.h"
#include "common/non_copyable.h"
#include "common/thread/thread_annotations.h"

namespace Common {

class ZQM_CAPABILITY("mutex") Mutex : NonCopyable {
 public:
  void Lock() ZQM_ACQUIRE() { pthread_mutex_lock(&mutex_); }
  void Unlock() ZQM_RELEASE() {
    const int ret = pthread_mutex_unlock(&mutex_);
    ZQM_ASSERT(ret == 0 && "Probably unlock from non-owner thread!");
  }

  void lock() ZQM_ACQUIRE() { Lock(); }
  void unlock() ZQM_RELEASE() { Unlock(); }

 private:
  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

class ZQM_CAPABILITY("mutex") RecursiveCriticalSection : public std::recursive_mutex {
 public:
  void lock() ZQM_ACQUIRE() { std::recursive_mutex::lock(); }
  void unlock() ZQM_RELEASE() { std::recursive_mutex::unlock(); }
  void Enter() ZQM_ACQUIRE() { lock(); }
  void Leave() ZQM_RELEASE() { unlock(); }
};

}  // namespace Common
