// The conversions between UTF-16 names and the file system's bytes, which are taken as UTF-8.
//
// Every byte string survives the round trip: a byte b that is not part of a valid sequence becomes
// the escape unit U+F800 | b. Both functions stop at the first NUL and are thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "common/text/string.h"

namespace File {

// Empty when the name holds an unpaired surrogate.
std::string ConvertStringToFileName(Common::StringView name);

Common::String ConvertFileNameToString(std::string_view name);

}  // namespace File
