// Bytes written as hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace Common {

// Appends the byte as two lower-case hexadecimal digits, as "%NN" and "\xNN" write one.
inline void AppendHexByte(std::string& text, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  constexpr int kHighDigit = 4;
  constexpr unsigned kLowDigit = 0xF;
  text += kDigits[byte >> kHighDigit];
  text += kDigits[byte & kLowDigit];
}

}  // namespace Common
