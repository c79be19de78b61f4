// Numbers to text and back.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text/string.h"
#include "common/text/utf8.h"

namespace Common {

std::string FormatDecimalU64(std::uint64_t value);
// "0x" and lower-case digits without leading zeros.
std::string FormatHexU64(std::uint64_t value);

// Flags of the fixed-form writers below.
enum NumberFormat : unsigned {
  kAlignRight = 1,    // Decimal: blanks in place of leading zeros, ten units in all.
  kBlankFirst = 2,    // Decimal: fills ten units with blanks before writing.
  kTerminate = 4,     // A NUL after the last unit.
  kUpperMarker = 16,  // Hexadecimal: "X" and "H" in place of "x" and "h".
  kHexPrefix = 32,    // Hexadecimal: "0x" in front.
  kHexSuffix = 64,    // Hexadecimal: "0" in front and "h" behind.
};

// Enough for each of these writers with any flags.
inline constexpr std::size_t kNumberBufferSize = 12;

void FormatDecimal(char16_t* buffer, std::uint32_t value, unsigned flags);
// Two, four and eight upper-case digits.
void FormatHex8(char16_t* buffer, std::uint8_t value, unsigned flags);
void FormatHex16(char16_t* buffer, std::uint16_t value, unsigned flags);
void FormatHex32(char16_t* buffer, std::uint32_t value, unsigned flags);

// Reads an unsigned number between optional blanks. In base 10, "0x1A" and "1Ah" are read as
// hexadecimal. False for anything else and on overflow.
bool StringToUInt64(std::uint64_t& out, StringView text, std::uint8_t base);

// Reads the first 63 bytes as strtoull does; what is no number gives 0.
std::uint64_t ParseDecimal(std::string_view text);
std::uint32_t ParseDecimal(StringView text, std::size_t offset, std::size_t count);

// The conversions of setting values. They never fail: what is no number gives 0, and a number that
// is too large for the target is cut to its width.
inline std::string ConvertValue(const char16_t* text) { return ToUtf8String(text); }
std::int64_t ConvertValue(const char* text);
template <std::unsigned_integral Target>
Target ConvertValue(const String& text) {
  return static_cast<Target>(std::strtoull(NarrowToBytes(text).c_str(), nullptr, 10));
}

}  // namespace Common
