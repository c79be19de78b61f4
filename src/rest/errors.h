#pragma once

#include "common/error/error_code.h"

namespace ZqmRestApi {

// Units as JSON.
inline constexpr Common::ErrorCode kNotAnArray{Common::Facility::RestApi, 0x0004};
inline constexpr Common::ErrorCode kNoJsonForm{Common::Facility::RestApi, 0x0005};

// Mounts.
inline constexpr Common::ErrorCode kNoSlices{Common::Facility::RestHandlers, 0x0004};
inline constexpr Common::ErrorCode kNoDiskLayout{Common::Facility::RestHandlers, 0x0005};
inline constexpr Common::ErrorCode kNoFreeLetter{Common::Facility::RestHandlers, 0x0006};
inline constexpr Common::ErrorCode kMountFailed{Common::Facility::RestHandlers, 0x0007};
inline constexpr Common::ErrorCode kUnmountFailed{Common::Facility::RestHandlers, 0x0008};
inline constexpr Common::ErrorCode kMountsNotListed{Common::Facility::RestHandlers, 0x0012};

// Plans. These two are HTTP statuses.
inline constexpr Common::ErrorCode kInvalidDeploymentState{400};
inline constexpr Common::ErrorCode kPlanNotFound{404};

// Local encryption.
inline constexpr Common::ErrorCode kPasswordNotUtf8{Common::Facility::RestHandlers, 0x000B};
inline constexpr Common::ErrorCode kNormalizationFailed{Common::Facility::RestHandlers, 0x000D};
inline constexpr Common::ErrorCode kPasswordInvalid{Common::Facility::RestHandlers, 0x000E};
inline constexpr Common::ErrorCode kUnnamedWeakness{Common::Facility::RestHandlers, 0x0010};
inline constexpr Common::ErrorCode kUnnamedComplexity{Common::Facility::RestHandlers, 0x0011};

}  // namespace ZqmRestApi
