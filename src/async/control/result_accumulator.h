#pragma once

#include "common/diagnostics/trace.h"

namespace Async {

// Takes results that no handler waits for.
class ResultAccumulator {
 public:
  virtual void Accumulate(const Common::Error& result) = 0;

 protected:
  ~ResultAccumulator() = default;
};

// Traces the failures.
class BarrierDebugTracer final : public ResultAccumulator {
 public:
  void Accumulate(const Common::Error& result) override {
    if (result.IsFailure()) Common::Trace(Common::kLogVerbose, result);
  }
};

inline ResultAccumulator& GetDebugTracer() {
  static constinit BarrierDebugTracer tracer;
  return tracer;
}

}  // namespace Async
