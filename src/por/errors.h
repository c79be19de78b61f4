// The error codes of the Por library.
#pragma once

#include "common/error/error_code.h"

namespace Por {

inline constexpr Common::ErrorCode kInvalidAccess{Common::Facility::Por, 0x0001};
inline constexpr Common::ErrorCode kTypeMismatch{Common::Facility::Por, 0x000A};
// A holder was handed no unit, trait or property.
inline constexpr Common::ErrorCode kNullItem{Common::Facility::Por, 0x000B};
// A merge or an arithmetic operation cannot be applied.
inline constexpr Common::ErrorCode kCannotMerge{Common::Facility::Por, 0x000C};
inline constexpr Common::ErrorCode kPropertyNotFound{Common::Facility::Por, 0x000D};
inline constexpr Common::ErrorCode kBadPattern{Common::Facility::Por, 0x000E};
inline constexpr Common::ErrorCode kIndexOutOfRange{Common::Facility::Por, 0x000F};
inline constexpr Common::ErrorCode kAssignUnknownProperty{Common::Facility::Por, 0x0010};
inline constexpr Common::ErrorCode kAssignKindMismatch{Common::Facility::Por, 0x0011};
inline constexpr Common::ErrorCode kAssignTraitsMismatch{Common::Facility::Por, 0x0012};
inline constexpr Common::ErrorCode kDataAccessorEmpty{Common::Facility::Por, 0x0016};
inline constexpr Common::ErrorCode kConversionFailed{Common::Facility::Por, 0x0018};
inline constexpr Common::ErrorCode kSerializerFailed{Common::Facility::Por, 0x0019};
inline constexpr Common::ErrorCode kDeserializerFailed{Common::Facility::Por, 0x001A};
inline constexpr Common::ErrorCode kBranchNotFound{Common::Facility::Por, 0x001B};
inline constexpr Common::ErrorCode kTraitNotUnique{Common::Facility::Por, 0x001C};
inline constexpr Common::ErrorCode kTraitNotFound{Common::Facility::Por, 0x001D};
inline constexpr Common::ErrorCode kUnitHolderEmpty{Common::Facility::Por, 0x001F};
inline constexpr Common::ErrorCode kConstDataAccessorEmpty{Common::Facility::Por, 0x0020};
inline constexpr Common::ErrorCode kBadRoute{Common::Facility::Por, 0x0021};

}  // namespace Por
