/*
 * Appends printf-style text in two passes, the first of which only measures.
 */
#include "http/message/string_stream.h"

#include <cstdio>

namespace Http::Detail {

void AppendFormatted(std::string& text, const char* format, std::va_list arguments) {
  // Each pass uses up its argument list, so measuring takes a copy.
  std::va_list measured;
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length < 0) return;

  const std::size_t start = text.size();
  text.resize(start + length);
  std::vsnprintf(&text[start], length + std::size_t{1}, format, arguments);
}

}  // namespace Http::Detail
