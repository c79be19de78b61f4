// The codes of the request layer. Anywhere in an error's chain they decide the HTTP status.
#pragma once

#include "common/error/error_code.h"

namespace Http {

inline constexpr Common::ErrorCode kBadRequest{Common::Facility::RestApi, 0x0001};      // 400
inline constexpr Common::ErrorCode kWrongFormat{Common::Facility::RestApi, 0x0002};     // 400
inline constexpr Common::ErrorCode kNotImplemented{Common::Facility::RestApi, 0x0006};  // 501
inline constexpr Common::ErrorCode kNotFound{Common::Facility::RestApi, 0x000B};        // 404
inline constexpr Common::ErrorCode kConflict{Common::Facility::RestApi, 0x000D};        // 409
inline constexpr Common::ErrorCode kForbidden{Common::Facility::RestApi, 0x0010};       // 403

// These leave the status to their causes.
inline constexpr Common::ErrorCode kHandlerFailed{Common::Facility::RestApi, 0x0003};
inline constexpr Common::ErrorCode kRequestNotAllowed{Common::Facility::RestApi, 0x000A};
inline constexpr Common::ErrorCode kRequestFailed{Common::Facility::RestApi, 0x0011};

}  // namespace Http
