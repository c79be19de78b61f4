#pragma once

#include <algorithm>
#include <ranges>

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

// How the second tree came from the first.
enum class Passage {
  Exact,
  // The text writer turns a single space before a child into a line break. Before the first child,
  // where only a character reference can have put it, the reader then drops that break.
  TextForm,
};

inline bool SameTrees(const Xml::XmlElement& a, const Xml::XmlElement& b,
                      Passage passage = Passage::Exact) {
  const auto sameRun = [&](std::size_t i) {
    const bool dropped =
        passage == Passage::TextForm && i == 0 && !a.Children.empty() && a.Text[0] == u" ";
    return b.Text[i] == (dropped ? Common::String() : a.Text[i]);
  };
  return a.Name == b.Name && a.Attributes == b.Attributes && a.Text.size() == b.Text.size() &&
         std::ranges::all_of(std::views::iota(std::size_t{0}, a.Text.size()), sameRun) &&
         std::ranges::equal(a.Children, b.Children, [passage](const auto& x, const auto& y) {
           return SameTrees(*x, *y, passage);
         });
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
