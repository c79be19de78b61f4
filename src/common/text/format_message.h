#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/text/message_key.h"
#include "common/text/utf8.h"

namespace Common {

// Replaces {0}, {1} ... by the arguments. Inserted text is not scanned again, and the first
// placeholder without an argument ends the replacing.
std::string FormatMessageList(std::string_view pattern, std::span<const std::string> arguments);
String FormatMessageList(StringView pattern, std::span<const String> arguments);

namespace Detail {

inline String WideArgument(StringView text) { return String(text); }
inline String WideArgument(std::string_view text) { return ToUtf16String(text); }
String WideArgument(std::integral auto number) { return WidenToString(std::to_string(number)); }

inline std::string NarrowArgument(StringView text) { return ConvertToUtf8(text); }
inline std::string NarrowArgument(std::string_view text) { return std::string(text); }
std::string NarrowArgument(std::integral auto number) { return std::to_string(number); }

}  // namespace Detail

// FormatMessageList for arguments that are UTF-16 texts, UTF-8 texts or integers.
template <typename... Arguments>
std::string FormatMessage(std::string_view pattern, const Arguments&... arguments) {
  return FormatMessageList(
      pattern, std::initializer_list<std::string>{Detail::NarrowArgument(arguments)...});
}

template <typename... Arguments>
String FormatMessage(StringView pattern, const Arguments&... arguments) {
  return FormatMessageList(pattern,
                           std::initializer_list<String>{Detail::WideArgument(arguments)...});
}

// Empty while there is no text bundle.
template <typename... Arguments>
String FormatMessage(const MessageKey& pattern, const Arguments&... arguments) {
  return FormatMessage(Localized(pattern), arguments...);
}

}  // namespace Common
