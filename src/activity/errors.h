#pragma once

#include "common/error/error_code.h"

namespace Duv {

inline constexpr Common::ErrorCode kActivityNotFound{Common::Facility::TaskEngine, 0x001B};
inline constexpr Common::ErrorCode kNoActivityProperty{Common::Facility::TaskEngine, 0x001C};
inline constexpr Common::ErrorCode kNoCompletionResult{Common::Facility::TaskEngine, 0x001F};
inline constexpr Common::ErrorCode kNoCompletedActivity{Common::Facility::TaskEngine, 0x0020};
// Either, anywhere in a completion result, marks the activity as cancelled.
inline constexpr Common::ErrorCode kActivityCancelled{Common::Facility::TaskEngine, 0x0046};
inline constexpr Common::ErrorCode kOperationCancelled{Common::Facility::TaskEngine, 0x004C};

}  // namespace Duv

namespace Runtime {

inline constexpr Common::ErrorCode kCannotInterpretProperty{Common::Facility::Runtime, 0x0001};

}  // namespace Runtime
