// The error codes of the job framework. Results are wrapped on their way up, so look for a code
// with Error::Contains rather than at the head.
#pragma once

#include "common/error/error.h"

namespace Async {

inline constexpr Common::ErrorCode kDefaultResult{Common::Facility::Async, 0x0001};
inline constexpr Common::ErrorCode kCancelled{Common::Facility::Async, 0x0002};
// A step handler returns it to end the whole job with success.
inline constexpr Common::ErrorCode kStepsFinished{Common::Facility::Async, 0x0003};
// Describes the job that failed; the failure is its cause.
inline constexpr Common::ErrorCode kJobContext{Common::Facility::Async, 0x0004};
inline constexpr Common::ErrorCode kActionRefused{Common::Facility::Async, 0x0005};
inline constexpr Common::ErrorCode kErrorThrown{Common::Facility::Async, 0x0006};
inline constexpr Common::ErrorCode kStdExceptionThrown{Common::Facility::Async, 0x0007};
inline constexpr Common::ErrorCode kUnknownExceptionThrown{Common::Facility::Async, 0x0008};
inline constexpr Common::ErrorCode kSynchronousActionFailed{Common::Facility::Async, 0x000B};
// Ends any sequence with success.
inline constexpr Common::ErrorCode kStopSequence{Common::Facility::Async, 0x000E};
// Ends a cyclic sequence with success; for any other it is a failure.
inline constexpr Common::ErrorCode kStopCycle{Common::Facility::Async, 0x000F};
inline constexpr Common::ErrorCode kNoHandler{Common::Facility::Async, 0x0015};

// Two more ways in which a job of the service is ended from outside. Nothing here makes them.
inline constexpr Common::ErrorCode kAborted{Common::Facility::Async, 0x000A};
inline constexpr Common::ErrorCode kInterrupted{Common::Facility::Async, 0x0017};

// The numeric field by which an error asks to be traced at a certain level.
inline constexpr std::string_view kTraceLevelField = "TraceLevel";

// The shared values of kDefaultResult, kStepsFinished and kStopCycle.
const Common::Error& GetDefaultResultError();
const Common::Error& GetStepsFinishedError();
const Common::Error& GetSequenceError();

Common::Error MakeCancelledError(Common::LineTag where = Common::LineTag::Here());

struct WorkDescription;
Common::Error MakeContextError(const WorkDescription& description);

}  // namespace Async
