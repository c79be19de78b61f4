/*
 * Reports failed assertions and unexpected errors to a log, a trace hook and the stack, then
 * traps, aborts or returns, as an environment variable asks. AssertFailed and
 * ReportUnexpectedError format a text and pass it to SafeAssertHandler, which reads the settings
 * once, on its first call. The report comes before the reaction, so it is out before the process
 * stops.
 */
#include "common/diagnostics/assert.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "common/diagnostics/backtrace.h"
#include "common/errors.h"
#include "common/system/file_descriptor.h"
#include "common/system/process.h"
#include "common/text/strings.h"

namespace Common {
namespace {

enum Mode : std::uint64_t {
  kBreak = 0x01,
  kDebug = 0x02,
  kLog = 0x04,
  kEvent = 0x08,
  kMessageBox = 0x10,
  kAbort = 0x20,
  kStack = 0x40,
  // Contains every other bit, so Has is true for all of them; Disabled has to be checked first.
  kDisabled = ~std::uint64_t{0},
};

constexpr std::pair<std::string_view, Mode> kModeWords[] = {
    {"break", kBreak},       {"debug", kDebug}, {"log", kLog},     {"event", kEvent},
    {"msgbox", kMessageBox}, {"abort", kAbort}, {"stack", kStack},
};

constexpr std::size_t kMaxModeLength = 127;
constexpr std::size_t kReportSize = 540;
constexpr std::size_t kLongReportSize = 4096;
constexpr std::uint32_t kMaxFrames = 32;
constexpr std::uint32_t kOwnFrames = 2;

constinit std::atomic<AssertTraceHook> traceHook = nullptr;

// Accepts a hexadecimal number, with or without 0x, or words separated by spaces. Both "0x24" and
// "log abort" give 0x04 | 0x20.
std::uint64_t ParseMode(const char* value) {
  const bool prefixed = std::strstr(value, "0x") != nullptr || std::strstr(value, "0X") != nullptr;
  char* end = nullptr;
  const std::uint64_t bits = std::strtoull(value + (prefixed ? 2 : 0), &end, 16);
  // Zero is not taken as a number: "0" goes on to the words, matches none and so disables
  // everything.
  if (*end == '\0' && bits != 0) return bits;

  std::uint64_t mode = 0;
  for (const auto word : Split(std::string_view(value).substr(0, kMaxModeLength), ' ')) {
    if (word.empty()) continue;
    const auto* row =
        std::ranges::find(kModeWords, word, &std::pair<std::string_view, Mode>::first);
    // A single unknown word sets all bits and thereby disables assertions, whatever the other
    // words say.
    mode |= row != std::end(kModeWords) ? row->second : kDisabled;
  }
  return mode;
}

class Settings {
 public:
  Settings() {
    const char* value = std::getenv("BRENVIK_SAFE_ASSERT");
    // Without the variable the default mode applies and the log stays on standard error; the log
    // file variable is not even read.
    if (value == nullptr || *value == '\0') return;
    mode_ = ParseMode(value);
    if (!Disabled() && Has(kLog)) ChooseLog(std::getenv("BRENVIK_SAFE_ASSERT_LOGFILE"));
  }

  // Reports from later static destructors go to standard error.
  ~Settings() {
    // The stream is exchanged before it is closed, so that a later report never meets a closed
    // file.
    if (log_ != stdout && log_ != stderr) SafeFclose(log_.exchange(stderr));
  }

  bool Disabled() const { return mode_ == kDisabled; }
  bool Has(std::uint64_t anyOf) const { return (mode_ & anyOf) != 0; }

  void WriteAssertLog(const char* line) const {
    if (!Has(kLog)) return;
    std::fprintf(log_, "%s\n", line);
    // Flushed line by line, as an abort would lose buffered text.
    std::fflush(log_);
  }

