#pragma once

#include "common/diagnostics/trace.h"

namespace Async {

// Takes results that no handler waits for.
// Results arrive on the threads on which jobs complete, so an accumulator must be thread-safe.
class ResultAccumulator {
 public:
  virtual void Accumulate(const Common::Error& result) = 0;

 protected:
  ~ResultAccumulator() = default;
};

// Traces the failures.
// Stateless, so thread-safe.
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
