// Input: a text XML document.

#include "tests/fuzz/xml_checks.h"
#include "xml/binary.h"

void Fuzz::Run(std::string_view input) {
  if (input.starts_with(Xml::kBinaryMagic)) return;
  const Xml::XmlDocument document = LoadXml(*FileOf(input));
  if (!document) return;

  const Xml::XmlDocument compact = SaveAndLoad(document, 0);
  // "preserve" keeps the line breaks that the writer puts beside children.
  if (input.find("xml:space") == input.npos) {
    Require(compact && SameTrees(*document, *compact, Passage::TextForm),
            "a document survives the compact form");
  }
  // Indenting adds white space between children, so the tree may differ.
  Require(SaveAndLoad(document, Xml::kIndented | Xml::kByteOrderMark) != nullptr,
          "a document can be indented");
}
