#include "host/platform/logging.h"

#include <thread>

#include <gmock/gmock.h>

#include "common/diagnostics/log.h"
#include "common/error/error.h"
#include "common/errors.h"
#include "tests/support/capture.h"

namespace Host {
namespace {

constexpr std::string_view kHeldBack =
    "host: held back a line of a caller without an accepted token, ";

// Each row is logged as a stranger's when the clock has reached its instant, and writes the text
// given, or nothing.
TEST(StrangersLines, AreCountedInALineASecondWithTheGistOfTheLineThatBringsIt) {
  const Common::Error refusal =
      Common::Error(Common::kOperationFailed, "Sync Constraints Request")
          .WithReason(Common::Error(Common::kBadCommandLine, "Request not allowed: no token."));
  const Common::Error deeper =
      Common::Error(Common::kOperationFailed, "outer")
          .WithReason(Common::Error(Common::kNoMoreTokens, "middle")
                          .WithReason(Common::Error(Common::kSymbolMissing, "why\nnot")));
  // Cut where a character begins: the 320th byte is the second of a two-byte one.
  std::string longLine = "a";
  for (int i = 0; i < 500; ++i) longLine += "\xC3\xA9";
  std::string cut = "a";
  for (int i = 0; i < 159; ++i) cut += "\xC3\xA9";

  const auto chain = [](const Common::Error& error) {
    ZQM_LOG_CHAIN(Common::kLogError, "plugin", error, "%d: ", 2);
  };
  const auto line = [](const std::string& text) { ZQM_LOG_ERROR("%s", text.c_str()); };
  const std::tuple<int, std::function<void()>, std::string> cases[] = {
      {0, [&] { chain(refusal); },
       "1 since the last such line: plugin: 2: Error 0x1: Sync Constraints Request | Cause 0xa: "
       "Request not allowed: no token."},
      {0, [&] { line("second"); }, ""},
      {999, [&] { chain(refusal); }, ""},
      // The head of the last cause; a continuation line of its text is not.
      {1000, [&] { chain(deeper); },
       "3 since the last such line: plugin: 2: Error 0x1: outer | Cause 0x17: why"},
      {1500, [&] { line(longLine); }, ""},
      {2000, [&] { line(longLine); }, "2 since the last such line: " + cut},
      {2001, [&] { line("one"); }, ""},
      // The first line of one that the site breaks.
      {5000, [] { ZQM_LOG_ERROR("a line\nof two"); }, "2 since the last such line: a line"},
  };
  const Testing::LogCapture log;
  Testing::LogClock clock;
  const StrangersLines stranger(true);
  int now = 0;
  std::string expected;
  for (const auto& [at, write, written] : cases) {
    SCOPED_TRACE(at);
    clock.Advance(std::chrono::milliseconds(at - now));
    now = at;
    write();
    if (!written.empty()) expected.append(kHeldBack).append(written) += '\n';
    EXPECT_EQ(log.Text(), expected);
  }
}

// A line is held back only where a stranger's is the innermost on its thread.
TEST(StrangersLines, HoldBackOnlyTheLinesOfTheirThreadWhileTheInnermostIsAStrangers) {
  const Testing::LogCapture log;
  const Testing::LogClock clock;
  ZQM_LOG_ERROR("before");
  {
    const StrangersLines stranger(true);
    ZQM_LOG_ERROR("held");
    std::thread([] { ZQM_LOG_ERROR("another thread's"); }).join();
    {
      const StrangersLines holder(false);
      ZQM_LOG_ERROR("a token holder's");
    }
    ZQM_LOG_ERROR("held again");
  }
  ZQM_LOG_ERROR("after");
  EXPECT_EQ(log.Text(), "before\n" + std::string(kHeldBack) +
                            "1 since the last such line: held\nanother thread's\n"
                            "a token holder's\nafter\n");
}

// A new clock starts the count afresh: the first line of a stranger is then written at once.
TEST(StrangersLines, ANewClockStartsTheCountAfresh) {
  const Testing::LogCapture log;
  const StrangersLines stranger(true);
  for (const char* text : {"first", "second"}) {
    const Testing::LogClock clock;
    ZQM_LOG_ERROR("%s", text);
    ZQM_LOG_ERROR("%s", text);
  }
  EXPECT_EQ(log.Text(), std::string(kHeldBack) + "1 since the last such line: first\n" +
                            std::string(kHeldBack) + "1 since the last such line: second\n");
}

}  // namespace
}  // namespace Host