 private:
  void ChooseLog(const char* target) {
    if (target == nullptr || std::strcmp(target, "stderr") == 0) return;
    // Appends, and does not pass the file on to executed programs. If it cannot be opened,
    // standard error remains.
    std::FILE* stream = std::strcmp(target, "stdout") == 0 ? stdout : std::fopen(target, "ae");
    if (stream != nullptr) log_ = stream;
  }

  std::uint64_t mode_ = kDebug | kLog | kEvent | kStack;
  std::atomic<std::FILE*> log_ = stderr;
};

// Leaves the text on the stack, where a debugger or a core dump shows it.
void CopyToStack(const char* text) {
  char copy[kReportSize - 1];
  std::snprintf(copy, sizeof copy, "%.*s", static_cast<int>(sizeof copy - 1), text);
  // Claims to read the array, which keeps the optimizer from dropping the copy.
  asm volatile("" : : "r"(copy) : "memory");
}

void Emit(const Settings& settings, const char* line) {
  if (settings.Has(kDebug)) CopyToStack(line);
  settings.WriteAssertLog(line);
}

void TraceReport(const Settings& settings, const char* text) {
  // Read once, so that the pointer tested is the pointer called even if the hook is replaced
  // meanwhile.
  const AssertTraceHook hook = traceHook;
  if (settings.Has(kEvent) && hook != nullptr) {
    hook(kAssertionTraceLevel, GetErrorFacility(kAssertionFailed),
         GetErrorCodeNumber(kAssertionFailed), text);
  }
}

}  // namespace

std::uint64_t AssertFailed(const char* expression, const char* file, std::uint32_t line) {
  char text[kReportSize];
  const int length = std::snprintf(text, sizeof text, "Assertion failed: %s, file %s, line %d",
                                   expression, file, static_cast<int>(line));
  return SafeAssertHandler(expression, file, line, length >= 0 ? text : nullptr);
}

std::uint64_t SafeAssertHandler(const char* expression, const char*, std::uint32_t,
                                const char* text) {
  // Later changes to the environment have no effect.
  static const Settings settings;
  if (settings.Disabled()) return 0;

  try {
    if (text != nullptr) {
      Emit(settings, text);
      TraceReport(settings, text);
    }
    // Frames go to the log one at a time, but to the hook as one text joined by newlines. The
    // first two, indexes 0 and 1, are left out.
    if (settings.Has(kStack) && settings.Has(kDebug | kLog | kEvent)) {
      std::string frames;
      PrintBacktrace(kMaxFrames, [&frames](std::uint32_t index, const char* frame) {
        if (index < kOwnFrames) return true;
        Emit(settings, frame);
        frames.append(frames.empty() ? "" : "\n").append(frame);
        return true;
      });
      TraceReport(settings, frames.c_str());
    }
  } catch (const std::bad_alloc&) {
    // The report stays incomplete; the reaction below still applies.
  }

  // ReportUnexpectedError passes no expression, so for its errors only kBreak asks for a trap, not
  // kMessageBox.
  const bool wantsTrap =
      settings.Has(kBreak) || (settings.Has(kMessageBox) && expression != nullptr);
  // Without a debugger SIGTRAP would by default end the process, so the trap is skipped and kAbort
  // decides. After a trap kAbort is not looked at.
  if (wantsTrap && IsDebuggerAttached()) {
    std::raise(SIGTRAP);
    return 0;
  }
  if (settings.Has(kAbort)) std::abort();
  return 1;
}

void ReportUnexpectedError(int errorNumber, const char* file, std::uint32_t line,
                           const char* context) {
  char reason[kLongReportSize];
  char text[kLongReportSize];
  const int length =
      std::snprintf(text, sizeof text, "%s: %s:%u: %s%sUnexpected error: %s.",
                    GetModuleFileName().c_str(), file, line, context != nullptr ? context : "",
                    context != nullptr ? ": " : "", strerror_r(errorNumber, reason, sizeof reason));
  SafeAssertHandler(nullptr, file, line, length >= 0 ? text : nullptr);
}

void SetAssertTraceHook(AssertTraceHook hook) { traceHook = hook; }

}  // namespace Common
