#pragma once

#include "common/guid.h"
#include "common/text/format_message.h"

namespace Common {

// The pattern with {0} replaced. A null pattern or argument counts as empty.
inline String FormatMessageWithArgument(const char16_t* pattern, const char16_t* argument) {
  return FormatMessage(ViewOf(pattern), ViewOf(argument));
}

inline String GuidToWideString(const Guid& guid) { return ToUtf16String(GuidToString(guid)); }

}  // namespace Common
