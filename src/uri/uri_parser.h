#pragma once

#include <string_view>

#include "uri/uri.h"

namespace Common {

// The recogniser behind ParseUri, for UTF-8 text that is known to begin with a scheme and ':'.
//
//   uri        scheme ':' [sep sep authority] path ['?' query] ['#' fragment]
//   authority  [name [':' password] '@'] host [':' digits]
//   host       four dotted numbers below 256 | '[' address ']' | name
//
// It looks at each byte at most twice and does not recurse.
// Not thread-safe: a parser serves one text on one thread.
class URIParser {
 public:
  // The text must outlive the parser.
  explicit URIParser(std::string_view text) : text_(text) {}

  UriComponents Parse();

 private:
  char At(std::size_t position) const { return position < text_.size() ? text_[position] : '\0'; }
  bool Take(char c);
  std::string_view TakeUpTo(std::size_t end);

  // The end of the run of name characters, escapes and `extra` characters that begins at
  // `position`. A bad escape ends the run at its '%'.
  std::size_t EndOfRun(std::size_t position, std::string_view extra) const;
  // Takes such a run, and refuses a bad escape.
  std::string_view TakeRun(std::string_view extra);

  std::string_view TakeUserInfo();
  std::string_view TakeHost();
  std::size_t EndOfIpv4Address() const;
  std::uint32_t TakePort();

  [[noreturn]] void ThrowUnexpected(std::size_t position) const;

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace Common
