/*
 * Defines the error codes of the data layer. They share one facility, so the number alone tells
 * them apart and must be unique here.
 */
#pragma once

#include "common/error/error_code.h"

namespace Dml {

inline constexpr Common::ErrorCode kConsumerFailed{Common::Facility::Dml, 0x0001};
inline constexpr Common::ErrorCode kNoObjectKey{Common::Facility::Dml, 0x000A};
inline constexpr Common::ErrorCode kInvalidViewSpec{Common::Facility::Dml, 0x0026};
inline constexpr Common::ErrorCode kServiceMissing{Common::Facility::Dml, 0x0031};
inline constexpr Common::ErrorCode kObjectCount{Common::Facility::Dml, 0x0038};

}  // namespace Dml
