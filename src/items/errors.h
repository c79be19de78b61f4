#pragma once

#include "common/error/error_code.h"

namespace Dori::Gxt {

inline constexpr Common::ErrorCode kItemNotFound{Common::Facility::Items, 0x0001};
inline constexpr Common::ErrorCode kConversionFailed{Common::Facility::Items, 0x000B};
inline constexpr Common::ErrorCode kRouteFailed{Common::Facility::Items, 0x000F};
inline constexpr Common::ErrorCode kNoRootItem{Common::Facility::Items, 0x0017};
inline constexpr Common::ErrorCode kErrorItem{Common::Facility::Items, 0x002C};

}  // namespace Dori::Gxt
