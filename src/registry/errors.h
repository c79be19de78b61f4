#pragma once

#include "common/error/error_code.h"

namespace Common::Registry {

// That child cannot be created, changed or deleted at this level of the tree.
inline constexpr ErrorCode kNotAllowed{Facility::Registry, 0x0060};
inline constexpr ErrorCode kRootUnavailable{Facility::Registry, 0x0061};
// The value has been deleted, or its text does not parse as its type.
inline constexpr ErrorCode kBadValue{Facility::Registry, 0x0062};
inline constexpr ErrorCode kUnknownValueType{Facility::Registry, 0x0063};
inline constexpr ErrorCode kKeyDeleted{Facility::Registry, 0x0064};
inline constexpr ErrorCode kChildDeleted{Facility::Registry, 0x0065};
inline constexpr ErrorCode kStorageUnavailable{Facility::Registry, 0x0066};
inline constexpr ErrorCode kElementGone{Facility::Registry, 0x0068};
// The path is in the UTF-16 field "Key".
inline constexpr ErrorCode kKeyNotFound{Facility::Registry, 0x0081};
// The name is in the UTF-16 field "Value".
inline constexpr ErrorCode kValueNotFound{Facility::Registry, 0x0082};
inline constexpr ErrorCode kValueTypeMismatch{Facility::Registry, 0x0083};

}  // namespace Common::Registry
