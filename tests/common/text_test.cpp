#include <optional>

#include <gmock/gmock.h>

#include "common/errors.h"
#include "common/guid.h"
#include "common/text/base64.h"
#include "common/text/cmdline_tokenizer.h"
#include "common/text/format_message.h"
#include "common/text/numbers.h"
#include "common/text/strings.h"
#include "common/text/token_parser.h"
#include "common/text/unicode.h"
#include "common/text/wide_forms.h"
#include "tests/support/errors.h"

namespace Common {
namespace {

using namespace std::string_view_literals;

TEST(Utf8, ValidTextRoundTripsAndInvalidTextIsMarked) {
  const std::tuple<std::string_view, StringView, bool> kCases[] = {
      {"aé€😀", u"aé€😀", true},
      // A surrogate written in UTF-8, alone or as half of a pair, names no character.
      {"\xED\xA0\xBDz", u"\uFFFDz", false},
      {"\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD", false},
      {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000", true},
      {"\xC3", u"\uFFFD", false},
      {"\x80z", u"\uFFFDz", false},
      {"\xE2\x82z", u"\uFFFD\uFFFDz", false},
      // A follower is 10xxxxxx; one that is itself a lead ends the sequence.
      {"\xE2\xE2\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"\xC0\xAF", u"\uFFFD", false},
      {"\xE0\x80\xAF", u"\uFFFD", false},
      {"\xF0\x80\x80\xAF", u"\uFFFD", false},
      {"\xF4\x90\x80\x80", u"\uFFFD", false},
  };
  for (const auto& [bytes, units, valid] : kCases) {
    String out;
    EXPECT_EQ(ConvertUtf8ToUtf16(out, bytes), valid) << bytes;
    EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes;
    EXPECT_EQ(out, units) << bytes;
    EXPECT_EQ(ConvertToUtf8(units) == bytes, valid) << bytes;
  }
  // Unpaired surrogates pass from UTF-16 to UTF-8, where only the reader of what that wrote takes
  // them back.
  EXPECT_EQ(ConvertToUtf8(u"\xD83Dz"), "\xED\xA0\xBDz");
  EXPECT_EQ(ConvertToUtf8(u"A\0B"sv), "A");
  EXPECT_EQ(ConvertFromUtf8("A\0\xFF"sv), u"A");
  EXPECT_TRUE(IsValidUtf8("A\0\xFF"sv));
  EXPECT_ERROR(ConvertFromUtf8("\xFF"), kInvalidUtf8);
  EXPECT_EQ(WidenToString("é"), u"Ã©");
}

TEST(Utf8, WhatUtf16WroteComesBackAsItWasAndNothingElseDoes) {
  for (const StringView units : {u"a\xD83Dz"sv, u"\xDE00\xD83D"sv, u"x\xDC00"sv, u"\xD83D"sv,
                                 u"\xD83D\xDE00\xDBFF"sv, u"\xD900P\x6D00\x6F00"sv}) {
    EXPECT_EQ(ConvertBackToUtf16(ConvertToUtf8(units)), units);
  }
  const std::pair<std::string_view, StringView> kNeverWritten[] = {
      // The halves of a pair are written as one character, never apart.
      {"\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\uFFFD"},
      {"\xE2\xE2\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xC0\xAF\x80", u"\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD"},
      {"\xED\xA0", u"\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, units] : kNeverWritten)
    EXPECT_EQ(ConvertBackToUtf16(bytes), units) << bytes;
}

TEST(Unicode, MapsCaseAndReadsTheLocalCodePage) {
  String text;
  ASSERT_TRUE(ConvertFromLocalCodePage(text, "Straße\0x"sv));
  ASSERT_TRUE(ToUpper(text));
  EXPECT_EQ(text, u"STRASSE");
  ASSERT_TRUE(ToLower(text));
  EXPECT_EQ(text, u"strasse");
}

TEST(Numbers, StringToUInt64TakesThreeNotations) {
  const std::pair<StringView, std::optional<std::uint64_t>> kCases[] = {
      {u" 42 ", 42},
      {u"0x1A", 26},
      {u"1Ah ", 26},
      {u"18446744073709551615", ~0ULL},
      {u"18446744073709551616", {}},
      {u"0x1Ah", {}},
      {u"4 2", {}},
      {u"-1", {}},
      {u"x5", {}},
      {u"5x", {}},
      {u"0x", {}},
      {u"h", {}},
      {u"1A", {}},
      {u"", {}},
  };
  for (const auto& [text, expected] : kCases) {
    std::uint64_t value = 0;
    EXPECT_EQ(StringToUInt64(value, text, 10) ? std::optional(value) : std::nullopt, expected)
        << ConvertToUtf8(text);
  }
  EXPECT_EQ(ConvertValue<std::uint16_t>(u"70000"), 4464);
  EXPECT_TRUE(ConvertValue<bool>(u"256"));
  EXPECT_FALSE(ConvertValue<bool>(u"true"));
}

TEST(Numbers, FixedFormsFollowTheirFlags) {
  char16_t text[kNumberBufferSize];
  FormatDecimal(text, 0, kTerminate);
  EXPECT_EQ(StringView(text), u"0");
  FormatDecimal(text, 305, kAlignRight | kTerminate);
  EXPECT_EQ(StringView(text), u"       305");
  FormatHex8(text, 0xFF, kHexSuffix | kUpperMarker | kTerminate);
  EXPECT_EQ(StringView(text), u"0FFH");
  FormatHex32(text, 0xAB, kHexPrefix | kHexSuffix | kTerminate);
  EXPECT_EQ(StringView(text), u"0x000000ABh");
}

TEST(FormatMessage, ReplacesOnlyWholePlaceholders) {
  const std::pair<const char*, const char*> kCases[] = {
      {"{1}{01}{0}", "77{1}"}, {"{0}{2}{0}", "{1}{2}{0}"}, {"{}{a}{{1}}{1", "{}{a}{7}{1"}};
  for (const auto& [pattern, expected] : kCases) {
    EXPECT_EQ(FormatMessage(pattern, "{1}", 7), expected);
  }
  EXPECT_EQ(FormatMessage(u"{0}{1}", "é", u"ü"), u"éü");
  EXPECT_EQ(FormatMessageWithArgument(u"<{0}>", nullptr), u"<>");
  EXPECT_EQ(FormatMessageWithArgument(nullptr, u"a"), u"");
}

TEST(Strings, WildcardsMatchTheWholeText) {
  const std::tuple<StringView, StringView, bool> kCases[] = {
      {u"aba", u"%a", true},  {u"xdede", u"%de", true}, {u"abc", u"a_c", true},
      {u"ac", u"a_c", false}, {u"", u"%%", true},       {u"", u"a", false},
      {u"any", u"", true},    {u"abx", u"%b", false},   {u"A", u"a", false}};
  for (const auto& [text, pattern, matches] : kCases) {
    EXPECT_EQ(MatchWildcard(text, pattern, u'%', u'_'), matches) << ConvertToUtf8(pattern);
  }
  EXPECT_EQ(Trim(" \ta b\xA0\r\n"), "a b\xA0");
}

TEST(Strings, LogTextCannotBreakOrHideALine) {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"plain é \\x41", "plain é \\x41"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"x\0y\x1B[2J\x7F\x1F"sv, "x\\x00y\\x1B[2J\\x7F\\x1F"},
      // C1 controls, NEL among them, and the line and paragraph separators.
      {"a\u009B2Jb\u0085c\u2028d\u2029e\u0080\u009F",
       "a\\u009B2Jb\\u0085c\\u2028d\\u2029e\\u0080\\u009F"},
      {"\u00A0\u2027\u2030\u00AC\U0001F600\U000E0080",
       "\u00A0\u2027\u2030\u00AC\U0001F600\U000E0080"},
      // Format characters: bidirectional marks, embeddings, overrides and isolates, zero-width
      // characters, the Arabic letter mark, the soft hyphen, the byte-order mark, interlinear
      // annotations and tags.
      {"a\u202Eexe.txt\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
       "a\\u202Eexe.txt\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069"},
      {"\u200B\u200C\u200D\u200E\u200F\u061C\u00AD\uFEFF\uFFF9\uFFFA\uFFFB",
       "\\u200B\\u200C\\u200D\\u200E\\u200F\\u061C\\u00AD\\uFEFF\\uFFF9\\uFFFA\\uFFFB"},
      {"\U000E0001\U000E0041\U000E007F", "\\U000E0001\\U000E0041\\U000E007F"},
      // Bytes that are not UTF-8: stray, cut short, overlong, a surrogate, beyond U+10FFFF.
      {"\x9B[2J \xFF \xC3", "\\x9B[2J \\xFF \\xC3"},
      {"\xC3(\xE2\x80 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80",
       "\\xC3(\\xE2\\x80 \\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
  };
  for (const auto& [text, shown] : kCases) {
    EXPECT_EQ(EscapeForLog(text), shown);
    EXPECT_EQ(EscapeForLog(shown), shown);
  }
  const std::pair<StringView, StringView> kWideCases[] = {
      {u"a\nb\r\u009B\u0085\u2028\u2029\u00A0", u"a\\nb\\r\\u009B\\u0085\\u2028\\u2029\u00A0"},
      // Surrogates that pair with none.
      {u"\xD83D\U0001F600\xDE00x\xD800", u"\\uD83D\U0001F600\\uDE00x\\uD800"},
      {u"\u202E\uFEFF\U000E0041\u00A0", u"\\u202E\\uFEFF\\U000E0041\u00A0"},
  };
  for (const auto& [text, shown] : kWideCases) {
    EXPECT_EQ(EscapeForLog(text), shown);
    EXPECT_EQ(EscapeForLog(shown), shown);
  }
  EXPECT_EQ(EscapeForLog(u"a\nb\r", /*keepLineBreaks=*/true), u"a\nb\\r");
  EXPECT_EQ(EscapeForLog(u"a\u0085\n", /*keepLineBreaks=*/true), u"a\\u0085\n");
}

TEST(Strings, AShownUriKeepsItsUserButNotItsPassword) {
  const std::pair<const char*, const char*> kCases[] = {
      {"https://u:p@h:1/x", "https://u:***@h:1/x"},
      {"smb://user:secret@host/share", "smb://user:***@host/share"},
      {"https://u:p@:/q@h", "https://u:***@h"},
      {"u:p@h", "u:***@h"},
      {"https://u:@h", "https://u:***@h"},
      {"https://u@h:1", "https://u@h:1"},
      {"https://h:1", "https://h:1"},
      {"", ""},
      {"https://h/x?password=p", "https://h/x?password=***"},
      // A value reaches up to the next '&', past a '#', a ';' or a blank.
      {"https://h/x?a=1&PassWord=p&b=2#password=f", "https://h/x?a=1&PassWord=***&b=2#password=f"},
      {"/x?password=ab;SECRET&b=2", "/x?password=***&b=2"},
      {"/x?password=ab#SECRET&b=2", "/x?password=***&b=2"},
      {"/x?password=ab SECRET&b=2", "/x?password=***&b=2"},
      {"/x?x=1#&password=SECRET", "/x?x=1#&password=***"},
      {"/x?x=1#?&pwd=SECRET#", "/x?x=1#?&pwd=***"},
      {"/x?x=a=b&password=SECRET", "/x?x=a=b&password=***"},
      {"https://u:p@h/?password=p&password=", "https://u:***@h/?password=***&password=***"},
      {"GET /x?password=p HTTP/1.1", "GET /x?password=***"},
      {"https://h/x?apassword=p&password", "https://h/x?apassword=p&password"},
      // A name without a value hides nothing of what follows it.
      {"/x?password&user=bob&pwd;b=2&c=3", "/x?password&user=bob&pwd;b=2&c=3"},
      // The server reads the name decoded.
      {"https://h/x?pass%77ord=p&%50ASSWORD=q", "https://h/x?pass%77ord=***&%50ASSWORD=***"},
      {"https://h/x?password%3D=p&pass%7word=q", "https://h/x?password%3D=p&pass%7word=q"},
      // Each spelling of the name, and ';' as a separator.
      {"/x?pwd=p&PassWd=q&Password[]=r&a=1", "/x?pwd=***&PassWd=***&Password[]=***&a=1"},
      {"/x?a=1;password=p;PWD=q&b=2", "/x?a=1;password=***&b=2"},
      {"/x?a=1;b;pwd=p&c;PWD=q", "/x?a=1;b;pwd=***&c;PWD=***"},
      {"/x?a&password=p&b=&pwd=q&", "/x?a&password=***&b=&pwd=***&"},
      {"/x?password%00=p&pwd%00x=q&pass%57D%5b%5D=r&%70wd%5B]=s",
       "/x?password%00=***&pwd%00x=***&pass%57D%5b%5D=***&%70wd%5B]=***"},
      {"/x?pwd[][]=p&pwd[=q&pwdx=r&[]=s&xpwd=t&password[]x=u",
       "/x?pwd[][]=p&pwd[=q&pwdx=r&[]=s&xpwd=t&password[]x=u"},
  };
  for (const auto& [text, shown] : kCases) {
    EXPECT_EQ(HidePassword(text), shown);
    EXPECT_EQ(HidePassword(WidenToString(text)), WidenToString(shown));
  }
  // A unit beyond ASCII is no letter of a name, whatever its low byte.
  EXPECT_EQ(HidePassword(u"/x?\u0170wd=p&pw\u0164=q"), u"/x?\u0170wd=p&pw\u0164=q");
}

TEST(Base64, PaddingRulesDependOnTheMode) {
  const struct {
    const char *text, *optional, *required;
  } kCases[] = {{"YWJj", "abc", "abc"}, {"YW\r\nI= ", "ab", "ab"}, {"YWI", "ab", "!"},
                {"YQ", "a", "!"},       {"YQ=", "a", "!"},         {"YQ= =", "!", "a"},
                {"Y", "!", "!"},        {"YWJj=", "!", "!"},       {"YWI=YQ", "!", "!"},
                {"YQ==YWJj", "!", "!"}, {"YW=JjZA", "!", "!"},     {"YW-j", "!", "!"},
                {"YW\xC3j", "!", "!"}};
  const auto decode = [](const char* text, bool required) {
    const auto bytes = DecodeBase64WithTable(text, kBase64Standard, required);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "!";
  };
  for (const auto& row : kCases) {
    EXPECT_EQ(decode(row.text, false), row.optional) << row.text;
    EXPECT_EQ(decode(row.text, true), row.required) << row.text;
  }
  EXPECT_EQ(EncodeBase64WithTable({{0xFB, 0xFF, 0xFE, 0x61}}, kBase64Standard, true), "+//+YQ==");
}

TEST(Guid, TheThreeReadersDifferInWhatTheyTake) {
  constexpr Guid kGuid = Guid::Literal("1A2B3C4D-00e1-F002-8899-AABBCCDDEE0F");
  EXPECT_EQ(GuidToString(kGuid), "1A2B3C4D-00E1-F002-8899-AABBCCDDEE0F");
  for (const char* text :
       {"00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"}) {
    EXPECT_EQ(GuidToString(ParseGuidOrNull(text)), text);
  }
  const struct {
    const char* text;
    bool lenient, wellFormed;
  } kCases[] = {{"1a2b3c4d-00e1-f002-8899-aabbccddee0f", true, true},
                {"1A2B3C4D-E1-F002-8899-AABBCCDDEE0Fmore", true, false},
                {"{1A2B3C4D-00E1-F002-8899-AABBCCDDEE0F}", false, true},
                {"1A2B3C4D 00E1-F002-8899-AABBCCDDEE0F", false, true},
                {"1A2B3C4D-00E1-F002-8899-AABBCCDDEE", false, false},
                {"", false, false}};
  for (const auto& [text, lenient, wellFormed] : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseGuidOrNull(text), lenient ? kGuid : Guid());
    EXPECT_EQ(IsGuidString(text), wellFormed);
    EXPECT_ERROR(ToGuid(text), lenient && wellFormed ? ErrorCode() : kInvalidGuid);
  }
}

// The text form is read without sscanf, which must not change what any text gives.
TEST(Guid, TextsNearTheTextFormReadAsSscanfReadsThem) {
  const auto bySscanf = [](const std::string& text) {
    Guid guid;
    unsigned b[8];
    if (std::sscanf(text.c_str(), "%8X-%4hX-%4hX-%2X%2X-%2X%2X%2X%2X%2X%2X", &guid.Data1,
                    &guid.Data2, &guid.Data3, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6],
                    &b[7]) != 11) {
      return Guid();
    }
    std::copy(std::begin(b), std::end(b), guid.Data4.begin());
    return guid;
  };
  const std::string form = "9a8B7c6D-5e4F-3A2b-1C0d-EeFf00112233";
  std::vector<std::string> texts = {form,        form + "tail", form + '}',        ' ' + form,
                                    "0x" + form, "+" + form,    form.substr(0, 35)};
  for (std::size_t at = 0; at < form.size(); ++at) {
    for (const char other : {'g', '-', ' ', '0', 'f', '+', '\xC3'}) {
      texts.push_back(form);
      texts.back()[at] = other;
    }
    texts.push_back(std::string(form).erase(at, 1));
    texts.push_back(std::string(form).insert(at, "0"));
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(ParseGuidOrNull(text), bySscanf(text)) << text;
  }
}

TEST(Guid, GeneratedOnesAreDistinctAndOfVersion4) {
  const Guid guid = GenerateGuid();
  EXPECT_NE(guid, GenerateGuid());
  EXPECT_THAT(GuidToString(guid), testing::MatchesRegex(".{14}4.{4}[89AB].*"));
}

TEST(CommandLine, SplitsByEitherConvention) {
  const std::tuple<Quoting, const char*, const char*> kCases[] = {
      {Quoting::DoubleQuotes, " a\tb \"c d\" \"\" ", "[a][b][c d][]"},
      {Quoting::DoubleQuotes, R"(a\"b a\\"b c" \\\" \\x\ 'y z')",
       R"([a"b][a\b c][\"][\\x\]['y][z'])"},
      {Quoting::DoubleQuotes, R"("ab""cd")", R"([ab"cd])"},
      {Quoting::Shell, R"('a b' a\ b "\"\n'" '\"')", R"([a b][a b]["\n'][\"])"},
      {Quoting::Shell, "  ", ""}};
  for (const auto& [quoting, line, expected] : kCases) {
    const auto tokens = TokenizeCommandLine(ToUtf16String(line), quoting);
    std::string found;
    for (; tokens->HasMore(); tokens->Next())
      found += '[' + ConvertToUtf8(tokens->GetToken()) + ']';
    EXPECT_EQ(found, expected);
    EXPECT_ERROR(tokens->GetToken(), kNoMoreTokens);
  }
  EXPECT_ERROR(TokenizeCommandLine(u"\"a", Quoting::DoubleQuotes), kBadCommandLine);
  EXPECT_ERROR(TokenizeCommandLine(u"a\\", Quoting::Shell), kBadCommandLine);
}

TEST(TokenParser, PrefersLongTokensAndHonoursEscapes) {
  struct Recorder : Core::TokenAnalyzer {
    void OnBegin() override {}
    void OnToken(const String& token) override { seen += u'<' + token + u'>'; }
    void OnText(const String& text) override { seen += u'(' + text + u')'; }
    void OnEnd() override {}
    String seen;
  };
  const std::pair<StringView, StringView> kCases[] = {{u"xabcxab", u"(x)<abc>(x)<ab>()"},
                                                      {u"x^$y", u"(x^$y)"},
                                                      {u"x^^$y", u"(x^^)<$>(y)"},
                                                      {u"^x$", u"(^x)<$>()"},
                                                      {u"", u""}};
  for (const auto& [text, expected] : kCases) {
    Recorder recorder;
    Core::AnalyzeTokens(text, {{u"ab", u"abc", u"$"}, u"^"}, recorder);
    EXPECT_EQ(recorder.seen, expected);
  }
  EXPECT_EQ(Core::ReplaceTokens(uR"(a\b\)", uR"(\)", uR"(\\)"), uR"(a\\b\\)");
  EXPECT_ERROR(Core::ReplaceTokens(u"a", u"", u"b"), kEmptyToken);
}

}  // namespace
}  // namespace Common
