#pragma once

#include "async/core/action.h"

namespace Async {

namespace Detail {
class GatewayLogic;
}

// A shared/exclusive lock for jobs, on which no thread ever blocks. Captures are granted in the
// order in which they were asked for. Thread-safe; flags and waiting captures may outlive it.
class Gateway : Common::NonCopyable {
 public:
  // A granted capture. Destroying the flag releases it.
  class Flag : Common::NonCopyable {
   public:
    virtual ~Flag() = default;
    // Gives the capture back, which may run the handlers of waiting ones. Harmless when repeated.
    virtual void Release() = 0;
  };

  Gateway();
  // Held exclusively from the start, by the flag that this puts into the holder.
  explicit Gateway(std::unique_ptr<Flag>& holder);

  // Puts a flag into the holder, which must be empty and live until then, and completes the handler
  // in the calling thread's environment: inside this call if the capture is free. A cancelled job
  // completes with kCancelled at once, yet holds up those behind it until its turn has come.
  // A Common::Error that the handler throws at a later grant is traced.
  std::shared_ptr<Job> CaptureExclusive(std::unique_ptr<Flag>& holder, ActionHandler& handler);
  std::shared_ptr<Job> CaptureShared(std::unique_ptr<Flag>& holder, ActionHandler& handler);

 private:
  const std::shared_ptr<Detail::GatewayLogic> logic_;
};

}  // namespace Async
