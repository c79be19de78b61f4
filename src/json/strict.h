// The one set of readers for JSON values. jsoncpp's own accessors convert by other rules (they give
// the text of a number, for one), so no other code calls them on outside input.
//
//   reader     null   integer    real                 boolean   string      array, object
//   AsBool     false  not 0      not 0.0              itself    not empty   not empty
//   AsInt ...  0      in range   in range, truncated  0 or 1    throws      throws
//   AsDouble   0.0    converted  itself               0.0, 1.0  throws      throws
//   AsString   ""     throws     throws               its word  itself      throws
//
// A value that does not convert throws std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace StrictJson {

bool AsBool(const Json::Value& value);
std::int32_t AsInt(const Json::Value& value);
std::uint32_t AsUInt(const Json::Value& value);
std::int64_t AsInt64(const Json::Value& value);
std::uint64_t AsUInt64(const Json::Value& value);
double AsDouble(const Json::Value& value);
std::string AsString(const Json::Value& value);
// Only for a string. Lives as long as the value.
const char* AsCString(const Json::Value& value);

// A boolean counts as a number, and null as an empty array and an empty object.
bool IsNumeric(const Json::Value& value);
bool IsArray(const Json::Value& value);
bool IsObject(const Json::Value& value);

// Null for a missing member. These throw unless IsObject(object).
const Json::Value& Member(const Json::Value& object, std::string_view name);
bool HasMember(const Json::Value& object, std::string_view name);
// In ascending byte order.
std::vector<std::string> MemberNames(const Json::Value& object);

// Reads the first value of the text; comments are allowed and what follows is ignored. On failure,
// too deep a nesting included, `errors` gets the reader's messages if it is not null.
bool Parse(std::string_view text, Json::Value& out, std::string* errors = nullptr);
// For exactly one object of strict JSON, such as a segment of a token, see json/plain_reader.h.

// One line, and indented lines. Both end with a line feed.
std::string WriteCompact(const Json::Value& value);
std::string WriteStyled(const Json::Value& value);
// The line of WriteCompact without its line feed, appended: as the value is written inside a
// compact document.
void AppendCompact(const Json::Value& value, std::string& text);
// A string and integers as AppendCompact writes them, for text written without a Json::Value.
void AppendQuoted(std::string_view value, std::string& text);
void AppendInteger(std::int64_t value, std::string& text);
void AppendInteger(std::uint64_t value, std::string& text);

}  // namespace StrictJson
