// Bytes written as hexadecimal digits.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Common {

// Appends the byte as two lower-case hexadecimal digits, as "%NN" and "\xNN" write one, to a text
// of bytes or of UTF-16 units.
template <typename Text>
void AppendHexByte(Text& text, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  constexpr int kHighDigit = 4;
  constexpr unsigned kLowDigit = 0xF;
  using Unit = typename Text::value_type;
  text += static_cast<Unit>(kDigits[byte >> kHighDigit]);
  text += static_cast<Unit>(kDigits[byte & kLowDigit]);
}

// Appends the bytes in their order, two digits each, as a digest or a dump is written.
inline void AppendHexBytes(std::string& text, std::span<const unsigned char> bytes) {
  for (const unsigned char byte : bytes) AppendHexByte(text, byte);
}

}  // namespace Common
