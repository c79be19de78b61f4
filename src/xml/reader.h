#pragma once

#include <cstdint>

#include "file/file.h"
#include "xml/element.h"

namespace Xml {

// Reads binary XML, known by its magic, or text XML in a small strict dialect: UTF-8, ASCII names,
// the five standard entities, no DTD. White space is dropped at both ends of an element's content
// and of an attribute's value, and is folded into one space elsewhere; xml:space="preserve" keeps
// it in content.
//
// False for a malformed document and when the file holds an error; `document` is then null. It may
// also be null after success, for a binary document without a root. `line` and `column` tell where
// reading stopped, counted from 1.
bool LoadXmlDocument(XmlDocument& document, File::i_file& file, std::uint32_t& line,
                     std::uint32_t& column);

}  // namespace Xml
