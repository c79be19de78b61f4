#include "xml/tokenizer.h"

#include <algorithm>
#include <utility>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "common/text/strings.h"
#include "xml/binary.h"
#include "xml/characters.h"

namespace Xml {
namespace {

constexpr std::uint32_t kTabWidth = 8;
constexpr int kLastCodePoint = 0x10FFFF;

constexpr std::pair<std::string_view, char> kEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

// Also true for the -1 that stands for the end of the input or for invalid UTF-8.
bool IsControl(int c) { return c < ' ' && !IsXmlSpace(c); }

bool IsNameStart(int c) { return Common::IsAsciiLetter(c) || c == '_' || c == ':'; }

bool IsNamePart(int c) { return IsNameStart(c) || Common::IsAsciiDigit(c) || c == '-' || c == '.'; }

void AppendCodePoint(Common::String& out, int c) {
  if (U_IS_BMP(c)) {
    out += static_cast<char16_t>(c);
  } else {
    out += {U16_LEAD(c), U16_TRAIL(c)};
  }
}

}  // namespace

bool XmlTokenizer::StartsBinary() {
  const std::size_t textChunkSize = std::exchange(chunkSize_, kBinaryMagic.size());
  const bool binary = Skip(kBinaryMagic);
  chunkSize_ = textChunkSize;
  return binary;
}

bool XmlTokenizer::IsAtSpace() { return IsXmlSpace(Peek()); }

bool XmlTokenizer::Skip(std::string_view bytes) {
  if (!IsAt(bytes)) return false;
  Consume(bytes.size());
  return true;
}

bool XmlTokenizer::SkipSpace() {
  const bool found = IsAtSpace();
  while (IsAtSpace()) Consume(1);
  return found;
}

bool XmlTokenizer::SkipIgnored() {
  if (Skip("<?")) {
    SkipThrough("?>");
  } else if (Skip("<!--")) {
    SkipThrough("-->");
  } else if (Skip("<!DOCTYPE")) {
    if (!SkipSpace()) throw SyntaxError();
    SkipThrough(">", '[');
  } else {
    return false;
  }
  return true;
}

void XmlTokenizer::Expect(std::string_view bytes) {
  if (!Skip(bytes)) throw SyntaxError();
}

std::string XmlTokenizer::ReadName() {
  if (!IsNameStart(Peek())) throw SyntaxError();
  std::string name;
  for (; IsNamePart(Peek()); Consume(1)) name += static_cast<char>(Peek());
  return name;
}

void XmlTokenizer::ReadPiece(Common::String& out) {
  AppendCodePoint(out, Skip("&") ? ReadReference() : ReadCharacter());
}

void XmlTokenizer::ReadCdata(Common::String& out) {
  while (!Skip("]]>")) {
    if (const int c = ReadCharacter(); c != '\r') AppendCodePoint(out, c);
  }
}

std::string_view XmlTokenizer::Ahead(std::size_t count) {
  while (buffer_.size() - position_ < count && !endOfInput_) {
    buffer_.erase(0, std::exchange(position_, 0));
    const std::size_t held = buffer_.size();
    buffer_.resize(std::max(chunkSize_, count));
    buffer_.resize(held + file_.Read(&buffer_[held], buffer_.size() - held));
    endOfInput_ = buffer_.size() == held;
  }
  return std::string_view(buffer_).substr(position_, count);
}

int XmlTokenizer::Peek() { return AtEnd() ? -1 : static_cast<unsigned char>(buffer_[position_]); }

void XmlTokenizer::Consume(std::size_t count) {
  for (const char byte : Ahead(count)) {
    if (byte == '\n') {
      ++line_;
      column_ = 0;
    } else {
      column_ += byte == '\t' ? kTabWidth - column_ % kTabWidth : 1;
    }
  }
  position_ += count;
}

void XmlTokenizer::SkipThrough(std::string_view end, char forbidden) {
  for (; !Skip(end); Consume(1)) {
    if (IsControl(Peek()) || Peek() == forbidden) throw SyntaxError();
  }
}

int XmlTokenizer::ReadCharacter() {
  const std::string_view bytes = Ahead(U8_MAX_LENGTH);
  if (bytes.empty()) throw SyntaxError();
  std::size_t length = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, length, bytes.size(), c);
  if (IsControl(c) || IsUnwritable(c)) throw SyntaxError();
  Consume(length);
  return c;
}

int XmlTokenizer::ReadReference() {
  for (const auto& [name, character] : kEntities) {
    if (Skip(name)) return character;
  }
  Expect("#");
  const int base = Skip("x") ? 16 : 10;
  int value = 0;
  do {
    const int digit = Common::HexDigitValue(Peek());
    value = value * base + digit;
    if (digit < 0 || digit >= base || value > kLastCodePoint) throw SyntaxError();
    Consume(1);
  } while (!Skip(";"));
  return value;
}

}  // namespace Xml
