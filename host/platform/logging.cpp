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
#include <string>
#include <utility>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "common/diagnostics/log_level.h"
#include "common/error/error_text.h"
#include "common/text/strings.h"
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
constinit thread_local Host::TokenFreeLines::Record* tokenFree = nullptr;

constexpr std::chrono::seconds kHeldBackInterval(1);
// Of the gist of a line held back: what it says of why it was written fits, a long text that its
// sender put in it does not.
constexpr std::size_t kGistBytes = 320;
// Between an error's record and its cause's in Common::FormatErrorChain: a line of this alone.
constexpr std::string_view kRecordSeparator = "\n|\n";
// The longest escape of Common::EscapeForLog, "\\UNNNNNNNN".
constexpr std::size_t kLongestEscape = 10;

// The length of the escape of Common::EscapeForLog that begins the text, or 0.
std::size_t EscapeLength(std::string_view text) {
  if (text.size() < 2 || text[0] != '\\') return 0;
  std::size_t digits = 0;
  switch (text[1]) {
    case 'n':
    case 'r':
    case 't':
      return 2;
    case 'x':
      digits = 2;
      break;
    case 'u':
      digits = 4;
      break;
    case 'U':
      digits = 8;
      break;
    default:
      return 0;
  }
  const std::string_view hex = text.substr(2, digits);
  const bool isHex = hex.size() == digits && std::ranges::all_of(hex, [](char c) {
                       return Common::IsAsciiDigit(c) || (c >= 'A' && c <= 'F');
                     });
  return isHex ? 2 + digits : 0;
}

// At most `bytes` of `text`, cut where a character begins and never inside an escape.
std::string_view Cut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  for (std::size_t start = bytes - std::min(bytes, kLongestEscape - 1); start < bytes; ++start) {
    if (start + EscapeLength(text.substr(start)) > bytes) return text.substr(0, start);
  }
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

// "1 line", "2 lines".
std::string Counted(std::size_t count, std::string_view thing) {
  return fmt::format("{} {}{}", count, thing, count == 1 ? "" : "s");
}

// Bytes that the log may take: a burst at once, refilled with time.
class Budget {
 public:
  explicit Budget(Host::LogBudget budget) : budget_(budget), bytes_(budget.burst) {}

  // Takes `bytes` at `now` when it holds them all, else nothing.
  bool Take(std::size_t bytes, Clock::time_point now) {
    if (refilled_) {
      const std::chrono::duration<double> since = now - *refilled_;
      bytes_ = std::min<double>(budget_.burst, bytes_ + since.count() * budget_.perSecond);
    }
    refilled_ = now;
    if (bytes > bytes_) return false;
    bytes_ -= static_cast<double>(bytes);
    return true;
  }

 private:
  const Host::LogBudget budget_;
  double bytes_;
  std::optional<Clock::time_point> refilled_;
};

}  // namespace

struct Host::TokenFreeLines::Record {
  struct Line {
    int level;
    spdlog::log_clock::time_point time;
    std::string text;
  };

  // Of a record that no budget holds, only the count is kept.
  static constexpr std::size_t kMostBytes =
      std::max(kServedLogBudget.burst, kRefusedLogBudget.burst);

  void Add(int level, std::string line) {
    ++count;
    if (level >= gistLevel) {
      gistLevel = level;
      gist = Gist(line);
    }
    bytes += line.size() + kLogLineFrame;
    if (bytes > kMostBytes) {
      lines.clear();
      return;
    }
    lines.push_back({level, spdlog::log_clock::now(), std::move(line)});
  }

  std::vector<Line> lines;
  std::size_t count = 0;
  std::size_t bytes = 0;
  int gistLevel = 0;
  std::string gist;
};

