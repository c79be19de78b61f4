// Translated texts, looked up by key in the bundle that the service supplies.
//
// A folder lists its keys in a file named messages.h, which holds nothing but the include of this
// header, comments and ZQM_MESSAGE lines. The build gathers these files into the key table and into
// the development host's English bundle.
#pragma once

#include <cstdint>

#include "common/text/string.h"

namespace Common {

// Immutable, so any thread may use a key.
struct MessageKey {
  std::uint32_t index;  // In the key table.
};

// The key's text in the current language, or null while the service has delivered no bundle. The
// text is never freed. Leaves errno alone, takes no lock and allocates nothing.
const char16_t* GetLocalizedText(const MessageKey& key);

// GetLocalizedText with the empty text in place of null.
inline StringView Localized(const MessageKey& key) { return ViewOf(GetLocalizedText(key)); }

// True when the text lies inside the current bundle.
bool IsInTextBundle(const void* text);

}  // namespace Common

// Declares the key `space::name`. {0}, {1} ... in the text stand for the arguments of
// FormatMessage.
#define ZQM_MESSAGE(space, name, englishText) \
  namespace space {                           \
  extern const ::Common::MessageKey name;     \
  }
