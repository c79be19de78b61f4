#pragma once

#include "common/error/error_code.h"

namespace Http::Curl {

// The exchange failed. The cause is LibraryCode of libcurl's result.
inline constexpr Common::ErrorCode kRequestFailed{Common::Facility::HttpClient, 0x0001};
inline constexpr Common::ErrorCode kCaLocationUnknown{Common::Facility::HttpClient, 0x0002};
// Only traced; no failure.
inline constexpr Common::ErrorCode kCaLocationFound{Common::Facility::HttpClient, 0x0003};
inline constexpr Common::ErrorCode kInitFailed{Common::Facility::HttpClient, 0x0007};
inline constexpr Common::ErrorCode kEscapeFailed{Common::Facility::HttpClient, 0x0008};
// The cause of kRequestFailed for a redirect to another scheme, host or port that the request may
// not follow. libcurl failed in nothing, so the request's curlResult is 0.
inline constexpr Common::ErrorCode kRedirectLeavesOrigin{Common::Facility::HttpClient, 0x0009};
inline constexpr Common::ErrorCode kTlsFailed{Common::Facility::HttpClient, 0xFFFF};

constexpr Common::ErrorCode LibraryCode(int curlResult) {
  return {Common::Facility::Curl, static_cast<std::uint16_t>(curlResult)};
}

}  // namespace Http::Curl
