#pragma once

#include <cstdint>
#include <functional>

#include "common/non_copyable.h"

namespace Common {

// Returns the thread's exit code. Must not throw.
using ThreadProcedure = std::function<std::uint32_t()>;

enum class ThreadPriority : std::uint32_t { Lowest, BelowNormal, Normal, Highest };

// The owner's handle of a running thread.
class ThreadAccessor : NonCopyable {
 public:
  virtual ~ThreadAccessor() = default;

  virtual void Join() = 0;
  // True when the thread ended within the time.
  virtual bool Wait(std::uint32_t milliseconds) = 0;
  virtual void Terminate() = 0;
  // Comparable with GetCurrentThreadId.
  virtual std::uint64_t GetId() const = 0;
  virtual void SetPriority(ThreadPriority priority) = 0;
  virtual ThreadPriority GetPriority() const = 0;
  virtual std::uint32_t GetExitCode() const = 0;
};

std::uint64_t GetCurrentThreadId();

// Sleeps the whole time, also when signals arrive.
void Sleep(std::uint32_t milliseconds);

// Does nothing for no thread and for the calling one.
void JoinUnlessCurrent(ThreadAccessor* thread);

}  // namespace Common
