#include "common/text/base64.h"

namespace Common {

std::optional<std::vector<std::uint8_t>> DecodeBase64WithTable(std::string_view text,
                                                               const Base64Table& table,
                                                               bool paddingRequired) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  std::size_t digits = 0;
  std::size_t pads = 0;
  for (const char byte : text) {
    const std::uint8_t value = table.Classify(byte);
    if (value == Base64Table::kSkip) continue;
    if (value == Base64Table::kPad) {
      ++pads;
      continue;
    }
    if (value == Base64Table::kInvalid || pads != 0) return std::nullopt;
    bits = bits << 6 | value;
    // Each digit but the first of a group completes a byte.
    if (const std::size_t place = digits++ % 4; place != 0) {
      bytes.push_back(bits >> (6 - 2 * place));
    }
  }

  const std::size_t pending = digits % 4;
  if (pending == 1) return std::nullopt;
  const std::size_t missing = (4 - pending) % 4;
  const bool padded = paddingRequired ? pads == missing : pads <= (missing != 0 ? 1U : 0U);
  return padded ? std::optional(std::move(bytes)) : std::nullopt;
}

std::string EncodeBase64WithTable(std::span<const std::uint8_t> bytes, const Base64Table& table,
                                  bool pad) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::uint32_t bits = 0;
  int pending = 0;
  for (const std::uint8_t byte : bytes) {
    bits = bits << 8 | byte;
    for (pending += 8; pending >= 6; pending -= 6) {
      text += table.Digit(bits >> (pending - 6) & 0x3F);
    }
  }
  if (pending != 0) text += table.Digit(bits << (6 - pending) & 0x3F);
  while (pad && text.size() % 4 != 0) text += '=';
  return text;
}

}  // namespace Common
