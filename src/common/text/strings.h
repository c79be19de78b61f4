// Small operations on text that need no locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/string.h"

namespace Common {

// For narrow and UTF-16 units alike.
constexpr bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool IsAsciiSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <typename Char>
constexpr Char ToAsciiLower(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char32_t c) {
  if (IsAsciiDigit(c)) return static_cast<int>(c - '0');
  c = ToAsciiLower(c);
  return c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10) : -1;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoringAsciiCase(StringView a, StringView b);

// Without the ASCII white space at both ends.
std::string Trim(std::string_view text);

// The pieces between the separators, empty ones included; never fewer than one.
std::vector<std::string_view> Split(std::string_view text, char separator);
std::vector<StringView> Split(StringView text, char16_t separator);

// Outside text as a log line may show it, so that it cannot forge or hide lines: "\\n", "\\r" and
// "\\t" for those characters and "\\xNN" for the other ASCII control characters. Other bytes or
// units stay, backslashes included. With `keepLineBreaks`, "\\n" stays for a multi-line dump to
// indent.
std::string EscapeForLog(std::string_view text);
String EscapeForLog(StringView text, bool keepLineBreaks = false);

// A URI or a server address as answers, error texts and log lines show it: the password of its
// user part reads "***", and the user stays. What is stored and sent keeps the password. The text
// need not be well-formed; a password may hold any character, so it reaches up to the last '@'.
std::string HidePassword(std::string_view text);
String HidePassword(StringView text);

// True when the whole text matches the pattern, in which `anySequence` stands for any run of units
// and `anyUnit` for exactly one. The empty pattern matches every text.
bool MatchWildcard(StringView text, StringView pattern, char16_t anySequence, char16_t anyUnit);

}  // namespace Common
