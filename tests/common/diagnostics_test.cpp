/*
 * Captures what assertions, traces and log calls write and compares it with the exact text
 * expected. The assertion tests run in child processes, because some reactions end the process.
 * The log tests cover levels, escaping and the marks around a section.
 */
#include <gmock/gmock.h>

#include "common/diagnostics/assert.h"
#include "common/diagnostics/log.h"
#include "common/diagnostics/trace.h"
#include "common/errors.h"
#include "tests/support/capture.h"
#include "tests/support/environment.h"

namespace Common {
namespace {

using testing::HasSubstr;

[[noreturn]] void FailAndExit(const char* mode) {
  const Testing::ScopedEnvironment variable("BRENVIK_SAFE_ASSERT", mode);
  SetAssertTraceHook(nullptr);
  // The exit code carries the return value to the parent process: 1 or 0 unless the assertion
  // kills the process first.
  std::_Exit(static_cast<int>(AssertFailed("x > 0", "f", 7)));
}

TEST(AssertDeathTest, TheEnvironmentChoosesTheReaction) {
  const std::string report = "Assertion failed: x > 0, file f, line 7\n";
  // Without a mode the report is followed by further output and the call returns 1. "log abort"
  // writes the report alone and then aborts, a number is accepted as well and here aborts
  // silently, and "stack" only returns 1.
  EXPECT_EXIT(FailAndExit(nullptr), testing::ExitedWithCode(1), "^" + report + ".* \\( .*\\) ");
  EXPECT_EXIT(FailAndExit("log abort"), testing::KilledBySignal(SIGABRT), "^" + report + "$");
  EXPECT_EXIT(FailAndExit("0x20"), testing::KilledBySignal(SIGABRT), "^$");
  EXPECT_EXIT(FailAndExit("stack"), testing::ExitedWithCode(1), "^$");
  for (const char* off : {"log verbose", "0"}) {
    EXPECT_EXIT(FailAndExit(off), testing::ExitedWithCode(0), "^$");
  }
}

TEST(Trace, ThresholdHoldsBackOnlyFromSinksThatFilter) {
  struct Sink : TraceLogic {
    void TraceMessage(TraceContext, int, std::uint32_t, std::uint32_t, const char16_t*) override {
      ++count;
    }
    void TraceExtendedMessage(TraceContext, int, std::uint32_t, std::uint32_t, const char16_t*,
                              std::uint64_t, std::uint32_t) override {}
    void TraceError(TraceContext, int, const Error&) override { ++count; }
    bool IgnoresLevelFilter() const override { return false; }
    int count = 0;
  } sink;
  const Testing::LogCapture log;
  RegisterTraceLogic(&sink);
  RegisterTraceLogic(&sink);
  TraceMessage(kLogVerbose, 1, 2, "below");
  Trace(kLogInfo, Error(kOperationFailed, "at"));
  UnregisterTraceLogic(&sink);
  Trace(kLogError, Error(kOperationFailed));
  // The sink counts the info error only. The verbose message is held back because the sink does
  // not ignore the filter, registering twice delivers once, and one removal is enough to miss the
  // last error.
  EXPECT_EQ(sink.count, 1);
  // The captured log receives the verbose message that the sink did not.
  EXPECT_THAT(log.Text(), testing::AllOf(HasSubstr("below"), HasSubstr("Error 0x1: at")));
}

TEST(Log, SectionShowsTheWholeIdAndHowItWasLeft) {
  const auto handle = [] {
    // 2 to the power of 40 is 1099511627776 and does not fit into 32 bits; a shortened id would
    // print as 0.
    const Logging::LogSection section(1ULL << 40);
    ZQM_LOG_WARNING("inside %d", 1);
    throw Error(kOperationFailed);
  };
  // At the info level the section writes its opening and closing lines and indents what lies
  // between. At the warning level both lines and the indentation disappear.
  for (const int level : {kLogInfo, kLogWarning}) {
    const Testing::LogCapture log(level);
    EXPECT_THROW(handle(), Error);
    EXPECT_THAT(log.Text(),
                testing::MatchesRegex(
                    level == kLogInfo ? "> .* requestID=1099511627776\n  inside 1\n< .* threw .*"
                                      : "inside 1\n"));
  }
}

TEST(Log, ALineBelowTheLevelCostsNoArgument) {
  int evaluated = 0;
  // Counts how often the argument is really evaluated; the warning further down shows that the
  // counter works.
  const auto text = [&evaluated] { return ++evaluated, "text"; };
  const Testing::LogCapture log(kLogWarning);
  ZQM_LOG_INFO("%s", text());
  ZQM_LOG(kLogInfo, "module", "%s", text());
  EXPECT_EQ(evaluated, 0);
  ZQM_LOG_WARNING("%s", text());
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(log.Text(), "text\n");
}

TEST(Log, OnlyTheFormatBreaksALine) {
  const std::string forged = "x\r\n2026-12-28T00:00:00.000 E 1 forged\x1B[8m";
  const Testing::LogCapture log;
  ZQM_LOG_ERROR("one: %s", forged.c_str());
  ZQM_LOG(kLogError, "module", "two:\n%s", "own");
  ZQM_LOG(kLogError, "module", "three:\n%s", "x\ny");
  ZQM_LOG_CHAIN(kLogError, nullptr, Error(kOperationFailed, "a\nb\r"), "four %s: ", "\t");
  TraceMessage(kLogError, 1, 2, "five\n\a");
  // Control characters in arguments are written as escapes, while a break in the format alone is
  // kept, as in "two:". In "three:" the argument holds a break, and the format's own is then
  // escaped as well. Breaks in an error's message start a new line marked with "| ", so they
  // cannot pass for a separate entry.
  EXPECT_THAT(log.Text(),
              testing::StartsWith("one: x\\r\\n2026-12-28T00:00:00.000 E 1 forged\\x1B[8m\n"
                                  "module: two:\nown\n"
                                  "module: three:\\nx\\ny\n"
                                  "four \\t: Error 0x1: a\n| b\\r\n| "));
  EXPECT_THAT(log.Text(), testing::EndsWith("\ntrace: 0x1/0x2 five\\n\\x07\n"));
}

TEST(Log, NullFormatIsReportedAndWritesAnEmptyLine) {
  const Testing::AssertionCapture assertions;
  const Testing::LogCapture log;
  // Through a pointer, where the compiler does not check the format.
  void (*volatile write)(int, const char*, Logging_LineTag, const char*, ...) = Logging::Log;
  write(kLogError, "module", {}, nullptr);
  EXPECT_THAT(assertions.Reports(), testing::ElementsAre(HasSubstr("failed: format,")));
  // The line is still written, with its module but without text.
  EXPECT_THAT(log.Text(), testing::EndsWith("\nmodule: \n"));
}

}  // namespace
}  // namespace Common
