#include <random>

#include <gtest/gtest.h>

#include "file/errors.h"
#include "file/memory_file.h"
#include "tests/support/errors.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace Xml {
namespace {

using namespace std::string_literals;
using Runs = std::vector<Common::String>;

struct Loaded {
  XmlDocument root;
  bool ok = false;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  Common::Error error;
};

Loaded Load(std::string_view bytes) {
  const auto file = Common::CreateMemoryFile();
  File::WriteExact(*file, bytes.data(), bytes.size());
  file->Rewind();
  Loaded loaded;
  loaded.ok = LoadXmlDocument(loaded.root, *file, loaded.line, loaded.column);
  loaded.error = file->TakeError();
  return loaded;
}

std::string Save(const XmlDocument& document, std::uint32_t flags) {
  const auto file = Common::CreateMemoryFile();
  SaveXmlDocument(document, *file, flags);
  EXPECT_SUCCESS(file->GetError());
  return {file->GetData(), file->GetSize()};
}

XmlDocument Leaf(std::string_view name, Common::StringView text) {
  auto element = std::make_unique<XmlElement>(name);
  element->Text[0] = text;
  return element;
}

std::string Repeat(std::string_view piece, int count) {
  std::string text;
  while (count-- > 0) text += piece;
  return text;
}

TEST(XmlWriter, LaysOutAndEscapes) {
  const auto root = Load("<r z='\"' a='1'><k><e/></k> x <t>y</t></r>").root;
  EXPECT_EQ(
      Save(root, kIndented | kByteOrderMark),
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
      "<r a=\"1\" z=\"&quot;\">\r\n\t<k>\r\n\t\t<e />\r\n\t</k>\r\n\tx\r\n\t<t>y</t>\r\n</r>\r\n");
  EXPECT_EQ(Save(root, kNoDeclaration),
            "<r a=\"1\" z=\"&quot;\"><k><e/></k>\r\nx\r\n<t>y</t></r>\r\n");
  EXPECT_EQ(Save(Leaf("r", u""), kIndented | kNoDeclaration), "<r>\r\n</r>\r\n");
  EXPECT_EQ(Save(Leaf("!--", u"a--b\xFFFF"), kNoDeclaration), "<!-- a-\u200B-b\uFFFD -->\r\n");

  const std::pair<Common::String, std::string> cases[] = {
      {u" ", "&#32;"},
      {u"a  b ", "a &#32;b&#32;"},
      {u"<&>\"'\t\x01", "&lt;&amp;>\"'&#9;&#1;"},
      {u"a\n <", "<![CDATA[a\r\n <]]>"},
      {u"\n]]>", "&#10;]]>"},
      {u"\r\n", "&#13;&#10;"},
      {u"\U0001F600\xD800", "\U0001F600&#55296;"}};
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(Save(Leaf("r", text), kNoDeclaration), "<r>" + bytes + "</r>\r\n");
  }
}

TEST(XmlElement, KeepsTheRunsAroundChildren) {
  const std::pair<const char*, Common::String> cases[] = {
      {"<r>a <c/> b</r>", u"a b"}, {"<r>a <c/></r>", u"a"}, {"<r><c/> b</r>", u"b"}};
  for (const auto& [text, joined] : cases) {
    const auto root = Load(text).root;
    EXPECT_FALSE(RemoveChild(*root, root.get()));
    auto child = RemoveChild(*root, root->Children[0].get());
    EXPECT_EQ(root->Text, Runs{joined});
    InsertChild(*root, 0, std::move(child));
    EXPECT_EQ(root->Text, (Runs{u"", joined}));
  }
}

TEST(XmlReader, FoldsWhiteSpace) {
  const std::pair<const char*, Runs> cases[] = {
      {"<a>  x \t\n y  </a>", {u"x y"}},
      {"<a> <b/> <c></c> </a>", {u"", u" ", u""}},
      {"<a>x <b/></a>", {u"x ", u""}},
      {"<a xml:space='preserve'>  x <b/> </a >", {u"  x ", u" "}},
      {"<!DOCTYPE a><?p?><a>x <!-- -- --> <![CDATA[ \r\n]]]></a><!---->", {u"x  \n]"}},
      {"<a>&#x1f600;&apos;&#65;</a>", {u"\U0001F600'A"}}};
  for (const auto& [text, runs] : cases) {
    const Loaded loaded = Load(text);
    ASSERT_TRUE(loaded.ok) << text;
    EXPECT_EQ(loaded.root->Text, runs) << text;
  }
  EXPECT_EQ(GetAttribute(*Load("<a b = ' x \n y '/>").root, "b"), u"x y");
}

TEST(XmlReader, RefusesMalformedTextAndTellsWhere) {
  for (const std::string& text :
       {""s, "x<a/>"s, "<a/>x"s, "<a/>\0"s, "<a></A>"s, "<a b/>"s, "<a b='' b=''/>"s, "<a b='<'/>"s,
        "<a>&nbsp;</a>"s, "<a>&#x;</a>"s, "<a>&#1A;</a>"s, "<a>&#x110000;</a>"s,
        "<a>&#4294967361;</a>"s, "<a>\x01</a>"s, "<a>\xC0\x80</a>"s, "<a>\xED\xA0\x80</a>"s,
        "<a>\uFFFF</a>"s, "<!DOCTYPE a []><a/>"s, "\uFEFFBXML\1\1\0\1r\0\1\0"s}) {
    EXPECT_FALSE(Load(text).ok) << text;
  }
  const Loaded loaded = Load("<a>\n\tx\x01");
  EXPECT_EQ(std::pair(loaded.line, loaded.column), std::pair(2u, 10u));
}

