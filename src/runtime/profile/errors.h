#pragma once

#include "common/error/error_code.h"

namespace AccessManagement {

inline constexpr Common::ErrorCode kCredentialsNotChanged{Common::Facility::AccessManagement,
                                                          0x0002};
inline constexpr Common::ErrorCode kCredentialsNotRead{Common::Facility::AccessManagement, 0x0003};
inline constexpr Common::ErrorCode kNotSupportedByProfile{Common::Facility::AccessManagement,
                                                          0x0007};
inline constexpr Common::ErrorCode kBlobNotChanged{Common::Facility::AccessManagement, 0x0009};
inline constexpr Common::ErrorCode kBlobNotRead{Common::Facility::AccessManagement, 0x000A};

}  // namespace AccessManagement
