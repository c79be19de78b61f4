#include "common/thread/thread_accessor.h"

#include <pthread.h>

#include <chrono>
#include <thread>

namespace Common {

std::uint64_t GetCurrentThreadId() { return pthread_self(); }

void Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void JoinUnlessCurrent(ThreadAccessor* thread) {
  if (thread != nullptr && thread->GetId() != GetCurrentThreadId()) thread->Join();
}

}  // namespace Common
