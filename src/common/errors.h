// The error codes of the common runtime.
#pragma once

#include "common/error/error_code.h"

namespace Common {

inline constexpr ErrorCode kOperationFailed{Facility::Common, 0x0001};
inline constexpr ErrorCode kThreadNotCreated{Facility::Common, 0x0007};
inline constexpr ErrorCode kBadCommandLine{Facility::Common, 0x000A};
inline constexpr ErrorCode kNoMoreTokens{Facility::Common, 0x000B};
inline constexpr ErrorCode kSymbolMissing{Facility::Common, 0x0017};
inline constexpr ErrorCode kResourceMissing{Facility::Common, 0x0019};
inline constexpr ErrorCode kAssertionFailed{Facility::Common, 0x001B};

// An error of another operating system's API. Nothing here makes one.
inline constexpr ErrorCode kForeignSystemError{Facility::Common, 0xFFF0};
// Carries the errno value in the field "code".
inline constexpr ErrorCode kPosixError{Facility::Common, 0xFFF1};
inline constexpr ErrorCode kOutOfMemory{Facility::Common, 0xFFF2};

inline constexpr ErrorCode kEmptyToken{Facility::Text, 0x0001};
inline constexpr ErrorCode kInvalidUtf8{Facility::Text, 0x0004};
inline constexpr ErrorCode kInvalidGuid{Facility::Text, 0x0005};

}  // namespace Common
