#pragma once

#include "common/error/error_code.h"

namespace Runtime {

inline constexpr Common::ErrorCode kComponentNotFound{Common::Facility::Components, 0x0002};

inline constexpr Common::ErrorCode kNullAddonLoader{Common::Facility::AddonLoader, 0x0001};
inline constexpr Common::ErrorCode kNoAddonLoader{Common::Facility::AddonLoader, 0x0004};

inline constexpr Common::ErrorCode kNoBrain{Common::Facility::Runtime, 0x000A};
inline constexpr Common::ErrorCode kNoPostOffice{Common::Facility::Runtime, 0x000B};
inline constexpr Common::ErrorCode kNoObjectRegistry{Common::Facility::Runtime, 0x000E};
inline constexpr Common::ErrorCode kNoMessageProcessor{Common::Facility::Runtime, 0x000F};
inline constexpr Common::ErrorCode kComponentBadCast{Common::Facility::Runtime, 0x0019};

}  // namespace Runtime
