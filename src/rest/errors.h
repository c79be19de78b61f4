#pragma once

#include "common/error/error_code.h"

namespace ZqmRestApi {

// Units as JSON.
inline constexpr Common::ErrorCode kNotAnArray{Common::Facility::RestApi, 0x0004};
inline constexpr Common::ErrorCode kNoJsonForm{Common::Facility::RestApi, 0x0005};

// Local encryption.
inline constexpr Common::ErrorCode kPasswordNotUtf8{Common::Facility::RestHandlers, 0x000B};
inline constexpr Common::ErrorCode kNormalizationFailed{Common::Facility::RestHandlers, 0x000D};
inline constexpr Common::ErrorCode kUnnamedWeakness{Common::Facility::RestHandlers, 0x0010};
inline constexpr Common::ErrorCode kUnnamedComplexity{Common::Facility::RestHandlers, 0x0011};

}  // namespace ZqmRestApi
