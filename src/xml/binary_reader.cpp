#include <algorithm>

#include "common/diagnostics/assert.h"
#include "common/text/utf8.h"
#include "xml/binary.h"

namespace Xml {
namespace {

using Common::ToUtf16String;

// Ends the parse. Never leaves ReadBinaryXml.
struct Malformed {};

class Decoder {
 public:
  Decoder(xml_reader_interface& sink, File::i_file& file) : sink_(sink), file_(file) {}

  void ReadDocument() {
    const std::uint8_t layout = ReadByte();
    ReadByte();
    if (layout != 1 && layout != 2) throw Malformed();
    sink_.StartDocument();
    if (layout == 1) {
      ReadCountedElement(1);
    } else {
      ReadTerminatedElement(1);
    }
    sink_.EndDocument();
  }

 private:
  static constexpr std::size_t kPieceSize = 4096;
  // Each use of a name costs the file a byte and the sink a copy of the name. These bound the
  // copies, far above what real names need.
  static constexpr std::uint64_t kFreeNameBytes = 1 << 20;
  static constexpr std::uint64_t kNameBytesPerByteRead = 128;

  void ReadCountedElement(int depth) {
    StartElement(ReadVarUInt(), depth);
    for (int count = ReadByte(); count > 0; --count) {
      const std::string& name = ReadBinaryXmlName(ReadVarUInt());
      sink_.Attribute(name, ReadBinaryXmlString());
    }
    std::uint32_t runs = ReadVarUInt();
    if (runs == 0) throw Malformed();
    sink_.Characters(ReadBinaryXmlString());
    while (--runs > 0) {
      ReadCountedElement(depth + 1);
      sink_.Characters(ReadBinaryXmlString());
    }
    sink_.EndElement();
  }

  // False when the end of the list stands in the element's place.
  bool ReadTerminatedElement(int depth) {
    const std::uint32_t elementIndex = ReadVarUInt();
    if (elementIndex == 0) return false;
    StartElement(elementIndex, depth);
    while (const std::uint32_t index = ReadVarUInt()) {
      const std::string& name = ReadBinaryXmlName(index);
      sink_.Attribute(name, ToUtf16String(ReadBytes(ReadVarUInt() / 2)));
    }
    do {
      const std::uint32_t length = ReadVarUInt();
      const std::string bytes = ReadBytes(length / 2);
      if (length % 2 == 0) {
        sink_.Characters(ToUtf16String(bytes));
      } else {
        sink_.RawData(bytes);
      }
    } while (ReadTerminatedElement(depth + 1));
    sink_.EndElement();
    return true;
  }

  void StartElement(std::uint32_t nameIndex, int depth) {
    if (depth > kMaxDepth) throw Malformed();
    sink_.StartElement(ReadBinaryXmlName(nameIndex));
  }

  const std::string& ReadBinaryXmlName(std::uint32_t index) {
    const auto [entry, isNew] = names_.try_emplace(index);
    if (isNew) entry->second = ReadBytes(ReadVarUInt());
    nameBytes_ += entry->second.size();
    if (nameBytes_ > kFreeNameBytes + kNameBytesPerByteRead * bytesRead_) throw Malformed();
    return entry->second;
  }

  Common::String ReadBinaryXmlString() { return ToUtf16String(ReadBytes(ReadVarUInt())); }

  std::uint32_t ReadVarUInt() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 7) {
      const std::uint32_t byte = ReadByte();
      value |= (byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
    throw Malformed();
  }

  std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadBytes(1).front()); }

  std::string ReadBytes(std::size_t length) {
    std::string bytes;
    while (bytes.size() < length) {
      const std::size_t start = bytes.size();
      bytes.resize(std::min(length, start + kPieceSize));
      File::ReadExact(file_, &bytes[start], bytes.size() - start);
      if (file_.Bad()) throw Malformed();
    }
    bytesRead_ += length;
    return bytes;
  }

  xml_reader_interface& sink_;
  File::i_file& file_;
  std::map<std::uint32_t, std::string> names_;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t nameBytes_ = 0;
};

}  // namespace

bool ReadBinaryXml(xml_reader_interface& sink, File::i_file& file) {
  try {
    Decoder(sink, file).ReadDocument();
    return true;
  } catch (const Malformed&) {
    return false;
  }
}

void binary_reader::EndDocument() { ZQM_ASSERT(tagStack_.empty()); }

void binary_reader::StartElement(const std::string& name) {
  if (tagStack_.empty()) {
    document_ = std::make_unique<XmlElement>(name);
    tagStack_.push_back(document_.get());
  } else {
    tagStack_.push_back(&AppendChild(*tagStack_.back(), name));
  }
}

void binary_reader::EndElement() {
  if (ZQM_VERIFY(!tagStack_.empty())) tagStack_.pop_back();
}

void binary_reader::Attribute(const std::string& name, const Common::String& value) {
  if (ZQM_VERIFY(!tagStack_.empty())) tagStack_.back()->Attributes.try_emplace(name, value);
}

void binary_reader::Characters(const Common::String& run) {
  if (ZQM_VERIFY(!tagStack_.empty())) tagStack_.back()->Text.back() = run;
}

}  // namespace Xml
