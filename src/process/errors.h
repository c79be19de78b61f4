#pragma once

#include "common/error/error_code.h"

namespace ChildProcess {

inline constexpr Common::ErrorCode kUnknownRedirection{Common::Facility::ChildProcess, 0x0001};
// The field "libcCall" names the call, and the cause is its errno value.
inline constexpr Common::ErrorCode kStartFailed{Common::Facility::ChildProcess, 0x0002};
inline constexpr Common::ErrorCode kNoSink{Common::Facility::ChildProcess, 0x0003};
inline constexpr Common::ErrorCode kPipeFailed{Common::Facility::ChildProcess, 0x0004};
inline constexpr Common::ErrorCode kBadCommand{Common::Facility::ChildProcess, 0x0005};
inline constexpr Common::ErrorCode kInputClosed{Common::Facility::File, 0x0027};

}  // namespace ChildProcess
