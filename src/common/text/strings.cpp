#include "common/text/strings.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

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

template <typename Text>
Text EscapeControls(std::basic_string_view<typename Text::value_type> text, bool keepLineBreaks) {
  constexpr char kHex[] = "0123456789ABCDEF";
  Text escaped;
  escaped.reserve(text.size());
  for (const auto unit : text) {
    const auto code = static_cast<std::uint32_t>(
        static_cast<std::make_unsigned_t<typename Text::value_type>>(unit));
    const bool isControl = code < 0x20 || code == 0x7F;
    if (!isControl || (keepLineBreaks && code == '\n')) {
      escaped += unit;
      continue;
    }
    escaped += '\\';
    switch (code) {
      case '\n':
        escaped += 'n';
        break;
      case '\r':
        escaped += 'r';
        break;
      case '\t':
        escaped += 't';
        break;
      default:
        escaped += 'x';
        escaped += kHex[code >> 4];
        escaped += kHex[code & 0xF];
    }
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

// Whether a parameter's name reads "password" in any case once its percent codes are decoded, as
// the server that receives it reads it.
template <typename Char>
bool NamesPassword(std::basic_string_view<Char> name) {
  constexpr std::string_view kPassword = "password";
  std::size_t matched = 0;
  for (std::size_t i = 0; i < name.size(); ++i, ++matched) {
    char32_t c = name[i];
    if (c == '%' && i + 2 < name.size() && HexDigitValue(name[i + 1]) >= 0 &&
        HexDigitValue(name[i + 2]) >= 0) {
      c = static_cast<char32_t>(HexDigitValue(name[i + 1]) * 16 + HexDigitValue(name[i + 2]));
      i += 2;
    }
    if (matched == kPassword.size() ||
        ToAsciiLower(c) != static_cast<char32_t>(kPassword[matched])) {
      return false;
    }
  }
  return matched == kPassword.size();
}

// Each parameter of the query, which starts at the first '?' and ends at a '#' or a blank.
template <typename Text>
void HideQueryPasswords(Text& shown) {
  using Char = typename Text::value_type;
  using View = std::basic_string_view<Char>;
  constexpr Char kHidden[] = {'*', '*', '*', 0};
  constexpr Char kValueEnds[] = {'&', '#', ' ', 0};
  std::size_t start = shown.find('?');
  while (start != Text::npos) {
    ++start;
    std::size_t end = shown.find_first_of(kValueEnds, start);
    const View parameter = View(shown).substr(start, end - start);
    if (const std::size_t equals = parameter.find('=');
        equals != View::npos && NamesPassword(parameter.substr(0, equals))) {
      const std::size_t value = start + equals + 1;
      shown.replace(value, parameter.size() - equals - 1, kHidden);
      end = shown.find_first_of(kValueEnds, value);
    }
    start = end != Text::npos && shown[end] == '&' ? end : Text::npos;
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
