#include "xml/reader.h"

#include "xml/binary.h"
#include "xml/tokenizer.h"

namespace Xml {
namespace {

using Common::String;

// Decides what white space becomes within one attribute value or one element's content.
class Folding {
 public:
  void OnSpace() {
    if (state_ == State::Clear) state_ = State::Pending;
  }
  // Before a piece of text or a child is added.
  void OnContent(String& out) {
    if (state_ == State::Pending) out += u' ';
    state_ = State::Clear;
  }

 private:
  enum class State { Drop, Clear, Pending };
  State state_ = State::Drop;
};

String ParseAttributeValue(XmlTokenizer& input) {
  const std::string_view quote = input.IsAt("'") ? "'" : "\"";
  input.Expect(quote);
  String value;
  for (Folding folding; !input.Skip(quote);) {
    if (input.IsAt("<")) throw SyntaxError();
    if (input.SkipSpace()) {
      folding.OnSpace();
    } else {
      folding.OnContent(value);
      input.ReadPiece(value);
    }
  }
  return value;
}

// Reads the rest of the start tag. False when it ends the element too.
bool ParseAttributes(XmlTokenizer& input, XmlElement& element) {
  while (true) {
    input.SkipSpace();
    if (input.Skip("/>")) return false;
    if (input.Skip(">")) return true;
    const auto [attribute, isNew] = element.Attributes.try_emplace(input.ReadName());
    if (!isNew) throw SyntaxError();
    input.SkipSpace();
    input.Expect("=");
    input.SkipSpace();
    attribute->second = ParseAttributeValue(input);
  }
}

// Reads from behind the element's name through its end.
void ParseXmlText(XmlTokenizer& input, XmlElement& element, bool preserve, int depth) {
  if (depth > kMaxDepth) throw SyntaxError();
  if (!ParseAttributes(input, element)) return;
  preserve = preserve || GetAttribute(element, "xml:space") == u"preserve";

  for (Folding folding; !input.Skip("</");) {
    if (input.SkipIgnored()) continue;
    if (!preserve && input.SkipSpace()) {
      folding.OnSpace();
      continue;
    }
    String& run = element.Text.back();
    folding.OnContent(run);
    if (input.Skip("<![CDATA[")) {
      input.ReadCdata(run);
    } else if (input.Skip("<")) {
      ParseXmlText(input, AppendChild(element, input.ReadName()), preserve, depth + 1);
    } else {
      input.ReadPiece(run);
    }
  }
  if (input.ReadName() != element.Name) throw SyntaxError();
  input.SkipSpace();
  input.Expect(">");
}

void SkipAroundRoot(XmlTokenizer& input) {
  do {
    input.SkipSpace();
  } while (input.SkipIgnored());
}

bool ReadTextXml(XmlDocument& document, XmlTokenizer& input) {
  try {
    input.Skip("\xEF\xBB\xBF");
    SkipAroundRoot(input);
    input.Expect("<");
    document = std::make_unique<XmlElement>(input.ReadName());
    ParseXmlText(input, *document, false, 1);
    SkipAroundRoot(input);
    return input.AtEnd();
  } catch (const SyntaxError&) {
    return false;
  }
}

}  // namespace

bool LoadXmlDocument(XmlDocument& document, File::i_file& file, std::uint32_t& line,
                     std::uint32_t& column) {
  document.reset();
  XmlTokenizer input(file);
  binary_reader builder(document);
  const bool parsed =
      input.StartsBinary() ? ReadBinaryXml(builder, file) : ReadTextXml(document, input);
  line = input.Line();
  column = input.Column();
  if (parsed && !file.Bad()) return true;
  document.reset();
  return false;
}

}  // namespace Xml
