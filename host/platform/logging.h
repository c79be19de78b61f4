#pragma once

#include <functional>
#include <string_view>

namespace Host {

// Lines below this level are dropped. It starts at Common::kLogInfo. Returns the previous level.
int SetLogLevel(int level);

// Receives each line, one call at a time, in place of standard error. The sink must not log.
using LogSink = std::function<void(int level, std::string_view line)>;

// An empty sink goes back to standard error.
void SetLogSink(LogSink sink);

}  // namespace Host
