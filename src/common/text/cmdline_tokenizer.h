#pragma once

#include <cstdint>
#include <memory>

#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Common {

// Walks the tokens of one text. Not thread-safe: one thread at a time.
class TokenEnumerator : NonCopyable {
 public:
  virtual ~TokenEnumerator() = default;

  virtual bool HasMore() const = 0;
  // Past the last token these two throw kNoMoreTokens.
  virtual String GetToken() const = 0;
  virtual void Next() = 0;
};

enum class Quoting : std::uint32_t {
  // Double quotes only; backslashes escape only in a run that ends at a double quote.
  DoubleQuotes,
  // Single and double quotes; a backslash escapes as in a shell.
  Shell,
};

// Splits a command line at blanks and tabs. Inside quotes, a doubled quote stands for itself.
// Throws kBadCommandLine for an unclosed quote or a dangling escape.
std::unique_ptr<TokenEnumerator> TokenizeCommandLine(StringView text, Quoting quoting);

}  // namespace Common
