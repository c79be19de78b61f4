#include "file/file_name.h"

#include <array>
#include <cstdint>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

// The platform's character set is fixed, so there is no converter to open, share or lock.
static_assert(U_CHARSET_IS_UTF8);

namespace File {
namespace {

constexpr char16_t kEscapeBase = 0xF800;

constexpr bool IsEscape(UChar32 c) {
  return c >= (kEscapeBase | 0x80) && c <= (kEscapeBase | 0xFF);
}

}  // namespace

std::string ConvertStringToFileName(Common::StringView name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (std::size_t next = 0; next < name.size() && name[next] != 0;) {
    UChar32 c = 0;
    U16_NEXT(name, next, name.size(), c);
    if (U_IS_SURROGATE(c)) return {};
    if (IsEscape(c)) {
      bytes += static_cast<char>(c);
    } else {
      std::array<char, U8_MAX_LENGTH> sequence{};
      std::size_t length = 0;
      U8_APPEND_UNSAFE(sequence, length, c);
      bytes.append(sequence.data(), length);
    }
  }
  return bytes;
}

Common::String ConvertFileNameToString(std::string_view name) {
  Common::String text;
  text.reserve(name.size());
  for (std::size_t next = 0; next < name.size() && name[next] != 0;) {
    const std::size_t start = next;
    UChar32 c = 0;
    U8_NEXT(name, next, name.size(), c);
    // A real character among the escape units is escaped too; it would come back as one byte.
    if (c < 0 || IsEscape(c)) {
      for (const unsigned char byte : name.substr(start, next - start)) {
        text += static_cast<char16_t>(kEscapeBase | byte);
      }
    } else if (U_IS_BMP(c)) {
      text += static_cast<char16_t>(c);
    } else {
      text += {U16_LEAD(c), U16_TRAIL(c)};
    }
  }
  return text;
}

}  // namespace File
