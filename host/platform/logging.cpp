// The logging library, over spdlog.

#include "host/platform/logging.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "common/diagnostics/log_level.h"
#include "common/error/error_text.h"
#include "common/text/utf8.h"
#include "common/thread/lock.h"
#include "platform/logging.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Site {
  const char* file;
  const char* function;
  std::uint64_t line;
};

constinit std::atomic<int> threshold = Common::kLogInfo;
constinit thread_local std::size_t sectionDepth = 0;
constinit thread_local bool stranger = false;

constexpr std::chrono::seconds kHeldBackInterval(1);
// Of the gist of a line held back: what it says of why it was written fits, a long text that its
// sender put in it does not.
constexpr std::size_t kGistBytes = 320;
// Between an error's record and its cause's in Common::FormatErrorChain: a line of this alone.
constexpr std::string_view kRecordSeparator = "\n|\n";

// At most `bytes` of `text`, cut where a character begins.
std::string_view Cut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string Gist(std::string_view line) {
  std::string gist(FirstLine(line));
  if (const std::size_t cause = line.rfind(kRecordSeparator); cause != std::string_view::npos) {
    gist.append(" ").append(FirstLine(line.substr(cause + kRecordSeparator.size())));
  }
  return std::string(Cut(gist, kGistBytes));
}

class Output {
 public:
  Output() {
    logger_.set_pattern("%Y-%m-%dT%H:%M:%S.%e %L %t %v");
    logger_.set_level(spdlog::level::debug);
  }

  void SetSink(Host::LogSink sink) {
    const Common::ScopedLock lock(mutex_);
    sink_ = std::move(sink);
  }

  void Write(int level, const std::string& line) {
    const Common::ScopedLock lock(mutex_);
    Emit(level, line);
  }

  void SetClock(Host::LogClock clock) {
    const Common::ScopedLock lock(mutex_);
    clock_ = std::move(clock);
    heldBack_.emplace(kHeldBackInterval);
  }

  // Counts the line, and writes in place of at most one a second the count since the last such
  // line and the gist of the one that brings it.
  void HoldBack(int level, std::string_view line) {
    const Common::ScopedLock lock(mutex_);
    const std::size_t count = heldBack_->Add(clock_ ? clock_() : Clock::now());
    if (count == 0) return;
    Emit(level, fmt::format("host: held back a line of a caller without an accepted token, {} "
                            "since the last such line: {}",
                            count, Gist(line)));
  }

 private:
  void Emit(int level, const std::string& line) ZQM_REQUIRES(mutex_) {
    constexpr spdlog::level::level_enum kLevels[] = {spdlog::level::debug, spdlog::level::info,
                                                     spdlog::level::warn, spdlog::level::err,
                                                     spdlog::level::critical};
    if (sink_) {
      sink_(level, line);
    } else {
      logger_.log(kLevels[std::clamp<int>(level, 1, std::size(kLevels)) - 1], line);
    }
  }

  Common::PlainMutex mutex_;
  Host::LogSink sink_ ZQM_GUARDED_BY(mutex_);
  Host::LogClock clock_ ZQM_GUARDED_BY(mutex_);
  std::optional<Host::IntervalCount> heldBack_ ZQM_GUARDED_BY(mutex_){kHeldBackInterval};
  spdlog::logger logger_ ZQM_GUARDED_BY(mutex_){"zqm",
                                                std::make_shared<spdlog::sinks::stderr_sink_st>()};
};

Output& TheOutput() {
  static auto* const output = new Output;
  return *output;
}

void Write(const char* module, int level, std::string_view text) {
  std::string line(2 * sectionDepth, ' ');
  if (module != nullptr) line.append(module).append(": ");
  line.append(text);
  if (stranger) {
    TheOutput().HoldBack(level, line);
  } else {
    TheOutput().Write(level, line);
  }
}

[[gnu::format(printf, 1, 0)]] std::string Print(const char* format, std::va_list arguments) {
  char* text = nullptr;
  if (vasprintf(&text, format, arguments) < 0) return format;
  const std::unique_ptr<char, decltype(&std::free)> owner(text, &std::free);
  return text;
}

void TraceMessage(const Logging_Tracer*, std::uint64_t, int level, std::uint16_t facility,
                  std::uint16_t code, const char16_t* text) {
  if (!Logging_CheckLevel(nullptr, level)) return;
  Write("trace", level, fmt::format("{:#x}/{:#x} {}", facility, code, Common::ToUtf8String(text)));
}

void TraceExtendedMessage(const Logging_Tracer* self, std::uint64_t context, int level,
                          std::uint16_t facility, std::uint16_t code, const char16_t* text,
                          std::uint64_t, std::uint32_t) {
  TraceMessage(self, context, level, facility, code, text);
}

void TraceError(const Logging_Tracer*, std::uint64_t, int level, const Common::Error& error) {
  if (!Logging_CheckLevel(nullptr, level)) return;
  Write("trace", level, Common::ConvertToUtf8(Common::FormatErrorChain(error)));
}

}  // namespace

int Host::SetLogLevel(int level) { return threshold.exchange(level); }

void Host::SetLogSink(LogSink sink) { TheOutput().SetSink(std::move(sink)); }

void Host::SetLogClock(LogClock clock) { TheOutput().SetClock(std::move(clock)); }

Host::StrangersLines::StrangersLines(bool isStranger)
    : outer_(std::exchange(stranger, isStranger)) {}

Host::StrangersLines::~StrangersLines() { stranger = outer_; }

void Logging_BuildLineTag(Logging_LineTag* tag, const char* file, const char* function,
                          std::uint32_t line) {
  *tag = std::bit_cast<Logging_LineTag>(Site{file, function, line});
}

bool Logging_CheckLevel(const char*, int level) {
  return level >= threshold.load(std::memory_order_relaxed);
}

void Logging_LogWithTag(const char* module, int level, const char* format, std::va_list arguments,
                        Logging_LineTag) {
  if (Logging_CheckLevel(module, level)) Write(module, level, Print(format, arguments));
}

void Logging_LogEnterSection(int level, const char* module, Logging_SectionData* section,
                             const char* format, std::va_list arguments, Logging_LineTag tag) {
  section->opaque[0] = Clock::now().time_since_epoch().count();
  Write(module, level,
        fmt::format("> {} {}", std::bit_cast<Site>(tag).function, Print(format, arguments)));
  ++sectionDepth;
}

void Logging_LogLeaveSection(int level, const char* module, Logging_SectionData* section,
                             bool unwinding, Logging_LineTag tag) {
  const std::chrono::duration<double, std::milli> elapsed =
      Clock::now().time_since_epoch() - Clock::duration(section->opaque[0]);
  --sectionDepth;
  Write(module, level,
        fmt::format("< {} {} after {:.1f} ms", std::bit_cast<Site>(tag).function,
                    unwinding ? "threw" : "returned", elapsed.count()));
}

void Logging_LogBuffer(const char* module, int level, const char* text) {
  if (Logging_CheckLevel(module, level)) Write(module, level, Common::ViewOf(text));
}

const Logging_Tracer* Logging_GetTracer() {
  static constexpr Logging_Tracer kTracer{TraceMessage, TraceExtendedMessage, TraceError};
  return &kTracer;
}
