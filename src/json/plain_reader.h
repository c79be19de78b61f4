// The reader of exactly one JSON object, such as a segment of a token.
#pragma once

#include <string_view>

#include <json/forwards.h>

namespace StrictJson {

// Reads a text that is exactly one JSON object, with each member named once, into `out`, and
// returns true. Any other text returns false and leaves `out` as it was.
//
// JSON is read by its grammar alone: no comment, no trailing comma or text, no byte order mark, no
// control character in a string, no number that its grammar does not write (a "+" or a leading
// zero), and strings of UTF-8 whose escapes name characters, a high surrogate always followed by a
// low one. Between the tokens stand only spaces, tabs, line feeds and carriage returns. Values nest
// at most kMaxPlainDepth deep.
//
// Values are typed as jsoncpp's reader types them: an integer that fits in 64 bits signed is
// Json::Int64, a larger one that fits in 64 bits unsigned is Json::UInt64, and any other number is
// a double, with a number too large for one refused.
bool ReadPlainObject(std::string_view text, Json::Value& out);

inline constexpr int kMaxPlainDepth = 64;

}  // namespace StrictJson
