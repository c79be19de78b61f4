// Assertions that are checked in every build. By default a failed one is reported, with a
// backtrace, to standard error and to the trace sinks, and execution goes on.
//
// BRENVIK_SAFE_ASSERT, read at the first report, chooses another reaction: blank-separated words
// out of "break", "debug", "log", "event", "msgbox", "abort" and "stack", or their bits (in this
// order, from 0x01) as a hexadecimal number. Any other word turns reports off.
// BRENVIK_SAFE_ASSERT_LOGFILE gives the target of "log": "stdout", "stderr" or a file.
#pragma once

#include <cstdint>

namespace Common {

// Reports are traced with this level and the code kAssertionFailed.
inline constexpr int kAssertionTraceLevel = 5;

// These return 0 when reports are off or a debugger resumed, else 1. Thread-safe; never throw.
std::uint64_t AssertFailed(const char* expression, const char* file, std::uint32_t line);
// `expression` and `text` may be null.
std::uint64_t SafeAssertHandler(const char* expression, const char* file, std::uint32_t line,
                                const char* text);

// Reports an errno value that should not occur. `context` may be null.
void ReportUnexpectedError(int errorNumber, const char* file, std::uint32_t line,
                           const char* context);

using AssertTraceHook = void (*)(int level, std::uint32_t facility, std::uint32_t code,
                                 const char* text);
void SetAssertTraceHook(AssertTraceHook hook);

}  // namespace Common

// Reports a false condition and yields the condition: `if (!ZQM_VERIFY(job)) return;`
#define ZQM_VERIFY(...) \
  ((__VA_ARGS__) ? true : (::Common::AssertFailed(#__VA_ARGS__, __FILE__, __LINE__), false))

// Reports a false condition and goes on.
#define ZQM_ASSERT(...) \
  ((__VA_ARGS__) ? void() : void(::Common::AssertFailed(#__VA_ARGS__, __FILE__, __LINE__)))

// The same with a report text of its own in place of the condition's spelling.
#define ZQM_ASSERT_AS(condition, expressionText) \
  ((condition) ? void() : void(::Common::AssertFailed(expressionText, __FILE__, __LINE__)))
