// Diagnostic traces, fanned out to the registered sinks.
//
// Tracing is thread-safe. Sinks are registered and unregistered only while no other thread traces:
// at load and at unload.
#pragma once

#include <cstdint>

#include "common/diagnostics/log_level.h"
#include "common/error/error.h"
#include "common/non_copyable.h"

namespace Common {

// Opaque to the dispatch; this module always passes 0.
enum class TraceContext : std::uint64_t {};

// A sink. The forms without a context stand for those with context 0. A text may be null.
class TraceLogic : NonCopyable {
 public:
  virtual ~TraceLogic() = default;

  virtual void TraceMessage(int level, std::uint32_t facility, std::uint32_t code,
                            const char16_t* text);
  virtual void TraceMessage(TraceContext context, int level, std::uint32_t facility,
                            std::uint32_t code, const char16_t* text) = 0;
  virtual void TraceExtendedMessage(int level, std::uint32_t facility, std::uint32_t code,
                                    const char16_t* text, std::uint64_t wideValue,
                                    std::uint32_t value);
  virtual void TraceExtendedMessage(TraceContext context, int level, std::uint32_t facility,
                                    std::uint32_t code, const char16_t* text,
                                    std::uint64_t wideValue, std::uint32_t value) = 0;
  virtual void TraceError(int level, const Error& error);
  virtual void TraceError(TraceContext context, int level, const Error& error) = 0;

  // True for a sink that wants every trace, whatever the threshold.
  virtual bool IgnoresLevelFilter() const = 0;
};

// The caller keeps the sink and unregisters it before destroying it. Registering twice counts once.
void RegisterTraceLogic(TraceLogic* sink);
void UnregisterTraceLogic(TraceLogic* sink);

// Sets the threshold, which starts at kLogInfo.
void SetTraceLevel(int level);

void Trace(int level, const Error& error);
void TraceWithContext(TraceContext context, int level, const Error& error);

// The text goes to the sinks escaped (Common::EscapeForLog), as a log line is.
void TraceMessage(int level, std::uint32_t facility, std::uint32_t code, const char16_t* text);
// Widens the text byte by byte.
void TraceMessage(int level, std::uint32_t facility, std::uint32_t code, const char* text);
void TraceMessageWithContext(TraceContext context, int level, std::uint32_t facility,
                             std::uint32_t code, const char16_t* text);

}  // namespace Common
