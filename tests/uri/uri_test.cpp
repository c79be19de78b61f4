#include "uri/uri.h"

#include "common/text/format_message.h"
#include "tests/support/errors.h"
#include "uri/errors.h"
#include "uri/utils.h"

namespace Common {
namespace {

TEST(Uri, PathsAndUrisParseIntoDecodedParts) {
  // The parts are scheme|user|host|port|path|query|fragment.
  const struct {
    StringView text, parts, written;
  } kCases[] = {
      {u"/home/a b:é", u"file|||-1|/home/a b:é||", u"file:/home/a%20b%3a%c3%a9"},
      {uR"(C:\Data\x y)", uR"(file|||-1|C:\Data\x y||)", uR"(file:C:\Data\x%20y)"},
      {uR"(\\Server\share)", uR"(file||server|-1|\share||)", uR"(file://server\share)"},
      {u"my_scheme:x", u"file|||-1|my_scheme:x||", u"file:my_scheme:x"},
      {u"file:///etc", u"file|||-1|/etc||", u"file:/etc"},
      {u"SMB://Host/My Docs#1", u"smb||host|-1|/My Docs#1||", u"smb://host/My%20Docs%231"},
      {u"nfs://h:/x", u"nfs||h|0|/x||", u"nfs://h:0/x"},
      {u"sftp://u:secret@H%41:4294967294/%41|?x=1&y#f/?", u"sftp|u|hA|4294967294|/A||x=1&y|f/?",
       u"sftp://u@hA:4294967294/A|?x%3d1%26y#f/?"},
      {u"sftp://300.1.1.1x", u"sftp||300.1.1.1x|-1|||", u"sftp://300.1.1.1x"},
      {u"sftp://[::1]:22", u"sftp||[::1]|22|||", u"sftp://%5b%3a%3a1%5d:22"},
      {u"ab:cd", u"ab|||-1|cd||", u"ab:cd"},
      {u"a:b", u"file|||-1|a:b||", u"file:a:b"},
      {u"sftp:", u"sftp|||-1|||", u"sftp:"},
      {u"sftp://h:21@g/", u"sftp|h|g|-1|/||", u"sftp://h@g/"},
      {u"sftp://1234.1.1.1/", u"sftp||1234.1.1.1|-1|/||", u"sftp://1234.1.1.1/"},
      {uR"(sftp://h\p\q?x/y?z#f/g?h)", uR"(sftp||h|-1|\p\q|x/y?z|f/g?h)",
       uR"(sftp://h\p\q?x/y?z#f/g?h)"},
  };
  for (const auto& [text, parts, written] : kCases) {
    SCOPED_TRACE(ConvertToUtf8(text));
    const UriComponents uri = ParseUri(text);
    EXPECT_EQ(
        FormatMessage("{0}|{1}|{2}|{3}|{4}|{5}|{6}", uri.scheme, uri.userInfo, uri.host,
                      uri.port ? std::int64_t{*uri.port} : -1, uri.path, uri.query, uri.fragment),
        ConvertToUtf8(parts));
    EXPECT_EQ(ConvertToUtf8(Uri(text).ToText()), ConvertToUtf8(written));
  }
}

TEST(Uri, MalformedTextNamesWhatWasWrong) {
  const std::pair<StringView, const char*> kCases[] = {
      {u"sftp://h/a{b}", "{"},
      {u"sftp://h/a^", "^"},
      {u"sftp://1.2.3.4x/", "x"},
      {u"sftp://h:4294967295", "4294967295"},
      {u"sftp://h:4294967317/", "4294967317"},
      {u"sftp://a%zz/", "line 1:8: unexpected char: 'a'"},
      {u"sftp://h/%4é", "line 1:12: unexpected char: 0xC3"},
      {u"sftp://h?%", "line 1:11: unexpected char: EOF"},
  };
  for (const auto& [text, culprit] : kCases) {
    const Error error = Testing::ThrownBy([&] { return ParseUri(text); });
    EXPECT_EQ(error.GetCode(), kMalformedUri);
    EXPECT_EQ(ToUtf8String(error.GetWideString("string")), culprit);
  }
  EXPECT_ERROR(Uri(u""), kEmptyUri);
  EXPECT_ERROR(Uri(u"sftp://h/%c0%af"), kUriNotUtf8);
}

TEST(Uri, ReplacedPartsAreCheckedWhenTheTextIsTaken) {
  Uri uri(u"sftp://h");
  uri.SetPath(u"a:b");
  EXPECT_EQ(uri.ToText(), u"sftp://h/a:b");
  uri.SetScheme(u"");
  EXPECT_ERROR(uri.ToText(), kEmptyUri);
  EXPECT_ERROR(Uri(u"file:////x").ToText(), kAmbiguousUriPath);
}

TEST(Uri, AValueMovedFromHasNoText) {
  Uri source(u"sftp://h:22/a?q#f");
  Uri target = std::move(source);
  EXPECT_EQ(target.ToText(), u"sftp://h:22/a?q#f");
  EXPECT_ERROR(source.ToText(), kEmptyUri);  // NOLINT(bugprone-use-after-move)
  source.SetScheme(u"nfs");
  EXPECT_EQ(source.ToText(), u"nfs:");
  source = std::move(target);
  EXPECT_EQ(source.ToText(), u"sftp://h:22/a?q#f");
  EXPECT_ERROR(target.ToText(), kEmptyUri);  // NOLINT(bugprone-use-after-move)
}

TEST(Uri, AMillionCharactersAreNoTrouble) {
  for (const char16_t filler : StringView(u"a/:%1@")) {
    for (const String prefix : {u"", u"sftp://", u"smb://h/"}) {
      const Error error =
          Testing::ThrownBy([&] { return Uri(prefix + String(1'000'000, filler)).ToText(); });
      EXPECT_TRUE(error.IsSuccess() ||
                  GetErrorFacility(error.GetCode()) == GetErrorFacility(kMalformedUri));
    }
  }
}

TEST(PercentCoding, OnlyAllowedSymbolsPass) {
  EXPECT_EQ(EncodeSymbols(u"a b/c?é~!*'();", AllowSlashes | AllowSemicolon),
            u"a%20b/c%3f%c3%a9~!*'();");
  EXPECT_EQ(DecodeSymbols("%41%2f+%4"), "A/+%4");
  const Error error = Testing::ThrownBy([] { return DecodeSymbols("%zy"); });
  EXPECT_EQ(error.GetCode(), kBadEscape);
  EXPECT_EQ(ViewOf(error.Find(kNotHexDigit).GetWideString("symbol")), u"z");
}

TEST(QueryString, ValuesAreCodedAndKeysAreNot) {
  EXPECT_EQ(MakeQueryString({{u"b", u"x y"}, {u"a=", u"1&2"}}), u"a==1%262&b=x%20y");
  QueryMap query;
  ParseQueryString(u"A=1&=v&b=%41&a=2&c%20&d=&e", query, QueryKeys::LowerCase);
  EXPECT_EQ(query, (QueryMap{{u"a", u"1"}, {u"b", u"A"}, {u"c%20&d", u""}, {u"e", u""}}));
  EXPECT_ERROR(ParseQueryString(u"a=1&b=%zz", query), kBadEscape);
  EXPECT_EQ(query, (QueryMap{{u"a", u"1"}}));
}

}  // namespace
}  // namespace Common
