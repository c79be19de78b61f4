#pragma once

#include <cstdint>

namespace Http::Status {

inline constexpr std::uint16_t kOk = 200;
inline constexpr std::uint16_t kNoContent = 204;
inline constexpr std::uint16_t kBadRequest = 400;
inline constexpr std::uint16_t kUnauthorized = 401;
inline constexpr std::uint16_t kForbidden = 403;
inline constexpr std::uint16_t kNotFound = 404;
inline constexpr std::uint16_t kNotAcceptable = 406;
inline constexpr std::uint16_t kConflict = 409;
inline constexpr std::uint16_t kInternalServerError = 500;
inline constexpr std::uint16_t kNotImplemented = 501;
inline constexpr std::uint16_t kBadGateway = 502;
inline constexpr std::uint16_t kServiceUnavailable = 503;

constexpr bool IsSuccess(std::int64_t status) { return status >= 200 && status <= 299; }

}  // namespace Http::Status
