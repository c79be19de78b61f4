#include <limits>

#include "common/text/utf8.h"
#include "file/errors.h"
#include "xml/binary.h"
#include "xml/messages.h"

namespace Xml {
namespace {

class Encoder {
 public:
  // False when the element has no binary form.
  bool WriteElement(const XmlElement& element) {
    if (element.Attributes.size() > std::numeric_limits<std::uint8_t>::max()) return false;
    WriteBinaryXmlName(element.Name);
    out_ += static_cast<char>(element.Attributes.size());
    for (const auto& [name, value] : element.Attributes) {
      WriteBinaryXmlName(name);
      WriteBinaryXmlString(value);
    }
    WriteVarUInt(element.Text.size());
    WriteBinaryXmlString(element.Text.front());
    for (std::size_t i = 0; i < element.Children.size(); ++i) {
      if (!WriteElement(*element.Children[i])) return false;
      WriteBinaryXmlString(element.Text[i + 1]);
    }
    return true;
  }

  const std::string& Bytes() const { return out_; }

 private:
  void WriteVarUInt(std::size_t value) {
    for (; value >= 0x80; value >>= 7) out_ += static_cast<char>(value | 0x80);
    out_ += static_cast<char>(value);
  }

  void WriteBytes(std::string_view bytes) {
    WriteVarUInt(bytes.size());
    out_ += bytes;
  }

  void WriteBinaryXmlName(std::string_view name) {
    const auto [entry, isNew] = names_.try_emplace(name, names_.size());
    WriteVarUInt(entry->second);
    if (isNew) WriteBytes(name);
  }

  void WriteBinaryXmlString(Common::StringView text) { WriteBytes(Common::ConvertToUtf8(text)); }

  std::string out_ = std::string(kBinaryMagic) + "\x01\x01";
  std::map<std::string_view, std::size_t> names_;
};

}  // namespace

bool WriteBinaryXml(const XmlElement& root, File::o_file& file) {
  if (Encoder encoder; encoder.WriteElement(root)) {
    File::WriteExact(file, encoder.Bytes().data(), encoder.Bytes().size());
  } else if (!file.Bad()) {
    file.SetError({File::kWriteFailed, TooManyAttributesKey});
  }
  return !file.Bad();
}

}  // namespace Xml
