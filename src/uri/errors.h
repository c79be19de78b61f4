#pragma once

#include "common/error/error_code.h"

namespace Common {

// All but the first carry the offending text in the field "string" or "symbol".
inline constexpr ErrorCode kEmptyUri{Facility::Uri, 0x0001};
inline constexpr ErrorCode kMalformedUri{Facility::Uri, 0x0002};
inline constexpr ErrorCode kUriNotUtf8{Facility::Uri, 0x0003};
inline constexpr ErrorCode kAmbiguousUriPath{Facility::Uri, 0x0004};
inline constexpr ErrorCode kNotHexDigit{Facility::Uri, 0x0005};
inline constexpr ErrorCode kBadEscape{Facility::Uri, 0x0006};

}  // namespace Common
