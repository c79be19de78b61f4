// The recursive lock. It is ready before any constructor runs and stays usable after static
// destruction, so it can guard process-wide state. Hold it with the guards of common/thread/lock.h,
// which clang can check. Where no thread ever locks twice, PlainMutex is the better choice.
#pragma once

#include <pthread.h>

#include "common/diagnostics/assert.h"
#include "common/non_copyable.h"
#include "common/thread/thread_annotations.h"

namespace Common {

class ZQM_CAPABILITY("mutex") RecursiveMutex : NonCopyable {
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

}  // namespace Common
