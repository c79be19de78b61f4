#include "common/guid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/diagnostics/assert.h"
#include "common/error/error.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/system/random.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"

namespace Common {
namespace {

constexpr std::string_view kTextShape = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";

// Writes the value's `digits` hexadecimal digits, most significant first, and returns the end.
char* WriteHex(char* out, std::uint32_t value, int digits) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = kDigits[value >> shift & 0xF];
  return out;
}

// Reads a text that begins with the text form, in either case, as sscanf would but at a fraction
// of its cost. False for any other text.
bool ReadTextForm(const char* text, Guid& out) {
  const std::string_view form(text, strnlen(text, kTextShape.size()));
  if (!std::ranges::equal(form, kTextShape, [](char c, char shape) {
        return shape == '-' ? c == '-' : HexDigitValue(c) >= 0;
      })) {
    return false;
  }
  const auto hex = [form](std::size_t first, std::size_t count) {
    std::uint32_t value = 0;
    for (const char c : form.substr(first, count)) value = value << 4 | HexDigitValue(c);
    return value;
  };
  out.Data1 = hex(0, 8);
  out.Data2 = static_cast<std::uint16_t>(hex(9, 4));
  out.Data3 = static_cast<std::uint16_t>(hex(14, 4));
  for (std::size_t i = 0; i < out.Data4.size(); ++i) {
    out.Data4[i] = static_cast<std::uint8_t>(hex((i < 2 ? 19 : 20) + 2 * i, 2));
  }
  return true;
}

}  // namespace

void FormatGuid(char (&buffer)[37], const Guid& guid) {
  char* out = WriteHex(buffer, guid.Data1, 8);
  *out++ = '-';
  out = WriteHex(out, guid.Data2, 4);
  *out++ = '-';
  out = WriteHex(out, guid.Data3, 4);
  for (std::size_t i = 0; i < guid.Data4.size(); ++i) {
    if (i == 0 || i == 2) *out++ = '-';
    out = WriteHex(out, guid.Data4[i], 2);
  }
  *out = '\0';
}

std::string GuidToString(const Guid& guid) {
  char text[37];
  FormatGuid(text, guid);
  return text;
}

bool StringToGuid(Guid& out, const char* t) {
  if (!ZQM_VERIFY(t)) return false;
  if (ReadTextForm(t, out)) return true;
  Guid guid;
  unsigned b[8];
  if (std::sscanf(t, "%8X-%4hX-%4hX-%2X%2X-%2X%2X%2X%2X%2X%2X", &guid.Data1, &guid.Data2,
                  &guid.Data3, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 11) {
    return false;
  }
  std::ranges::copy(b, guid.Data4.begin());
  out = guid;
  return true;
}

bool StringToGuid(Guid& out, StringView text) {
  return StringToGuid(out, ConvertToUtf8(text).c_str());
}

Guid ParseGuidOrNull(const std::string& text) {
  Guid guid;
  StringToGuid(guid, text.c_str());
  return guid;
}

bool IsGuidString(std::string_view text) {
  if (text.starts_with('{') && text.ends_with('}')) text = text.substr(1, text.size() - 2);
  return std::ranges::equal(text, kTextShape, [](char c, char shape) {
    return shape == '-' ? c == '-' || c == ' ' : HexDigitValue(c) >= 0;
  });
}

Guid ToGuid(const std::string& text) {
  Guid guid;
  if (!IsGuidString(text) || !StringToGuid(guid, text.c_str())) {
    throw Error(kInvalidGuid, FormatMessage(InvalidGuidKey, WidenToString(text)));
  }
  return guid;
}

Guid ToGuid(StringView text) { return ToGuid(ConvertToUtf8(text)); }

bool GenerateGuid(Guid& out, std::uint32_t kind) {
  if (kind != 0) return ZQM_VERIFY(false);
  out = GenerateGuid();
  return true;
}

Guid GenerateGuid() {
  Guid guid;
  GenerateRandom(&guid, sizeof guid, /*strict=*/false);
  guid.Data4[0] = (guid.Data4[0] & 0x3F) | 0x80;
  guid.Data3 = (guid.Data3 & 0x0FFF) | 0x4000;
  return guid;
}

}  // namespace Common
