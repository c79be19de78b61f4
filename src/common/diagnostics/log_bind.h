#pragma once

#include "common/diagnostics/trace.h"

namespace Logging {

// Hands every trace to the service's logging library, which applies its own levels. It is a
// registered trace sink for as long as it lives.
// Thread-safe: traces may arrive from any thread, and each goes straight to the library.
class Bind final : public Common::TraceLogic {
 public:
  Bind() { Common::RegisterTraceLogic(this); }
  ~Bind() override { Common::UnregisterTraceLogic(this); }

  using TraceLogic::TraceError;
  using TraceLogic::TraceExtendedMessage;
  using TraceLogic::TraceMessage;

  void TraceMessage(Common::TraceContext context, int level, std::uint32_t facility,
                    std::uint32_t code, const char16_t* text) override;
  void TraceExtendedMessage(Common::TraceContext context, int level, std::uint32_t facility,
                            std::uint32_t code, const char16_t* text, std::uint64_t wideValue,
                            std::uint32_t value) override;
  void TraceError(Common::TraceContext context, int level, const Common::Error& error) override;
  bool IgnoresLevelFilter() const override { return true; }
};

}  // namespace Logging
