#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/string.h"
#include "file/file.h"

namespace Xml {

// Ends the parse of a text document. Never leaves LoadXmlDocument.
struct SyntaxError {};

// Takes the smallest parts of text XML from a file and counts lines and columns. Whatever does not
// find the part it is asked for throws SyntaxError; the Skip functions answer false instead.
// Not thread-safe: used only on the thread that parses the document.
class XmlTokenizer {
 public:
  explicit XmlTokenizer(File::i_file& file) : file_(file) {}

  // To be called first. True leaves the file just behind the magic of binary XML.
  bool StartsBinary();

  bool AtEnd() { return Ahead(1).empty(); }
  bool IsAt(std::string_view bytes) { return Ahead(bytes.size()) == bytes; }
  bool IsAtSpace();

  bool Skip(std::string_view bytes);
  bool SkipSpace();
  // One comment, processing instruction or DOCTYPE.
  bool SkipIgnored();
  void Expect(std::string_view bytes);

  std::string ReadName();
  // One character, character reference or entity.
  void ReadPiece(Common::String& out);
  // The rest of a CDATA section whose opening has been taken.
  void ReadCdata(Common::String& out);

  // Both count from 1.
  std::uint32_t Line() const { return line_; }
  std::uint32_t Column() const { return column_ + 1; }

 private:
  // The next `count` bytes; fewer only at the end of the input.
  std::string_view Ahead(std::size_t count);
  // The next byte, or -1.
  int Peek();
  void Consume(std::size_t count);
  void SkipThrough(std::string_view end, char forbidden = '\0');
  int ReadCharacter();
  int ReadReference();

  File::i_file& file_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t chunkSize_ = 32768;
  bool endOfInput_ = false;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 0;
};

}  // namespace Xml
