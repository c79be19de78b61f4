#include "common/thread/thread_pool.h"

#include <vector>

#include "common/diagnostics/assert.h"
#include "common/error/flat_form.h"
#include "common/errors.h"
#include "platform/thread_pool.h"

namespace Common {
namespace {

std::uint32_t RunOwnedProcedure(void* argument) {
  const std::unique_ptr<ThreadProcedure> procedure(static_cast<ThreadProcedure*>(argument));
  return (*procedure)();
}

class ThreadAccessorImpl final : public ThreadAccessor {
 public:
  ~ThreadAccessorImpl() override {
    std::uint32_t errorSize = 0;
    if (handle_ != nullptr) ThreadPoolCloseThread(handle_, &errorSize);
  }

  bool Start(ThreadProcedure procedure, std::uint32_t mode) {
    auto* owned = new ThreadProcedure(std::move(procedure));
    handle_ = ThreadPoolCreateThread(RunOwnedProcedure, owned, mode);
    if (handle_ == nullptr) delete owned;
    return handle_ != nullptr;
  }

  void Join() override {
    std::uint32_t errorSize = 0;
    ThreadPoolInfiniteWaitForThreadExit(handle_, &errorSize);
    ThrowReportedError(errorSize);
  }

  bool Wait(std::uint32_t milliseconds) override {
    return Call(ThreadPoolWaitForThreadExit, milliseconds) != 0;
  }

  void Terminate() override { ZQM_ASSERT(!"not supported for a pool thread"); }
  std::uint64_t GetId() const override { return Call(ThreadPoolGetThreadId); }
  void SetPriority(ThreadPriority) override { ZQM_ASSERT(!"not supported for a pool thread"); }
  ThreadPriority GetPriority() const override {
    return ThreadPriority{Call(ThreadPoolGetPriority)};
  }
  std::uint32_t GetExitCode() const override { return Call(ThreadPoolGetExitCode); }

 private:
  template <typename Result, typename... Parameters, typename... Arguments>
  Result Call(Result (*function)(Parameters...), Arguments... arguments) const {
    std::uint32_t errorSize = 0;
    const Result result = function(handle_, arguments..., &errorSize);
    ThrowReportedError(errorSize);
    return result;
  }

  // An error that cannot be read back is ignored.
  void ThrowReportedError(std::uint32_t size) const {
    if (size == 0) return;
    std::vector<std::uint8_t> bytes(size);
    if (ThreadPoolReadError(handle_, bytes.data(), size) != 0) {
      DeserializeError(bytes).ThrowIfFailure();
    }
  }

  ThreadPoolThread* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<ThreadAccessor> CreateThread(ThreadProcedure procedure, std::uint32_t mode) {
  auto thread = std::make_unique<ThreadAccessorImpl>();
  if (!thread->Start(std::move(procedure), mode)) throw Error(kThreadNotCreated);
  return thread;
}

}  // namespace Common
