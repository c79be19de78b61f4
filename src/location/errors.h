/*
 * Tells callers by code why a location was refused.
 */
#pragma once

#include "common/error/error_code.h"

namespace LocationManagement {

inline constexpr Common::ErrorCode kNoArchiveName{Common::Facility::Location, 0x0023};
// Also raised for a cert_verify text other than 0 and 1.
inline constexpr Common::ErrorCode kInvalidOnlineUri{Common::Facility::OnlineStorage, 0x0286};
inline constexpr Common::ErrorCode kOtherProvider{Common::Facility::OnlineStorage, 0x0486};
inline constexpr Common::ErrorCode kInternalError{0xFFFFFFFF};

}  // namespace LocationManagement
