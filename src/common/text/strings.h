// Small operations on text that need no locale.
#pragma once

#include <algorithm>
#include <cstdarg>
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

// Outside text as a log line may show it, so that it cannot forge, reorder or hide lines or steer a
// terminal: "\\n", "\\r" and "\\t" for those characters, "\\xNN" for the other ASCII controls, and
// "\\uNNNN", or "\\UNNNNNNNN" beyond U+FFFF, for the C1 controls, the line and paragraph separators
// and every format character (Unicode category Cf, as ICU classifies it: the bidirectional marks,
// overrides and isolates, the zero-width characters, the soft hyphen, the byte-order mark, the
// tags). A byte that is not part of well-formed UTF-8 (common/text/utf8.h ReadCodePoint) is
// "\\xNN", and a unit that is not part of well-formed UTF-16 "\\uNNNN", so the result is
// well-formed. Other characters stay, backslashes included, so escaping twice changes nothing. With
// `keepLineBreaks`, "\\n" stays for a multi-line dump to indent. Every log line passes through it
// where it is formed (common/diagnostics/log.h), so a log site need not call it.
std::string EscapeForLog(std::string_view text, bool keepLineBreaks = false);
String EscapeForLog(StringView text, bool keepLineBreaks = false);

// A URI or a server address as answers, error texts and log lines show it: the password of its
// user part and the value of each query parameter named "password", "passwd" or "pwd", with or
// without "[]", read "***", and the user and the other parameters stay. A name counts as its server
// reads it: with its percent codes decoded, in any case, and up to a NUL. What is stored and sent
// keeps the passwords. The text need not be well-formed; a password of the user part may hold any
// character, so it reaches up to the last '@'. The query starts at the first '?', and a value
// reaches up to the next '&', as the query readers end it (uri/utils.h ParseQueryString), whatever
// comes between: a ';', a '#' or a blank. A ';' starts a parameter as a '&' does.
std::string HidePassword(std::string_view text);
String HidePassword(StringView text);

// True when the whole text matches the pattern, in which `anySequence` stands for any run of units
// and `anyUnit` for exactly one. The empty pattern matches every text.
bool MatchWildcard(StringView text, StringView pattern, char16_t anySequence, char16_t anyUnit);

// Appends the printf-formatted text. Never cuts it; appends nothing when the C library cannot
// format it.
[[gnu::format(printf, 2, 0)]] void AppendFormatted(std::string& text, const char* format,
                                                   std::va_list arguments);

}  // namespace Common
