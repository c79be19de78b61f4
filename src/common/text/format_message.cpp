#include "common/text/format_message.h"

#include "common/text/numbers.h"
#include "common/text/strings.h"

namespace Common {
namespace {

template <typename Text, typename View>
Text Substitute(View pattern, std::span<const Text> arguments) {
  Text result;
  for (std::size_t open; (open = pattern.find('{')) != View::npos;) {
    std::size_t close = open + 1;
    while (close < pattern.size() && IsAsciiDigit(pattern[close])) ++close;
    if (close == open + 1 || close == pattern.size() || pattern[close] != '}') {
      result += pattern.substr(0, close);
      pattern.remove_prefix(close);
      continue;
    }
    const auto index = static_cast<std::uint32_t>(
        ParseDecimal(std::string(pattern.begin() + open + 1, pattern.begin() + close)));
    if (index >= arguments.size()) break;
    result.append(pattern.substr(0, open)).append(arguments[index]);
    pattern.remove_prefix(close + 1);
  }
  result += pattern;
  return result;
}

}  // namespace

std::string FormatMessageList(std::string_view pattern, std::span<const std::string> arguments) {
  return Substitute(pattern, arguments);
}

String FormatMessageList(StringView pattern, std::span<const String> arguments) {
  return Substitute(pattern, arguments);
}

}  // namespace Common
