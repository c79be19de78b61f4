// Input: a binary XML document without its magic.

#include "tests/fuzz/xml_checks.h"
#include "xml/binary.h"

void Fuzz::Run(std::string_view input) {
  const Xml::XmlDocument document = LoadXml(*FileOf(std::string(Xml::kBinaryMagic).append(input)));
  if (!document) return;

  // Any name can be written as text, though not every name can be read back.
  Xml::SaveXmlDocument(document, *Common::CreateMemoryFile(), Xml::kIndented);
  if (const Xml::XmlDocument again = SaveAndLoad(document, Xml::kBinary)) {
    Require(SameTrees(*document, *again), "a document survives the binary form");
  }
}
