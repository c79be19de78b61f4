#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "common/non_copyable.h"
#include "host/platform/interval_count.h"

namespace Host {

// Lines below this level are dropped. It starts at Common::kLogInfo. Returns the previous level.
int SetLogLevel(int level);

// Receives each line, one call at a time, in place of standard error. The sink must not log.
using LogSink = std::function<void(int level, std::string_view line)>;

// An empty sink goes back to standard error.
void SetLogSink(LogSink sink);

// What the lines of requests without an accepted token may add to the log: `burst` bytes at once,
// and `perSecond` more for each second since. A line costs its bytes and kLogLineFrame.
struct LogBudget {
  std::size_t burst;
  std::size_t perSecond;
};

// What the log adds to each line: its time, level, thread and line feed.
inline constexpr std::size_t kLogLineFrame = 40;

// For requests served: a registration and an unregistration at the most verbose level fit.
inline constexpr LogBudget kServedLogBudget{.burst = 256 * 1024, .perSecond = 4 * 1024};
// For requests refused: many of them fit, as a refused token writes a line or two, and so does a
// registration that its server refuses, at the most verbose level.
inline constexpr LogBudget kRefusedLogBudget{.burst = 32 * 1024, .perSecond = 1024};

// Of a request without an accepted token, which decides the budget that its lines draw on: one
// answered 401 or 403 with no error document (refused at the door: its token, its Host or Origin),
// or that the host closes or does not read whole, is refused; any other is served, also one whose
// handler fails its own work with 401 or 403 and an error document.
enum class RequestOutcome { kServed, kRefused };

// While one lives, the lines that the calling thread writes are those of a request without a token
// that the host accepts, which any local user may send as fast as the host answers. They are one
// record: kept, with their times, until the request is settled, and then written whole and together
// when the budget of its outcome holds them all, or else counted whole. Once a second since the
// last line that counts them is over, the next record counted, or else the next line of the log of
// any kind, brings a line that says how many lines of how many requests were held back since that
// line, with the gist of the last record counted: its most severe line (its first line and, for an
// error's chain, the head of its last cause, which says why). A token holder's request makes none,
// so its lines are never budgeted. One at a time on a thread.
class TokenFreeLines : Common::NonCopyable {
 public:
  TokenFreeLines();
  // Settles the request as refused unless it has been settled.
  ~TokenFreeLines();

  // Writes or counts the lines so far; later ones are written as a token holder's.
  void Settle(RequestOutcome outcome);

  struct Record;

 private:
  std::unique_ptr<Record> record_;
};

// Writes the line that counts the requests held back since the last such line, whatever the time,
// when there are some. The host's stop calls it once no request is left, before its last line, so
// that every request without an accepted token is written whole or counted.
void WriteHeldBackCount();

// What paces the lines held back and refills the budgets. It is called under the log's lock and
// must not log.
using LogClock = std::function<IntervalCount::Clock::time_point()>;

// An empty clock goes back to the steady clock. The count of lines held back starts afresh, and so
// do the budgets, full, as instants of two clocks do not compare.
void SetLogClock(LogClock clock);

}  // namespace Host
