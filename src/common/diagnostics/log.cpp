#include "common/diagnostics/log.h"

#include <algorithm>
#include <exception>

#include "common/diagnostics/assert.h"
#include "common/error/error_text.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"

namespace Logging {
namespace {

constexpr int kSectionLevel = Common::kLogInfo;

// Hands over a line that is formed already: the library formats nothing of it again.
[[gnu::format(printf, 4, 5)]] void Hand(int level, const char* module, Logging_LineTag tag,
                                        const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  Logging_LogWithTag(module, level, format, arguments, tag);
  va_end(arguments);
}

// A line break of the format is the site's own and stays. When the arguments bring one, every line
// break is escaped, since which is which can no longer be told.
[[gnu::format(printf, 1, 0)]] std::string FormLine(const char* format, std::va_list arguments) {
  std::string line;
  if (!ZQM_VERIFY(format)) return line;
  Common::AppendFormatted(line, format, arguments);
  const auto breaks = [](std::string_view text) { return std::ranges::count(text, '\n'); };
  return Common::EscapeForLog(line, /*keepLineBreaks=*/breaks(line) == breaks(format));
}

}  // namespace

Logging_LineTag BuildLineTag(const char* file, const char* function, std::uint32_t line) {
  Logging_LineTag tag{};
  Logging_BuildLineTag(&tag, file, function, line);
  return tag;
}

void Log(int level, const char* module, Logging_LineTag tag, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string line = FormLine(format, arguments);
  va_end(arguments);
  Hand(level, module, tag, "%s", line.c_str());
}

void LogErrorChain(int level, const char* module, Logging_LineTag tag, const Common::Error& error,
                   const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string line = FormLine(format, arguments);
  va_end(arguments);
  line += Common::ConvertToUtf8(Common::FormatErrorChain(error));
  Hand(level, module, tag, "%s", line.c_str());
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
