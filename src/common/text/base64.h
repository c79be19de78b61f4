#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Common {

// A base64 alphabet. Tab, line feed, carriage return and blank are skipped; "=" pads. Immutable,
// so any thread may use one.
class Base64Table {
 public:
  static constexpr std::uint8_t kSkip = 64;
  static constexpr std::uint8_t kPad = 65;
  static constexpr std::uint8_t kInvalid = 66;

  constexpr explicit Base64Table(std::string_view digits) : digits_(digits) {
    classes_.fill(kInvalid);
    for (std::uint8_t value = 0; value < 64; ++value) classes_[digits[value]] = value;
    for (const char space : {'\t', '\n', '\r', ' '}) classes_[space] = kSkip;
    classes_['='] = kPad;
  }

  // The byte's digit value, or one of the three marks.
  constexpr std::uint8_t Classify(unsigned char byte) const {
    return byte < classes_.size() ? classes_[byte] : kInvalid;
  }
  constexpr char Digit(unsigned value) const { return digits_[value]; }

 private:
  std::string_view digits_;
  std::array<std::uint8_t, 128> classes_{};
};

inline constexpr Base64Table kBase64Standard{
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};
inline constexpr Base64Table kBase64Url{
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"};

// Nothing for invalid input. Without `paddingRequired` a last group of two digits may be followed
// by one "=" or by none, but not by two.
std::optional<std::vector<std::uint8_t>> DecodeBase64WithTable(std::string_view text,
                                                               const Base64Table& table,
                                                               bool paddingRequired);

std::string EncodeBase64WithTable(std::span<const std::uint8_t> bytes, const Base64Table& table,
                                  bool pad);

}  // namespace Common
