// Input: a text XML document.

#include <algorithm>

#include "tests/fuzz/xml_checks.h"
#include "xml/binary.h"

namespace {

// The writer turns a single space before a child into a line break. Before the first child, where
// only a character reference can have put it, the reader then drops that break.
bool SameTreesOnceWritten(const Xml::XmlElement& original, const Xml::XmlElement& written) {
  if (original.Name != written.Name || original.Attributes != written.Attributes ||
      original.Text.size() != written.Text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < original.Text.size(); ++i) {
    const bool dropped = i == 0 && !original.Children.empty() && original.Text[0] == u" ";
    if (written.Text[i] != (dropped ? Common::String() : original.Text[i])) return false;
  }
  return std::ranges::equal(original.Children, written.Children, [](const auto& a, const auto& b) {
    return SameTreesOnceWritten(*a, *b);
  });
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  if (input.starts_with(Xml::kBinaryMagic)) return;
  const Xml::XmlDocument document = LoadXml(*FileOf(input));
  if (!document) return;

  const Xml::XmlDocument compact = SaveAndLoad(document, 0);
  // "preserve" keeps the line breaks that the writer puts beside children.
  if (input.find("xml:space") == input.npos) {
    Require(compact && SameTreesOnceWritten(*document, *compact),
            "a document survives the compact form");
  }
  // Indenting adds white space between children, so the tree may differ.
  Require(SaveAndLoad(document, Xml::kIndented | Xml::kByteOrderMark) != nullptr,
          "a document can be indented");
}
