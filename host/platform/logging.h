#pragma once

#include <functional>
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

// While one that is a stranger's lives, the lines that the calling thread writes are a stranger's:
// those of a request that carried no token that the host accepts, which any local user may send.
// They are held back: each is counted, and in place of at most one a second a line is written with
// the count since the last such line and the gist of the line that brings it (its first line and,
// for an error's chain, the head of its last cause, which says why). So however many such requests
// come, they grow the log by a few hundred bytes a second. One that is not a stranger's keeps the
// lines as they are, also within one that is. Each lives on one thread.
class StrangersLines : Common::NonCopyable {
 public:
  explicit StrangersLines(bool stranger);
  ~StrangersLines();

 private:
  const bool outer_;
};

// What paces the lines held back. It is called under the log's lock and must not log.
using LogClock = std::function<IntervalCount::Clock::time_point()>;

// An empty clock goes back to the steady clock. The count of lines held back starts afresh, as
// instants of two clocks do not compare.
void SetLogClock(LogClock clock);

}  // namespace Host
