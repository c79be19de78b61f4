// The character classes that the text reader and the text writer agree on.
#pragma once

namespace Xml {

constexpr bool IsXmlSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Surrogates and the two non-characters: the text form holds them only as references.
constexpr bool IsUnwritable(int c) {
  return (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace Xml