TEST(XmlReader, ReadsTokensAcrossARefill) {
  const std::string tail = "<b c='&#x41;'><![CDATA[\U0001F600]]]></b><!-- --></a>";
  for (std::size_t padding = 32768 - tail.size(); padding < 32772; ++padding) {
    const Loaded loaded = Load("<a>" + std::string(padding, ' ') + tail);
    ASSERT_TRUE(loaded.ok) << padding;
    EXPECT_EQ(loaded.root->Children.at(0)->Text, Runs{u"\U0001F600]"});
  }
}

TEST(Xml, AnyTextRoundTripsAndNoCutDocumentIsAccepted) {
  const Common::StringView pieces[] = {u" ", u"\n", u"\r", u"\t", u"]",  u"]]>",       u"<",
                                       u"&", u"\"", u"a",  u"é",  u"\1", u"\U0001F600"};
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    Common::String text;
    while (random() % 6 != 0) text += pieces[random() % std::size(pieces)];
    const auto root = Leaf("r", u"");
    SetAttribute(InsertChild(*root, 1, Leaf("v", text)), "n", text);
    for (const std::uint32_t flags : {0, 3, 8}) {
      const std::string bytes = Save(root, flags);
      const Loaded loaded = Load(bytes);
      ASSERT_TRUE(loaded.ok) << bytes;
      EXPECT_EQ(loaded.root->Children.at(0)->Text, Runs{text});
      EXPECT_EQ(GetAttribute(*loaded.root->Children[0], "n"), text);
      const std::size_t end = bytes.size() - (flags == kBinary ? 0 : 2);
      for (std::size_t size = 0; round < 5 && size < end; ++size) {
        EXPECT_FALSE(Load(bytes.substr(0, size)).ok) << size;
      }
    }
  }
}

TEST(Xml, LimitsNesting) {
  for (const int depth : {kMaxDepth, kMaxDepth + 1, 100000}) {
    const int inner = depth - 1;
    for (const std::string& bytes :
         {Repeat("<a>", depth) + Repeat("</a>", depth),
          "BXML\1\1\0\1a"s + Repeat("\0\2\0\0"s, inner) + "\0\1\0"s + Repeat("\0"s, inner),
          "BXML\2\1\1\1a\0\0"s + Repeat("\1\0\0"s, inner) + Repeat("\0\0"s, inner) + "\0"s}) {
      EXPECT_EQ(Load(bytes).ok, depth == kMaxDepth) << depth << bytes.substr(0, 5);
    }
  }
}

TEST(BinaryXml, WritesLayoutOne) {
  const auto root = Leaf("r", u"x\0y"s);
  SetAttribute(*root, "r", Common::String(300, u'v'));
  EXPECT_EQ(Save(root, kBinary), "BXML\1\1\0\1r\1\0\xAC\2"s + std::string(300, 'v') + "\1\1x");

  for (int i = 0; i < 255; ++i) SetAttribute(*root, "a" + std::to_string(i), u"");
  const auto file = Common::CreateMemoryFile();
  SaveXmlDocument(root, *file, kBinary);
  EXPECT_TRUE(Testing::HasCode(file->GetError(), File::kWriteFailed));
}

TEST(BinaryXml, ReadsLayoutTwo) {
  const Loaded loaded = Load("BXML\2\0\1\1r\2\1n\3v\2\2w\0\2x\1\0\5zz\0\2y\0"s);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(GetAttribute(*loaded.root, "n"), u"v");
  EXPECT_EQ(loaded.root->Text, (Runs{u"x", u"y"}));
  EXPECT_EQ(loaded.root->Children.at(0)->Text, Runs{u""});
  const Loaded empty = Load("BXML\2\0\0"s);
  EXPECT_TRUE(empty.ok && !empty.root);
}

TEST(BinaryXml, RefusesFalseCountsAndNameBombs) {
  const std::string huge = "\xFF\xFF\xFF\xFF\x0F";
  for (const std::string& bytes : {"BXML\1\1\0"s + huge, "BXML\1\1\0\1r\0"s + huge + "\0"s}) {
    EXPECT_TRUE(Testing::HasCode(Load(bytes).error, File::kNoMoreData));
  }
  const std::string longName = "\x80\x80\x04" + std::string(65536, 'n');
  for (const std::string& bytes :
       {"BXML\3\1\0\1r\0\1\0"s, "BXML\1\1\0\1r\0\0\0"s, "BXML\1\1\x80\x80\x80\x80\x80\0\1r\0\1\0"s,
        "BXML\2\1\1" + longName + "\0\0"s + Repeat("\1\0\0\0\0"s, 1000) + "\0"s}) {
    EXPECT_FALSE(Load(bytes).ok);
  }
}

}  // namespace
}  // namespace Xml
