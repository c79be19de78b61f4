// A quick reader for the plain JSON that most writers produce, such as the segments of a token.
#pragma once

#include <string_view>

#include <json/forwards.h>

namespace StrictJson {

// Reads a text that is one object of plain JSON, with each member named once, into `out`, to the
// value that ParseUniqueMembers reads, and returns true. Any other text returns false and leaves
// `out` as it was, for the general reader to judge; this one refuses nothing on its own.
//
// Plain JSON is objects, arrays, true, false, null, integers of at most 18 digits without a leading
// zero or a "-0", and strings without escapes or control characters, separated by spaces, tabs,
// line feeds and carriage returns, nested at most kMaxPlainDepth deep, and nothing after the
// object.
bool ReadPlainObject(std::string_view text, Json::Value& out);

inline constexpr int kMaxPlainDepth = 64;

}  // namespace StrictJson
