#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "common/non_copyable.h"
#include "common/text/strings.h"

namespace Http {

// Not thread-safe: one thread at a time.
class StringStream : Common::NonCopyable {
 public:
  virtual ~StringStream() = default;

  // Never cuts the text. Appends nothing when the C library cannot format it.
  [[gnu::format(printf, 2, 3)]] virtual void Append(const char* format, ...) = 0;
  // Up to the first NUL.
  virtual std::string GetText() const = 0;
};

template <std::size_t InitialCapacity>
class BufferedStringStream final : public StringStream {
 public:
  BufferedStringStream() { text_.reserve(InitialCapacity); }

  [[gnu::format(printf, 2, 3)]] void Append(const char* format, ...) override {
    std::va_list arguments;
    va_start(arguments, format);
    Common::AppendFormatted(text_, format, arguments);
    va_end(arguments);
  }
  std::string GetText() const override { return text_.substr(0, text_.find('\0')); }

 private:
  std::string text_;
};

}  // namespace Http
