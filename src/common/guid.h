#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

#include "common/text/string.h"

namespace Common {

// 16 bytes, the integer fields little-endian. Value-initialised, it is the null GUID.
// A plain value: any thread may read it while no thread changes it.
struct Guid {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};

  // Field by field, which is the order of the text forms.
  friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
  constexpr bool IsNull() const { return *this == Guid(); }

  // A constant, written in the text form. A malformed text does not compile.
  static consteval Guid Literal(const char (&text)[37]) {
    const auto hex = [&text](int first, int count) {
      std::uint32_t value = 0;
      for (const char c : std::string_view(text + first, count)) {
        const std::size_t digit = std::string_view("0123456789abcdef").find(c | 0x20);
        value = value << 4 | (digit < 16 ? digit : throw "not a hexadecimal digit");
      }
      return value;
    };
    Guid guid{hex(0, 8), static_cast<std::uint16_t>(hex(9, 4)),
              static_cast<std::uint16_t>(hex(14, 4))};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = hex((i < 2 ? 19 : 20) + 2 * i, 2);
    return guid;
  }
};
static_assert(sizeof(Guid) == 16);

// The text form: 36 characters, upper case, four hyphens, no braces.
void FormatGuid(char (&buffer)[37], const Guid& guid);
std::string GuidToString(const Guid& guid);

// Lenient, as sscanf is: either case, short groups and trailing text pass; braces do not.
// On failure `out` is untouched.
bool StringToGuid(Guid& out, const char* text);
bool StringToGuid(Guid& out, StringView text);

// What StringToGuid reads, or the null GUID.
Guid ParseGuidOrNull(const std::string& text);

// True for the text form in either case, also in braces or with blanks in place of hyphens.
bool IsGuidString(std::string_view text);

// Takes only the text form, in either case. Throws kInvalidGuid.
Guid ToGuid(const std::string& text);
Guid ToGuid(StringView text);

// Kind 0, a random GUID of version 4, is the only kind.
bool GenerateGuid(Guid& out, std::uint32_t kind);
Guid GenerateGuid();

}  // namespace Common
