// The two recursive locks. Both are ready before any constructor runs and stay usable after static
// destruction, so they can guard process-wide state. Hold them with std::scoped_lock or
// std::unique_lock. Where no thread ever locks twice, std::mutex is the better choice.
#pragma once

#include <pthread.h>

#include <mutex>

#include "common/diagnostics/assert.h"
#include "common/non_copyable.h"

namespace Common {

class Mutex : NonCopyable {
 public:
  void Lock() { pthread_mutex_lock(&mutex_); }
  void Unlock() {
    const int ret = pthread_mutex_unlock(&mutex_);
    ZQM_ASSERT(ret == 0 && "Probably unlock from non-owner thread!");
  }

  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

class RecursiveCriticalSection : public std::recursive_mutex {
 public:
  void Enter() { lock(); }
  void Leave() { unlock(); }
};

}  // namespace Common
