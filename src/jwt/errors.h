#pragma once

#include "common/error/error_code.h"

namespace Network::JWT {

inline constexpr Common::ErrorCode kUnsupportedAlgorithm{Common::Facility::Jwt, 0x0001};
inline constexpr Common::ErrorCode kUnusableKey{Common::Facility::Jwt, 0x0002};
inline constexpr Common::ErrorCode kSignatureFailed{Common::Facility::Jwt, 0x0003};
// Also for a missing claim, which the field "field" names, and for a wrong signature.
inline constexpr Common::ErrorCode kMalformedToken{Common::Facility::Jwt, 0x0006};
inline constexpr Common::ErrorCode kTokenExpired{Common::Facility::Jwt, 0x0007};
inline constexpr Common::ErrorCode kTokenNotYetValid{Common::Facility::Jwt, 0x0008};
inline constexpr Common::ErrorCode kAudienceMismatch{Common::Facility::Jwt, 0x0009};
inline constexpr Common::ErrorCode kIssuerMismatch{Common::Facility::Jwt, 0x000A};

}  // namespace Network::JWT
