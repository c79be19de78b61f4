// The text operations that need ICU's tables. Thread-safe.
#pragma once

#include <string_view>

#include "common/text/string.h"

namespace Common {

// Converts the bytes up to the first NUL from the current language's code page. On failure `out` is
// empty and the result false.
bool ConvertFromLocalCodePage(String& out, std::string_view bytes);

// Map the text in place by the rules of the default locale. On failure it stays as it was.
bool ToUpper(String& text);
bool ToLower(String& text);

}  // namespace Common
