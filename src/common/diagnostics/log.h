// Log sites. All output goes to the service's logging library, which filters it by level.
//
//   ZQM_LOG_INFO("[RestApi] %zu plans", plans.size());
//   ZQM_LOG(Common::kLogVerbose, "curl", "%s", line.c_str());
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

#define ZQM_LOG_VERBOSE(...) ZQM_LOG(::Common::kLogVerbose, nullptr, __VA_ARGS__)
#define ZQM_LOG_INFO(...) ZQM_LOG(::Common::kLogInfo, nullptr, __VA_ARGS__)
#define ZQM_LOG_WARNING(...) ZQM_LOG(::Common::kLogWarning, nullptr, __VA_ARGS__)
#define ZQM_LOG_ERROR(...) ZQM_LOG(::Common::kLogError, nullptr, __VA_ARGS__)