namespace {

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
    Emit(level, line, spdlog::log_clock::now());
  }

  void SetClock(Host::LogClock clock) {
    const Common::ScopedLock lock(mutex_);
    clock_ = std::move(clock);
    heldBack_.emplace(kHeldBackInterval);
    heldBackLines_ = 0;
    served_.emplace(Host::kServedLogBudget);
    refused_.emplace(Host::kRefusedLogBudget);
  }

  // Writes the record whole when the budget of the outcome holds it; else counts it, and writes in
  // its place, at most once a second, the count since the last such line with the record's gist.
  void Settle(const Host::TokenFreeLines::Record& record, Host::RequestOutcome outcome) {
    if (record.count == 0) return;
    const Common::ScopedLock lock(mutex_);
    const Clock::time_point now = Now();
    Budget& budget = outcome == Host::RequestOutcome::kServed ? *served_ : *refused_;
    if (record.count == record.lines.size() && budget.Take(record.bytes, now)) {
      for (const auto& line : record.lines) Emit(line.level, line.text, line.time);
      return;
    }
    heldBackLines_ += record.count;
    gistLevel_ = record.gistLevel;
    gist_ = record.gist;
    WriteCount(heldBack_->Add(now));
  }

  void WriteHeldBackCount() {
    const Common::ScopedLock lock(mutex_);
    WriteCount(heldBack_->Take(Now()));
  }

 private:
  Clock::time_point Now() const ZQM_REQUIRES(mutex_) { return clock_ ? clock_() : Clock::now(); }

  // Every line but the one that counts the lines held back: that one comes first once its second
  // is over, so that what is counted is written at the latest with the next line of any kind.
  void Emit(int level, const std::string& line, spdlog::log_clock::time_point time)
      ZQM_REQUIRES(mutex_) {
    WriteCount(heldBack_->Due(Now()));
    Put(level, line, time);
  }

  // The line that counts the `requests` held back since the last such line, when there are some.
  void WriteCount(std::size_t requests) ZQM_REQUIRES(mutex_) {
    if (requests == 0) return;
    Put(gistLevel_,
        fmt::format("host: held back {} of {} without an accepted token since the last such line: "
                    "{}",
                    Counted(std::exchange(heldBackLines_, 0), "line"), Counted(requests, "request"),
                    gist_),
        spdlog::log_clock::now());
  }

  void Put(int level, const std::string& line, spdlog::log_clock::time_point time)
      ZQM_REQUIRES(mutex_) {
    constexpr spdlog::level::level_enum kLevels[] = {spdlog::level::debug, spdlog::level::info,
                                                     spdlog::level::warn, spdlog::level::err,
                                                     spdlog::level::critical};
    if (sink_) {
      sink_(level, line);
    } else {
      logger_.log(time, {}, kLevels[std::clamp<int>(level, 1, std::size(kLevels)) - 1], line);
    }
  }

  Common::PlainMutex mutex_;
  Host::LogSink sink_ ZQM_GUARDED_BY(mutex_);
  Host::LogClock clock_ ZQM_GUARDED_BY(mutex_);
  std::optional<Host::IntervalCount> heldBack_ ZQM_GUARDED_BY(mutex_){kHeldBackInterval};
  std::size_t heldBackLines_ ZQM_GUARDED_BY(mutex_) = 0;  // Since the last line that counts them.
  int gistLevel_ ZQM_GUARDED_BY(mutex_) = 0;              // Of the last record counted,
  std::string gist_ ZQM_GUARDED_BY(mutex_);               // and its gist.
  std::optional<Budget> served_ ZQM_GUARDED_BY(mutex_){Host::kServedLogBudget};
  std::optional<Budget> refused_ ZQM_GUARDED_BY(mutex_){Host::kRefusedLogBudget};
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
  if (tokenFree != nullptr) {
    tokenFree->Add(level, std::move(line));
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

void Host::WriteHeldBackCount() { TheOutput().WriteHeldBackCount(); }

Host::TokenFreeLines::TokenFreeLines() : record_(std::make_unique<Record>()) {
  tokenFree = record_.get();
}

Host::TokenFreeLines::~TokenFreeLines() { Settle(RequestOutcome::kRefused); }

void Host::TokenFreeLines::Settle(RequestOutcome outcome) {
  if (tokenFree != record_.get()) return;
  tokenFree = nullptr;
  TheOutput().Settle(*record_, outcome);
}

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
