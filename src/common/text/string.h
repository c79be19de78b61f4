#pragma once

#include <string>
#include <string_view>

namespace Common {

// The system's text: UTF-16 code units, in which unpaired surrogates may occur.
// A std::string holds UTF-8 unless its owner says otherwise.
using String = std::u16string;
using StringView = std::u16string_view;

// A C string that may be null.
template <typename Char>
constexpr std::basic_string_view<Char> ViewOf(const Char* text) {
  return text != nullptr ? std::basic_string_view<Char>(text) : std::basic_string_view<Char>();
}

}  // namespace Common
