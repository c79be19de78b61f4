#include "host/platform/logging.h"

#include <functional>
#include <regex>
#include <span>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>

#include "common/diagnostics/log.h"
#include "common/error/error.h"
#include "common/errors.h"
#include "tests/support/capture.h"

namespace Host {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view kHeldBack = "host: held back ";

// What the budget charges for a line of `bytes`.
constexpr std::size_t Cost(std::size_t bytes) { return bytes + kLogLineFrame; }

// A record of `lines` lines of `bytes` each, the last an error, logged as a request without an
// accepted token with that outcome.
void Record(RequestOutcome outcome, int lines, std::size_t bytes, char fill = 'a') {
  TokenFreeLines record;
  for (int i = 1; i < lines; ++i) ZQM_LOG_INFO("%s", std::string(bytes, fill).c_str());
  ZQM_LOG_ERROR("%s", std::string(bytes, fill).c_str());
  record.Settle(outcome);
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// A row of a timeline: at its instant, in milliseconds of the log's clock, what happens, and the
// text that it adds to the log.
using Moment = std::tuple<int, std::function<void()>, std::string>;

// Runs the rows in their order, each once the clock has reached its instant; after each, the log
// holds the texts of the rows so far.
void ExpectTimeline(std::span<const Moment> moments) {
  const Testing::LogCapture log;
  Testing::LogClock clock;
  std::string expected;
  int now = 0;
  for (const auto& [at, happens, written] : moments) {
    SCOPED_TRACE(at);
    clock.Advance(std::chrono::milliseconds(at - now));
    now = at;
    happens();
    expected += written;
    EXPECT_EQ(log.Text(), expected);
  }
}

// A record is written whole while the budget of its outcome holds it, the budget refills with
// time, and the two outcomes draw on budgets of their own.
TEST(TokenFreeLines, AreWrittenWholeWhileTheBudgetOfTheirOutcomeHoldsThem) {
  constexpr std::size_t kLine = 1000;
  constexpr auto kServed = RequestOutcome::kServed;
  constexpr auto kRefused = RequestOutcome::kRefused;
  const int servedLines = static_cast<int>(kServedLogBudget.burst / Cost(kLine));
  const int refusedLines = static_cast<int>(kRefusedLogBudget.burst / Cost(kLine));
  const Testing::LogCapture log;
  Testing::LogClock clock;
  // The refused budget spent, to the last line; the served one holds a record as large as it.
  Record(kRefused, refusedLines, kLine, 'r');
  Record(kServed, servedLines, kLine, 's');
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 'r')), refusedLines);
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 's')), servedLines);
  EXPECT_EQ(Count(log.Text(), kHeldBack), 0);

  // Both spent: a record of a line is counted whole.
  Record(kRefused, 1, kLine, 'x');
  Record(kServed, 1, kLine, 'y');
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 'x')) + Count(log.Text(), std::string(kLine, 'y')),
            0);

  // Time refills each budget at its rate, and only up to its burst.
  const auto secondsFor = [](std::size_t bytes, const LogBudget& budget) {
    return std::chrono::milliseconds(1000 * bytes / budget.perSecond + 1);
  };
  clock.Advance(secondsFor(Cost(kLine), kRefusedLogBudget));
  Record(kRefused, 1, kLine, 'x');
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 'x')), 1);
  Record(kRefused, 1, kLine, 'x');
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 'x')), 1);

  clock.Advance(std::chrono::hours(1));
  Record(kServed, servedLines + 1, kLine, 'z');  // Beyond the burst, however long it waited.
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 'z')), 0);
  Record(kServed, servedLines, kLine, 'w');
  EXPECT_EQ(Count(log.Text(), std::string(kLine, 'w')), servedLines);
}

