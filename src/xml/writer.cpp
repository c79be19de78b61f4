#include "xml/writer.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "xml/binary.h"
#include "xml/characters.h"

namespace Xml {
namespace {

using Common::StringView;

constexpr int kCompact = -1;  // In place of a depth.
constexpr std::string_view kLineEnd = "\r\n";

enum class Mode { Content, Attribute };

// Takes the first character off the text. An unpaired surrogate counts as one.
UChar32 TakeCharacter(StringView& text) {
  std::size_t length = 0;
  UChar32 c = 0;
  U16_NEXT(text, length, text.size(), c);
  text.remove_prefix(length);
  return c;
}

void AppendCharacter(std::string& out, UChar32 c) {
  if (c == '\n') out += '\r';
  char bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  out.append(bytes, length);
}

bool SuitsCdata(StringView text) {
  if (text.find(u'\n') == StringView::npos || text.find(u"]]>") != StringView::npos) return false;
  while (!text.empty()) {
    const UChar32 c = TakeCharacter(text);
    if ((c < ' ' && c != '\t' && c != '\n') || IsUnwritable(c)) return false;
  }
  return true;
}

void EscapeXmlText(std::string& out, StringView text, Mode mode) {
  if (mode == Mode::Content && SuitsCdata(text)) {
    out += "<![CDATA[";
    while (!text.empty()) AppendCharacter(out, TakeCharacter(text));
    out += "]]>";
    return;
  }
  // The reader keeps a plain space only when it stands alone between two other things.
  bool afterPlainSpace = true;
  while (!text.empty()) {
    const UChar32 c = TakeCharacter(text);
    afterPlainSpace = c == ' ' && !afterPlainSpace && !text.empty();
    if ((c <= ' ' && !afterPlainSpace) || IsUnwritable(c)) {
      out.append("&#").append(std::to_string(c)).append(";");
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '"' && mode == Mode::Attribute) {
      out += "&quot;";
    } else {
      AppendCharacter(out, c);
    }
  }
}

void AppendComment(std::string& out, StringView text) {
  constexpr UChar32 kZeroWidthSpace = 0x200B;
  constexpr UChar32 kReplacement = 0xFFFD;
  out += "<!-- ";
  while (!text.empty()) {
    const UChar32 c = TakeCharacter(text);
    if (c == '-' && out.back() == '-') AppendCharacter(out, kZeroWidthSpace);
    AppendCharacter(out, IsUnwritable(c) ? kReplacement : c);
  }
  out += " -->";
}

// A single space next to a child becomes a line break, which the reader folds back into one.
void AppendRun(std::string& out, const XmlElement& element, std::size_t index, int depth) {
  const bool childFollows = index < element.Children.size();
  const std::string tabs(depth + 1, '\t');
  StringView run = element.Text[index];
  bool breakBefore = depth != kCompact;
  bool breakAfter = depth != kCompact;
  if (childFollows && run.ends_with(u' ')) {
    run.remove_suffix(1);
    breakAfter = true;
  }
  if (index > 0 && run.size() >= 2 && run.starts_with(u' ')) {
    run.remove_prefix(1);
    breakBefore = true;
  }
  if (breakBefore && !run.empty()) out.append(kLineEnd).append(tabs);
  EscapeXmlText(out, run, Mode::Content);
  if (breakAfter) out += kLineEnd;
  if (breakAfter && childFollows) out += tabs;
}

void WriteXmlText(std::string& out, const XmlElement& element, int depth) {
  if (element.Name == "!--") return AppendComment(out, element.Text.front());

  out.append("<").append(element.Name);
  for (const auto& [name, value] : element.Attributes) {
    out.append(" ").append(name).append("=\"");
    EscapeXmlText(out, value, Mode::Attribute);
    out += '"';
  }
  const bool oneLine = depth != 0 && element.Children.empty();
  if (oneLine && element.Text.front().empty()) {
    out += depth == kCompact ? "/>" : " />";
    return;
  }
  out += '>';
  if (oneLine) {
    EscapeXmlText(out, element.Text.front(), Mode::Content);
  } else {
    for (std::size_t i = 0; i < element.Children.size(); ++i) {
      AppendRun(out, element, i, depth);
      WriteXmlText(out, *element.Children[i], depth == kCompact ? kCompact : depth + 1);
    }
    AppendRun(out, element, element.Children.size(), depth);
    if (depth > 0) out.append(depth, '\t');
  }
  out.append("</").append(element.Name).append(">");
}

}  // namespace

void SaveXmlDocument(const XmlDocument& document, File::o_file& file, std::uint32_t flags) {
  if (!document) return;
  if ((flags & kBinary) != 0) {
    WriteBinaryXml(*document, file);
  } else {
    std::string out;
    if ((flags & kByteOrderMark) != 0) out += "\xEF\xBB\xBF";
    if ((flags & kNoDeclaration) == 0) out += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";
    WriteXmlText(out, *document, (flags & kIndented) != 0 ? 0 : kCompact);
    out += kLineEnd;
    File::WriteExact(file, out.data(), out.size());
  }
  file.Flush();
}

}  // namespace Xml
