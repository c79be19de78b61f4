// Binary XML: the magic, a layout byte, a byte without meaning, and the root element. Numbers are
// LEB128 and strings are UTF-8 after their length. A name is a number, followed by the name's
// spelling at its first use.
//
// Layout 1: name, attribute count (one byte), (name, string)..., run count, run, (element, run)...
// Layout 2, only read: name, (name, value)..., 0, text, (element, text)..., 0. Its lengths are
// doubled, and an odd one marks a text as raw data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file/file.h"
#include "xml/element.h"

namespace Xml {

inline constexpr std::string_view kBinaryMagic = "BXML";

// Receives a document piece by piece. After a failed read the ends are not reported.
// Called on the thread that reads the document, during the read.
class xml_reader_interface {
 public:
  virtual ~xml_reader_interface() = default;
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  virtual void StartElement(const std::string& /*name*/) {}
  virtual void EndElement() {}
  virtual void Attribute(const std::string& /*name*/, const Common::String& /*value*/) {}
  virtual void Characters(const Common::String& /*run*/) {}
  virtual void RawData(const std::string& /*bytes*/) {}
};

// Builds the tree. Of two attributes with one name the first stays.
// Not thread-safe: one document on one thread at a time.
class binary_reader final : public xml_reader_interface {
 public:
  explicit binary_reader(XmlDocument& document) : document_(document) {}

  void StartDocument() override { tagStack_.clear(); }
  void EndDocument() override;
  void StartElement(const std::string& name) override;
  void EndElement() override;
  void Attribute(const std::string& name, const Common::String& value) override;
  void Characters(const Common::String& run) override;

 private:
  XmlDocument& document_;
  std::vector<XmlElement*> tagStack_;
};

// Writes layout 1, cutting each string at its first U+0000. False when the file holds an error
// afterwards; an element with more than 255 attributes stores File::kWriteFailed.
bool WriteBinaryXml(const XmlElement& root, File::o_file& file);

// Reads from just behind the magic and stops at the first fault. Memory grows only with the bytes
// really read, whatever lengths the file claims.
bool ReadBinaryXml(xml_reader_interface& sink, File::i_file& file);

}  // namespace Xml