// A record that the budget does not hold whole writes none of its lines, though the budget held
// the first two; one that follows it and fits is written.
TEST(TokenFreeLines, ARecordIsWrittenWholeOrCountedWhole) {
  const Testing::LogCapture log;
  const Testing::LogClock clock;
  const std::size_t half = kRefusedLogBudget.burst / 2;
  Record(RequestOutcome::kRefused, 3, half - kLogLineFrame, 'a');
  EXPECT_EQ(Count(log.Text(), std::string(half - kLogLineFrame, 'a')), 0);
  EXPECT_THAT(log.Text(), StartsWith(std::string(kHeldBack) + "3 lines of 1 request"));
  Record(RequestOutcome::kRefused, 2, half - kLogLineFrame, 'b');
  EXPECT_EQ(Count(log.Text(), std::string(half - kLogLineFrame, 'b')), 2);
}

// In place of at most one a second of the records counted, a line says how many lines of how
// many requests were held back since the last such line, with the gist of the most severe line of
// the record that brings it. Each row is settled when the clock has reached its instant, and
// writes the text given, or nothing.
TEST(TokenFreeLines, AreCountedInALineASecondWithTheGistOfTheRecordThatBringsIt) {
  const Common::Error refusal =
      Common::Error(Common::kOperationFailed, "Sync Constraints Request")
          .WithReason(Common::Error(Common::kBadCommandLine, "Request not allowed: no token."));
  const Common::Error deeper =
      Common::Error(Common::kOperationFailed, "outer")
          .WithReason(Common::Error(Common::kNoMoreTokens, "middle")
                          .WithReason(Common::Error(Common::kSymbolMissing, "why\nnot")));
  // Each record is larger than the budget holds.
  const std::string filler(kRefusedLogBudget.burst, 'f');
  const auto refused = [&](const Common::Error& error) {
    const TokenFreeLines record;
    ZQM_LOG_INFO("%s", filler.c_str());
    ZQM_LOG_INFO("%s", "Invalid token header format");
    ZQM_LOG_CHAIN(Common::kLogError, "plugin", error, "%d: ", 2);
    ZQM_LOG_INFO("%s", "after it");
  };
  const auto line = [&](const char* text) {
    const TokenFreeLines record;
    ZQM_LOG_INFO("%s", filler.c_str());
    ZQM_LOG_ERROR("%s", text);
  };
  const auto held = [](std::string_view text) {
    return std::string(kHeldBack).append(text) += '\n';
  };
  const Moment cases[] = {
      {0, [&] { refused(refusal); },
       held("4 lines of 1 request without an accepted token since the last such line: plugin: 2: "
            "Error "
            "0x1: Sync Constraints Request | Cause 0xa: Request not allowed: no token.")},
      {0, [&] { line("second"); }, ""},
      {999, [&] { refused(refusal); }, ""},
      // The head of the last cause; a continuation line of its text is not.
      {1000, [&] { refused(deeper); },
       held("10 lines of 3 requests without an accepted token since the last such line: plugin: 2: "
            "Error 0x1: outer | Cause 0x17: why")},
      {1500, [&] { line("one"); }, ""},
      // The first line of one that the site breaks.
      {5000,
       [&] {
         const TokenFreeLines record;
         ZQM_LOG_INFO("%s", filler.c_str());
         ZQM_LOG_ERROR("a line\nof two");
       },
       held("4 lines of 2 requests without an accepted token since the last such line: a line")},
  };
  ExpectTimeline(cases);
}

