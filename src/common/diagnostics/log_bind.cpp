#include "common/diagnostics/log_bind.h"

#include "platform/logging.h"

namespace Logging {

void Bind::TraceMessage(Common::TraceContext context, int level, std::uint32_t facility,
                        std::uint32_t code, const char16_t* text) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->message(tracer, static_cast<std::uint64_t>(context), level,
                  static_cast<std::uint16_t>(facility), static_cast<std::uint16_t>(code), text);
}

void Bind::TraceExtendedMessage(Common::TraceContext context, int level, std::uint32_t facility,
                                std::uint32_t code, const char16_t* text, std::uint64_t wideValue,
                                std::uint32_t value) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->extendedMessage(tracer, static_cast<std::uint64_t>(context), level,
                          static_cast<std::uint16_t>(facility), static_cast<std::uint16_t>(code),
                          text, wideValue, value);
}

void Bind::TraceError(Common::TraceContext context, int level, const Common::Error& error) {
  const Logging_Tracer* tracer = Logging_GetTracer();
  tracer->error(tracer, static_cast<std::uint64_t>(context), level, error);
}

}  // namespace Logging
