#pragma once

namespace Common {

// The levels of log lines and traces.
enum LogLevel : int { kLogVerbose = 1, kLogInfo = 2, kLogWarning = 3, kLogError = 4 };

}  // namespace Common