// What is counted since the last count line is written, once a second since that line is over,
// before the next line of the log of any kind: a token holder's, another thread's, a record written
// whole of either outcome; and at the stop whatever the time. Its gist is the last record's
// counted. Each row comes when the clock has reached its instant, and writes the text given.
TEST(TokenFreeLines, WhatIsCountedIsWrittenWithTheNextLineOnceItsSecondIsOverAndAtTheStop) {
  const std::string filler(kRefusedLogBudget.burst, 'f');  // More than a budget holds.
  const auto counted = [&](const char* gist) {
    return [&filler, gist] {
      const TokenFreeLines record;
      ZQM_LOG_INFO("%s", filler.c_str());
      ZQM_LOG_ERROR("%s", gist);
    };
  };
  const auto whole = [](RequestOutcome outcome, const char* text) {
    return [outcome, text] {
      TokenFreeLines record;
      ZQM_LOG_INFO("%s", text);
      record.Settle(outcome);
    };
  };
  const auto holder = [](const char* text) { return [text] { ZQM_LOG_ERROR("%s", text); }; };
  const auto count = [](const char* numbers, const char* gist) {
    return std::string(kHeldBack) + numbers +
           " without an accepted token since the last such line: " + gist + "\n";
  };
  const auto one = [&](const char* gist) { return count("2 lines of 1 request", gist); };
  const Moment cases[] = {
      {0, counted("first"), one("first")},
      {10, counted("second"), ""},
      {999, holder("a token holder's"), "a token holder's\n"},
      {1000, holder("a token holder's"), one("second") + "a token holder's\n"},
      {1000, counted("third"), ""},
      {2000, whole(RequestOutcome::kServed, "served"), one("third") + "served\n"},
      {2000, counted("fourth"), ""},
      {3000, whole(RequestOutcome::kRefused, "refused"), one("fourth") + "refused\n"},
      {3000, counted("fifth"), ""},
      {4000, [] { std::thread([] { ZQM_LOG_ERROR("another thread's"); }).join(); },
       one("fifth") + "another thread's\n"},
      {4000, counted("sixth"), ""},
      {4000, counted("seventh"), ""},
      {4001, WriteHeldBackCount, count("4 lines of 2 requests", "seventh")},
      {4001, WriteHeldBackCount, ""},
      {6000, holder("once none is left"), "once none is left\n"},
      // The first counted once a second since the last count line is over, lines between or not.
      {6500, counted("eighth"), one("eighth")},
      {6501, counted("ninth"), ""},
      {6502, WriteHeldBackCount, one("ninth")},
  };
  ExpectTimeline(cases);
}

// Over floods and pauses of records of both outcomes, some written whole and some counted, with a
// token holder's lines among them, every request and every line is written whole or counted once
// the host stops.
TEST(TokenFreeLines, EveryRequestIsWrittenWholeOrCounted) {
  constexpr int kRequests = 3000;
  constexpr int kLinesEach = 2;
  constexpr int kFlood = 400;  // Requests 0 to 2 ms apart, then a pause longer than a second.
  const Testing::LogCapture log;
  Testing::LogClock clock;
  for (int request = 0; request < kRequests; ++request) {
    const bool pause = request % kFlood == kFlood - 1;
    clock.Advance(std::chrono::milliseconds(pause ? 1500 : request % 3));
    if (pause || request % 7 == 0) ZQM_LOG_ERROR("a token holder's");
    TokenFreeLines record;
    ZQM_LOG_INFO("request %d: %s", request, std::string(request % 5 * 500, 'x').c_str());
    ZQM_LOG_ERROR("request %d", request);
    record.Settle(request % 3 == 0 ? RequestOutcome::kServed : RequestOutcome::kRefused);
  }
  WriteHeldBackCount();

  const std::string text = log.Text();
  std::istringstream lines(text);
  const std::regex countLine(std::string(kHeldBack) + "([0-9]+) lines? of ([0-9]+) requests? .*");
  std::size_t countedLines = 0;
  std::size_t countedRequests = 0;
  std::size_t writtenLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (std::smatch numbers; std::regex_match(line, numbers, countLine)) {
      countedLines += std::stoul(numbers[1]);
      countedRequests += std::stoul(numbers[2]);
    } else if (line.starts_with("request ")) {
      ++writtenLines;
    }
  }
  EXPECT_EQ(writtenLines % kLinesEach, 0U);
  EXPECT_EQ(writtenLines / kLinesEach + countedRequests, kRequests);
  EXPECT_EQ(writtenLines + countedLines, kRequests * kLinesEach);
  EXPECT_GT(countedRequests, kRequests / 2);  // The budgets held back most.
  EXPECT_GT(writtenLines / kLinesEach, 100U);
}

