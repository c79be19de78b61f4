#pragma once

#include "tests/fuzz/harness.h"
#include "tests/fuzz/memory_file.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace Fuzz {

// Null for a refused document, and for one without a root.
inline Xml::XmlDocument LoadXml(File::i_file& file) {
  Xml::XmlDocument document;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  const bool loaded = Xml::LoadXmlDocument(document, file, line, column);
  Require(loaded || !document, "a refused document leaves no tree");
  return document;
}

inline bool SameTrees(const Xml::XmlElement& a, const Xml::XmlElement& b) {
  return a.Name == b.Name && a.Attributes == b.Attributes && a.Text == b.Text &&
         std::ranges::equal(a.Children, b.Children,
                            [](const auto& x, const auto& y) { return SameTrees(*x, *y); });
}

// The document as it is read back; null when the writer refuses it.
inline Xml::XmlDocument SaveAndLoad(const Xml::XmlDocument& document, std::uint32_t flags) {
  const auto file = Common::CreateMemoryFile();
  Xml::SaveXmlDocument(document, *file, flags);
  if (file->Bad()) return nullptr;
  file->Rewind();
  Xml::XmlDocument loaded = LoadXml(*file);
  Require(loaded != nullptr, "what was saved can be loaded");
  return loaded;
}

}  // namespace Fuzz
