#include "common/text/numbers.h"

#include <algorithm>
#include <charconv>

#include "common/text/strings.h"

namespace Common {
namespace {

constexpr std::size_t kDecimalWidth = 10;
constexpr std::size_t kMaxParsedBytes = 63;

void FormatHex(char16_t* out, std::uint32_t value, int digits, unsigned flags) {
  const bool upper = (flags & kUpperMarker) != 0;
  if ((flags & (kHexPrefix | kHexSuffix)) != 0) *out++ = u'0';
  if ((flags & kHexPrefix) != 0) *out++ = upper ? u'X' : u'x';
  while (digits-- > 0) *out++ = u"0123456789ABCDEF"[value >> 4 * digits & 0xF];
  if ((flags & kHexSuffix) != 0) *out++ = upper ? u'H' : u'h';
  if ((flags & kTerminate) != 0) *out = 0;
}

bool ReadDigits(std::uint64_t& out, StringView digits, unsigned base) {
  out = 0;
  for (const char16_t unit : digits) {
    if (!IsAsciiDigit(unit) && !IsAsciiLetter(unit)) return false;
    const unsigned digit = IsAsciiDigit(unit) ? unit - u'0' : ToAsciiLower(unit) - u'a' + 10;
    if (digit >= base || __builtin_mul_overflow(out, base, &out) ||
        __builtin_add_overflow(out, digit, &out)) {
      return false;
    }
  }
  return !digits.empty();
}

}  // namespace

std::string FormatDecimalU64(std::uint64_t value) { return std::to_string(value); }

std::string FormatHexU64(std::uint64_t value) {
  char text[18] = {'0', 'x'};
  return {text, std::to_chars(text + 2, std::end(text), value, 16).ptr};
}

void FormatDecimal(char16_t* buffer, std::uint32_t value, unsigned flags) {
  const std::string digits = std::to_string(value);
  if ((flags & (kBlankFirst | kAlignRight)) != 0) std::fill_n(buffer, kDecimalWidth, u' ');
  if ((flags & kAlignRight) != 0) buffer += kDecimalWidth - digits.size();
  buffer = std::copy(digits.begin(), digits.end(), buffer);
  if ((flags & kTerminate) != 0) *buffer = 0;
}

void FormatHex8(char16_t* buffer, std::uint8_t value, unsigned flags) {
  FormatHex(buffer, value, 2, flags);
}

void FormatHex16(char16_t* buffer, std::uint16_t value, unsigned flags) {
  FormatHex(buffer, value, 4, flags);
}

void FormatHex32(char16_t* buffer, std::uint32_t value, unsigned flags) {
  FormatHex(buffer, value, 8, flags);
}

bool StringToUInt64(std::uint64_t& out, StringView text, std::uint8_t base) {
  text = text.substr(0, text.find(u'\0'));
  while (text.starts_with(u' ')) text.remove_prefix(1);
  while (text.ends_with(u' ')) text.remove_suffix(1);

  if (base == 10 && !text.empty()) {
    if (ToAsciiLower(text.back()) == u'h') {
      return ReadDigits(out, text.substr(0, text.size() - 1), 16);
    }
    const std::size_t zeros = text.find_first_not_of(u'0');
    if (zeros != 0 && zeros != StringView::npos && ToAsciiLower(text[zeros]) == u'x') {
      return ReadDigits(out, text.substr(zeros + 1), 16);
    }
  }
  return ReadDigits(out, text, base);
}

std::uint64_t ParseDecimal(std::string_view text) {
  return std::strtoull(std::string(text.substr(0, kMaxParsedBytes)).c_str(), nullptr, 10);
}

std::uint32_t ParseDecimal(StringView text, std::size_t offset, std::size_t count) {
  return static_cast<std::uint32_t>(ParseDecimal(NarrowToBytes(text.substr(offset, count))));
}

std::int64_t ConvertValue(const char* text) {
  return text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
}

}  // namespace Common
