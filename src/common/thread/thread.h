#pragma once

#include <memory>

#include "common/thread/thread_accessor.h"

namespace Common {

// A plain POSIX thread that starts with every signal blocked. Its owner must Join it, or Wait for
// it with success, before destroying this object; otherwise that is reported and the thread
// detached.
class Thread final : public ThreadAccessor {
 public:
  // Throws kThreadNotCreated.
  explicit Thread(ThreadProcedure procedure);
  ~Thread() override;

  void Join() override;
  bool Wait(std::uint32_t milliseconds) override;
  // Cancels the thread wherever it is, and waits for its end. On the thread itself it does not
  // return.
  void Terminate() override;
  // 0 once joined.
  std::uint64_t GetId() const override;
  void SetPriority(ThreadPriority priority) override;
  ThreadPriority GetPriority() const override;
  // All ones until the procedure has returned.
  std::uint32_t GetExitCode() const override;

 private:
  struct Data;
  static void* Run(void* argument);

  std::shared_ptr<Data> data_;  // Shared with the running thread.
};

}  // namespace Common
