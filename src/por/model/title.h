#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/text/utf8.h"

namespace Por {

constexpr std::uint64_t HashName(const char* bytes, std::int32_t length) {
  std::uint64_t hash = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    hash ^= (hash << 6) + (hash >> 2) + 0x9E3779B9 + static_cast<unsigned char>(bytes[i]);
  }
  return hash;
}

// The name of a property or trait: UTF-8 text, compared byte by byte.
//
// A title made from a literal only points at it, costs nothing to copy and can be a constant:
// `inline constexpr Por::Title kPort = "Port";`. Any other title owns a copy of its text. A value
// that shares nothing, so copies may be used on different threads.
class Title {
 public:
  constexpr Title() = default;

  // Being consteval, this cannot capture an array that would not outlive the title. A template that
  // forwards a literal must therefore take a Title or a std::string_view.
  template <std::size_t N>
  consteval Title(const char (&literal)[N]) : text_(literal), hash_(HashName(literal, N)) {}

  // These copy the text up to its first NUL.
  template <std::convertible_to<std::string_view> Text>
    requires(!std::same_as<std::remove_extent_t<std::remove_reference_t<Text>>, const char>)
  Title(Text&& text) : text_(Duplicate(text)), owned_(true) {}
  template <std::convertible_to<Common::StringView> Text>
  Title(const Text& text) : Title(Common::ConvertToUtf8(text)) {}

  // Points at the text, which must outlive this title and every copy of it.
  static constexpr Title Borrow(const char* text) {
    Title title;
    title.text_ = text;
    return title;
  }

  constexpr Title(const Title& other)
      : text_(other.owned_ ? Duplicate(other.text_) : other.text_),
        hash_(other.hash_),
        owned_(other.owned_) {}
  constexpr Title(Title&& other) noexcept { Swap(other); }
  constexpr Title& operator=(Title other) noexcept {
    Swap(other);
    return *this;
  }
  constexpr ~Title() {
    if (owned_) Free(text_);
  }

  // Never null.
  constexpr const char* GetText() const { return text_; }
  // Of the literal with its NUL; 0 for any other title. It takes no part in comparisons.
  constexpr std::uint64_t GetHash() const { return hash_; }
  // The text that made the title, where it was UTF-16.
  Common::String ToString() const { return Common::ConvertBackToUtf16(text_); }

  // As strcmp orders them. Most names that are compared differ in their first byte, which spares
  // the call.
  friend std::strong_ordering operator<=>(const Title& a, const Title& b) {
    const auto first = static_cast<unsigned char>(a.text_[0]);
    const auto other = static_cast<unsigned char>(b.text_[0]);
    if (first != other || first == 0) return first <=> other;
    return std::strcmp(a.text_ + 1, b.text_ + 1) <=> 0;
  }
  friend bool operator==(const Title& a, const Title& b) { return std::is_eq(a <=> b); }

 private:
  static const char* Duplicate(std::string_view text);
  static void Free(const char* text) noexcept;

  constexpr void Swap(Title& other) noexcept {
    std::swap(text_, other.text_);
    std::swap(hash_, other.hash_);
    std::swap(owned_, other.owned_);
  }

  const char* text_ = "";
  std::uint64_t hash_ = 0;
  bool owned_ = false;
};

}  // namespace Por
