#pragma once

#include <cstdint>

#include "file/file.h"
#include "xml/element.h"

namespace Xml {

enum SaveFlags : std::uint32_t {
  kIndented = 0x1,
  kByteOrderMark = 0x2,
  kNoDeclaration = 0x4,
  kBinary = 0x8,  // The other flags are then ignored.
};

// Writes the document and flushes the file, which stores any failure. A null document writes
// nothing. Text is UTF-8 with CR LF line ends, escaped so that the reader's folding of white space
// keeps it. An element named "!--" is written as a comment.
void SaveXmlDocument(const XmlDocument& document, File::o_file& file, std::uint32_t flags);

}  // namespace Xml
