// Log sites. All output goes to the service's logging library, which filters it by level.
//
//   ZQM_LOG_INFO("[RestApi] %zu plans", plans.size());
//   ZQM_LOG(Common::kLogVerbose, "curl", "%s", line.c_str());
//   ZQM_LOG_CHAIN(Common::kLogError, nullptr, error, "%s failed: ", prefix);
//
// A line is formed here, and every control character, line separator and byte that is not UTF-8 in
// it but a line break of the format itself is escaped (Common::EscapeForLog), so that no outside
// text can forge or hide a line or steer a terminal and no site needs to escape what it shows. An
// error's chain has lines of its own: ZQM_LOG_CHAIN appends it as Common::FormatErrorChain writes
// it, where each line break of a text or field of the error starts a continuation line.
#pragma once

#include <cstdint>

#include "common/diagnostics/log_level.h"
#include "common/error/line_tag.h"
#include "common/non_copyable.h"
#include "platform/logging.h"

namespace Logging {

Logging_LineTag BuildLineTag(const char* file, const char* function, std::uint32_t line);

// `module` may be null.
[[gnu::format(printf, 4, 5)]] void Log(int level, const char* module, Logging_LineTag tag,
                                       const char* format, ...);
// The line of `format`, followed by the chain of `error`.
[[gnu::format(printf, 5, 6)]] void LogErrorChain(int level, const char* module, Logging_LineTag tag,
                                                 const Common::Error& error, const char* format,
                                                 ...);

// Nests the lines that this thread writes while a request is handled below "requestID=<id>".
class LogSection : Common::NonCopyable {
 public:
  explicit LogSection(std::uint64_t requestId, Common::LineTag where = Common::LineTag::Here());
  ~LogSection();

 private:
  [[gnu::format(printf, 2, 3)]] void Enter(const char* format, ...);

  bool enabled_;
  Logging_LineTag tag_;
  Logging_SectionData data_{};
};

}  // namespace Logging

// The arguments are evaluated only when the line is written.
#define ZQM_LOG(level, module, ...)                                                    \
  do {                                                                                 \
    if (::Logging_CheckLevel(module, level)) {                                         \
      ::Logging::Log(level, module,                                                    \
                     ::Logging::BuildLineTag(__FILE__, __PRETTY_FUNCTION__, __LINE__), \
                     __VA_ARGS__);                                                     \
    }                                                                                  \
  } while (false)

#define ZQM_LOG_CHAIN(level, module, error, ...)                                                 \
  do {                                                                                           \
    if (::Logging_CheckLevel(module, level)) {                                                   \
      ::Logging::LogErrorChain(level, module,                                                    \
                               ::Logging::BuildLineTag(__FILE__, __PRETTY_FUNCTION__, __LINE__), \
                               error, __VA_ARGS__);                                              \
    }                                                                                            \
  } while (false)

#define ZQM_LOG_VERBOSE(...) ZQM_LOG(::Common::kLogVerbose, nullptr, __VA_ARGS__)
#define ZQM_LOG_INFO(...) ZQM_LOG(::Common::kLogInfo, nullptr, __VA_ARGS__)
#define ZQM_LOG_WARNING(...) ZQM_LOG(::Common::kLogWarning, nullptr, __VA_ARGS__)
#define ZQM_LOG_ERROR(...) ZQM_LOG(::Common::kLogError, nullptr, __VA_ARGS__)