// The gist is cut where a character begins, and never inside an escape that the log wrote.
TEST(TokenFreeLines, TheGistIsCutAtAWholeCharacterAndBeforeAnEscape) {
  constexpr std::size_t kGistBytes = 320;
  const std::string prefix(kGistBytes - 3, 'a');
  const std::string nineShort(kGistBytes - 9, 'a');
  const std::string sixShort(kGistBytes - 6, 'a');
  // Each escape of the log, and a character of two bytes and one of four, cut by the limit.
  const std::pair<std::string, std::string> cases[] = {
      {prefix + "\xE2\x80\xA8", prefix},  // U+2028, escaped as "\u2028"
      {prefix + "\x01", prefix},          // "\x01"
      {prefix + "\n", prefix + "\\n"},    // A line break of the text, "\n", fits.
      {prefix + "bc\xC3\xA9", prefix + "bc"},
      {prefix + "b\xF0\x9F\x98\x80", prefix + "b"},
      {prefix + "\\u20", prefix + "\\u2"},  // Not an escape: the text's own backslash.
      // U+E0001, a tag, escaped as "\U000E0001", the longest escape: cut where it begins, also
      // when only its last digit is beyond the limit.
      {prefix + "\xF3\xA0\x80\x81", prefix},
      {nineShort + "\xF3\xA0\x80\x81", nineShort},
      {sixShort + "\xE2\x80\xA8"
                  "b",
       sixShort + "\\u2028"},  // An escape that ends at it stays.
  };
  const std::string filler(kRefusedLogBudget.burst, 'f');  // More than the budget holds.
  const Testing::LogCapture log;
  Testing::LogClock clock;
  for (const auto& [text, gist] : cases) {
    SCOPED_TRACE(gist.substr(nineShort.size() - 2));
    const std::size_t before = log.Text().size();
    {
      const TokenFreeLines record;
      ZQM_LOG_INFO("%s", filler.c_str());
      ZQM_LOG_ERROR("%s", text.c_str());
    }
    clock.Advance(std::chrono::seconds(1));
    const std::string line = log.Text().substr(before);
    EXPECT_THAT(line, HasSubstr(": " + gist + "\n"));
    EXPECT_THAT(line, testing::EndsWith(": " + gist + "\n"));
  }
}

// The budgets are the figures that the host gives: the requests served may add 256 KiB to the log
// at once and 4 KiB a second, those refused 32 KiB and 1 KiB a second. A record of a budget's bytes
// is written whole, one of a byte more is counted.
TEST(TokenFreeLines, EachBudgetHoldsItsBurstAtOnceAndItsBytesOfEachSecond) {
  constexpr std::size_t kKiB = 1024;
  struct Case {
    RequestOutcome outcome;
    std::size_t burst;
    std::size_t perSecond;
  };
  for (const Case& each : {Case{RequestOutcome::kServed, 256 * kKiB, 4 * kKiB},
                           Case{RequestOutcome::kRefused, 32 * kKiB, 1 * kKiB}}) {
    SCOPED_TRACE(each.burst);
    const Testing::LogCapture log;
    Testing::LogClock clock;
    Record(each.outcome, 1, each.burst + 1 - kLogLineFrame, 'a');
    Record(each.outcome, 1, each.burst - kLogLineFrame, 'b');
    clock.Advance(std::chrono::seconds(1));
    Record(each.outcome, 1, each.perSecond + 1 - kLogLineFrame, 'c');
    Record(each.outcome, 1, each.perSecond - kLogLineFrame, 'd');
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, std::string(each.burst - kLogLineFrame, 'b') + "\n"), 1);
    EXPECT_EQ(Count(text, std::string(each.perSecond - kLogLineFrame, 'd') + "\n"), 1);
    // Of those counted, only the gist shows, which is far shorter.
    EXPECT_EQ(Count(text, std::string(each.burst + 1 - kLogLineFrame, 'a')), 0);
    EXPECT_EQ(Count(text, std::string(each.perSecond + 1 - kLogLineFrame, 'c')), 0);
    EXPECT_EQ(Count(text, kHeldBack), 2);
  }
}

