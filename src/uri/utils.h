// Percent coding and query strings. Failures are thrown as Common::Error (uri/errors.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/text/string.h"

namespace Common {

// What EncodeSymbols lets through besides letters, digits and !$'()*,-._|~
enum AllowedSymbols : std::uint32_t {
  AllowNone = 0,
  AllowSlashes = 0x001,  // Both '/' and '\'.
  AllowQuestion = 0x002,
  AllowColon = 0x004,
  AllowAmpersand = 0x008,
  AllowEquals = 0x010,
  AllowPlus = 0x020,
  AllowAt = 0x040,
  AllowPercent = 0x080,
  AllowSemicolon = 0x100,
};

inline constexpr StringView kPathSeparators = u"/\\";
constexpr bool IsPathSeparator(char32_t c) { return c == '/' || c == '\\'; }

// From UTF-8. Throws kUriNotUtf8.
String ToString(std::string_view utf8);

// Throws kNotHexDigit.
int StringToHexDigit(char symbol);

// Writes the other bytes of the text's UTF-8 form as "%" and two lower-case digits.
String EncodeSymbols(StringView text, std::uint32_t allowed);

// A '+' stays, and so does a '%' too close to the end. Throws kBadEscape.
std::string DecodeSymbols(std::string_view text);

// Throws kBadEscape and kUriNotUtf8.
String DecodeEscapedString(StringView text);

using QueryMap = std::map<String, String, std::less<>>;

enum class QueryKeys { AsWritten, LowerCase };

// "key=value&key=value" with the values, but not the keys, encoded.
String MakeQueryString(const QueryMap& query);

// Replaces the content of `query`. A key ends only at '=' and is not decoded; the first of equal
// keys wins, and empty keys are dropped. When a value does not decode, `query` keeps the pairs
// before it.
void ParseQueryString(StringView text, QueryMap& query, QueryKeys keys = QueryKeys::AsWritten);
QueryMap ParseQueryString(StringView text);

// Empty when the key is absent.
String GetQueryValue(const QueryMap& query, StringView key);

}  // namespace Common
