#include "common/diagnostics/log.h"

#include <exception>

#include "common/diagnostics/assert.h"

namespace Logging {
namespace {

constexpr int kSectionLevel = Common::kLogInfo;

}  // namespace

Logging_LineTag BuildLineTag(const char* file, const char* function, std::uint32_t line) {
  Logging_LineTag tag{};
  Logging_BuildLineTag(&tag, file, function, line);
  return tag;
}

void Log(int level, const char* module, Logging_LineTag tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  if (!ZQM_VERIFY(format)) format = "";
  Logging_LogWithTag(module, level, format, arguments, tag);
  va_end(arguments);
}

LogSection::LogSection(std::uint64_t requestId, Common::LineTag where)
    : enabled_(Logging_CheckLevel(nullptr, kSectionLevel)),
      tag_(BuildLineTag(where.file, where.function, where.line)) {
  if (enabled_) Enter("requestID=%llu", static_cast<unsigned long long>(requestId));
}

LogSection::~LogSection() {
  if (enabled_) {
    Logging_LogLeaveSection(kSectionLevel, nullptr, &data_, std::uncaught_exceptions() > 0, tag_);
  }
}

void LogSection::Enter(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  Logging_LogEnterSection(kSectionLevel, nullptr, &data_, format, arguments, tag_);
  va_end(arguments);
}

}  // namespace Logging