// The lines of the thread that settles a record are a token holder's again, and so are those of
// another thread, and those of a thread that has none: written as they come.
TEST(TokenFreeLines, ATokenHoldersLinesAreNeverBudgeted) {
  const Testing::LogCapture log;
  const Testing::LogClock clock;
  Record(RequestOutcome::kServed, 1, kServedLogBudget.burst - kLogLineFrame, 's');
  Record(RequestOutcome::kRefused, 1, kRefusedLogBudget.burst - kLogLineFrame, 'r');
  ZQM_LOG_ERROR("before");
  {
    TokenFreeLines record;
    ZQM_LOG_ERROR("held");
    std::thread([] { ZQM_LOG_ERROR("another thread's"); }).join();
    record.Settle(RequestOutcome::kServed);
    ZQM_LOG_ERROR("after it is settled");
  }
  ZQM_LOG_ERROR("after");
  const std::string text = log.Text();
  EXPECT_THAT(text.substr(text.find("before")),
              testing::MatchesRegex("before\nanother thread's\n" + std::string(kHeldBack) +
                                    "1 line of 1 request [^\n]*: held\nafter it is settled\n"
                                    "after\n"));
}

// However many records come, the log grows by at most the burst and the rate of each budget, and
// a line a second that counts the rest, at every level.
TEST(TokenFreeLines, AFloodGrowsTheLogByAtMostTheBudgets) {
  constexpr int kSeconds = 5;
  constexpr int kRecordsAMillisecond = 2;
  constexpr std::size_t kHeldBackLine = 500;
  for (int level = Common::kLogVerbose; level <= Common::kLogError; ++level) {
    SCOPED_TRACE(level);
    std::size_t bytes = 0;
    const Testing::LogCapture log(level);
    Testing::LogClock clock;
    for (int ms = 0; ms < kSeconds * 1000; ++ms) {
      for (int i = 0; i < kRecordsAMillisecond; ++i) {
        TokenFreeLines record;
        for (int each = Common::kLogVerbose; each <= Common::kLogError; ++each) {
          ZQM_LOG(each, "rest_api", "%d: a line of the request, %s", ms,
                  std::string(100, 'x').c_str());
        }
        // A refusal, as of a bad token, and a served request, as a registration.
        if (i % 2 == 0) record.Settle(RequestOutcome::kServed);
      }
      clock.Advance(std::chrono::milliseconds(1));
    }
    const std::string text = log.Text();
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    bytes = text.size() + lines * (kLogLineFrame - 1);
    const std::size_t most = kServedLogBudget.burst + kRefusedLogBudget.burst +
                             (kServedLogBudget.perSecond + kRefusedLogBudget.perSecond) * kSeconds +
                             (kSeconds + 1) * kHeldBackLine;
    EXPECT_LE(bytes, most);
    EXPECT_GT(bytes, kServedLogBudget.burst);
    EXPECT_LE(Count(text, kHeldBack), kSeconds + 1);
  }
}

// A new clock starts the budgets and the count afresh.
TEST(TokenFreeLines, ANewClockStartsTheBudgetsAndTheCountAfresh) {
  const Testing::LogCapture log;
  for (const char fill : {'a', 'b'}) {
    const Testing::LogClock clock;
    Record(RequestOutcome::kRefused, 1, kRefusedLogBudget.burst - kLogLineFrame, fill);
    Record(RequestOutcome::kRefused, 1, 10, fill);
  }
  EXPECT_EQ(Count(log.Text(), std::string(kRefusedLogBudget.burst - kLogLineFrame, 'a')), 1);
  EXPECT_EQ(Count(log.Text(), std::string(kRefusedLogBudget.burst - kLogLineFrame, 'b')), 1);
  EXPECT_EQ(Count(log.Text(), kHeldBack), 2);
}

}  // namespace
}  // namespace Host
