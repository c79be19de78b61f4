#include "common/text/strings.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include <unicode/uchar.h>

#include "common/text/utf8.h"

namespace Common {
namespace {

template <typename View>
bool EqualIgnoringCase(View a, View b) {
  return std::ranges::equal(a, b,
                            [](auto x, auto y) { return ToAsciiLower(x) == ToAsciiLower(y); });
}

template <typename View>
std::vector<View> SplitAt(View text, typename View::value_type separator) {
  std::vector<View> pieces;
  for (std::size_t end; (end = text.find(separator)) != View::npos; text.remove_prefix(end + 1)) {
    pieces.push_back(text.substr(0, end));
  }
  pieces.push_back(text);
  return pieces;
}

constexpr char32_t kFirstBeyondAscii = 0x80;
constexpr char32_t kFirstSupplementary = 0x10000;

// What a terminal shows as text, by the character's Unicode general category: no control (C0, DEL
// and C1), no line or paragraph separator, and no format character, which may reorder the text
// around it or hide itself (the bidirectional marks, overrides and isolates, the zero-width
// characters, the soft hyphen, the byte-order mark, the tags).
bool IsShownAsText(char32_t point) {
  constexpr char32_t kDelete = 0x7F;
  if (point < kFirstBeyondAscii) return point >= ' ' && point != kDelete;
  switch (u_charType(static_cast<UChar32>(point))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

// "\\xNN" for a byte, "\\uNNNN" for a UTF-16 unit or a character below U+10000, "\\UNNNNNNNN" for
// one beyond.
template <typename Text>
void AppendHex(Text& out, char letter, int digits, char32_t code) {
  constexpr char kHex[] = "0123456789ABCDEF";
  constexpr int kBitsPerDigit = 4;
  out += '\\';
  out += letter;
  for (int shift = (digits - 1) * kBitsPerDigit; shift >= 0; shift -= kBitsPerDigit) {
    out += kHex[code >> shift & 0xF];
  }
}

template <typename Text>
void AppendByteOrUnit(Text& out, char32_t code, bool isByte) {
  constexpr int kByteDigits = 2;
  constexpr int kUnitDigits = 4;
  AppendHex(out, isByte ? 'x' : 'u', isByte ? kByteDigits : kUnitDigits, code);
}

// A character that IsShownAsText refuses.
template <typename Text>
void AppendEscaped(Text& out, char32_t point) {
  constexpr int kPointDigits = 8;
  constexpr std::pair<char32_t, char> kNamed[] = {{'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};
  if (const auto* named = std::ranges::find(kNamed, point, &std::pair<char32_t, char>::first);
      named != std::end(kNamed)) {
    out += '\\';
    out += named->second;
  } else if (point >= kFirstSupplementary) {
    AppendHex(out, 'U', kPointDigits, point);
  } else {
    AppendByteOrUnit(out, point, /*isByte=*/point < kFirstBeyondAscii);
  }
}

template <typename Text>
Text EscapeControls(std::basic_string_view<typename Text::value_type> text, bool keepLineBreaks) {
  // What is not UTF-8 or UTF-16 is shown as its bytes or units, one by one.
  constexpr bool kIsNarrow = sizeof(typename Text::value_type) == 1;
  Text escaped;
  escaped.reserve(text.size());
  while (!text.empty()) {
    const auto [point, length, valid] = ReadCodePoint(text);
    if (!valid) {
      AppendByteOrUnit(escaped, point, /*isByte=*/kIsNarrow);
    } else if (IsShownAsText(point) || (keepLineBreaks && point == '\n')) {
      escaped.append(text.substr(0, length));
    } else {
      AppendEscaped(escaped, point);
    }
    text.remove_prefix(length);
  }
  return escaped;
}

template <typename Text>
void HideUserPassword(Text& shown) {
  using Char = typename Text::value_type;
  constexpr Char kSchemeEnd[] = {':', '/', '/', 0};
  constexpr Char kHidden[] = {'*', '*', '*', 0};
  std::size_t colon = shown.find(':');
  if (colon != Text::npos &&
      std::basic_string_view<Char>(shown).substr(colon).starts_with(kSchemeEnd)) {
    colon = shown.find(':', colon + 1);
  }
  const std::size_t at = shown.rfind('@');
  if (at != Text::npos && colon < at) shown.replace(colon + 1, at - colon - 1, kHidden);
}

// The names of a password parameter, as its server reads them: decoded, in lower case, and up to a
// NUL. Each may end in "[]".
constexpr std::string_view kPasswordNames[] = {"password", "passwd", "pwd"};
constexpr std::string_view kListSuffix = "[]";

template <typename Char>
bool NamesPassword(std::basic_string_view<Char> name) {
  constexpr std::size_t kLongest =
      std::ranges::max(kPasswordNames, {}, &std::string_view::size).size() + kListSuffix.size();
  constexpr char kNoNameUnit = static_cast<char>(kFirstBeyondAscii);
  std::string decoded;
  for (std::size_t i = 0; i < name.size() && decoded.size() <= kLongest; ++i) {
    char32_t c = name[i];
    if (c == '%' && i + 2 < name.size() && HexDigitValue(name[i + 1]) >= 0 &&
        HexDigitValue(name[i + 2]) >= 0) {
      c = static_cast<char32_t>(HexDigitValue(name[i + 1]) * 16 + HexDigitValue(name[i + 2]));
      i += 2;
    }
    if (c == 0) break;
    decoded += c < kFirstBeyondAscii ? static_cast<char>(ToAsciiLower(c)) : kNoNameUnit;
  }
  std::string_view shown = decoded;
  if (shown.ends_with(kListSuffix)) shown.remove_suffix(kListSuffix.size());
  return std::ranges::find(kPasswordNames, shown) != std::end(kPasswordNames);
}

// The query starts at the first '?' and a value reaches up to the next '&', as the query readers
// read it (uri/utils.h ParseQueryString, and the host's). Within a parameter, a ';' also starts
// one, for the servers that separate with it; a value named there reaches up to the next '&' as
// well.
template <typename Text>
void HideQueryPasswords(Text& shown) {
  using Char = typename Text::value_type;
  using View = std::basic_string_view<Char>;
  constexpr Char kHidden[] = {'*', '*', '*', 0};
  constexpr Char kNameEnds[] = {'=', ';', '&', 0};
  std::size_t start = shown.find('?');
  while (start != Text::npos) {
    ++start;
    const std::size_t name = shown.find_first_of(kNameEnds, start);
    if (name == Text::npos) return;
    const std::size_t end = std::min(shown.find('&', name), shown.size());
    if (shown[name] == '=' && NamesPassword(View(shown).substr(start, name - start))) {
      shown.replace(name + 1, end - name - 1, kHidden);
      start = shown.find('&', name);
    } else {
      start = shown[name] == '=' ? shown.find_first_of(kNameEnds + 1, name) : name;
    }
  }
}

template <typename Text>
Text HidePasswords(std::basic_string_view<typename Text::value_type> text) {
  Text shown(text);
  HideUserPassword(shown);
  HideQueryPasswords(shown);
  return shown;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(a, b);
}

bool EqualsIgnoringAsciiCase(StringView a, StringView b) { return EqualIgnoringCase(a, b); }

std::string Trim(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  return SplitAt(text, separator);
}

std::vector<StringView> Split(StringView text, char16_t separator) {
  return SplitAt(text, separator);
}

std::string EscapeForLog(std::string_view text, bool keepLineBreaks) {
  return EscapeControls<std::string>(text, keepLineBreaks);
}

String EscapeForLog(StringView text, bool keepLineBreaks) {
  return EscapeControls<String>(text, keepLineBreaks);
}

std::string HidePassword(std::string_view text) { return HidePasswords<std::string>(text); }

String HidePassword(StringView text) { return HidePasswords<String>(text); }

bool MatchWildcard(StringView text, StringView pattern, char16_t anySequence, char16_t anyUnit) {
  if (pattern.empty()) return true;

  // Only the latest anySequence is ever widened: `resume` is the pattern position after it, and
  // `taken` the end of the text that it has swallowed.
  std::size_t resume = StringView::npos;
  std::size_t taken = 0;
  std::size_t p = 0;
  for (std::size_t t = 0; t < text.size();) {
    if (p < pattern.size() && pattern[p] == anySequence) {
      resume = ++p;
      taken = t;
    } else if (p < pattern.size() && (pattern[p] == anyUnit || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (resume != StringView::npos) {
      p = resume;
      t = ++taken;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of(anySequence, p) == StringView::npos;
}

void AppendFormatted(std::string& text, const char* format, std::va_list arguments) {
  std::va_list measured;
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length < 0) return;

  const std::size_t start = text.size();
  text.resize(start + length);
  std::vsnprintf(&text[start], length + std::size_t{1}, format, arguments);
}

}  // namespace Common
