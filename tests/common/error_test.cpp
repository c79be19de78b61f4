#include "common/error/error.h"

#include <cerrno>

#include <gmock/gmock.h>

#include "common/error/error_text.h"
#include "common/error/flat_form.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/text/utf8.h"
#include "tests/common/allocations.h"
#include "tests/support/errors.h"

namespace Common {
namespace {

using namespace std::string_literals;

constexpr ErrorCode kOuter{Facility::RestApi, 3};
constexpr ErrorCode kInner{Facility::Por, 10};

Error SampleChain() {
  Error inner(kInner, u"zwei\nZeilen ü", {{"n", -2}, {"a", "é"}, {"w", u"😀"}},
              {0x10, "f.cpp", "F", 7});
  return Error(kOuter, "outer", LineTag{}).WithReason(inner);
}

Error FromBytes(const std::string& bytes) {
  return DeserializeError(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

TEST(Error, CodeZeroIsEmptyAndOthersKnowWhereTheyWereMade) {
  EXPECT_EQ(Error(ErrorCode(), "text").GetRecord(), nullptr);
  const LineTag where = Error(kOuter).GetLineTag();
  EXPECT_EQ(where.line, __LINE__ - 1U);
  EXPECT_STREQ(where.file, "tests/common/error_test.cpp");
  EXPECT_STREQ(where.function, "TestBody");
  EXPECT_NE(where.tag, Error(kOuter).GetLineTag().tag);
}

template <typename Value, int kSize>
Error MadeInATemplate(Value) {
  return Error(kOuter);
}

TEST(Error, RecordsThePlainNameOfItsFunction) {
  const std::pair<const char*, const char*> kNames[] = {
      {"Apply", "Apply"},
      {"Apply<Por::Modification::ScalarValue<unsigned int>, Por::View::ScalarValue<bool> >",
       "Apply"},
      {"DecodeWith<std::__cxx11::basic_string<char>, Network::JWT::HmacKey>", "DecodeWith"},
      {"void Http::{anonymous}::LogError(const Http::Request&, uint16_t, const char*)", "LogError"},
      {"static Common::Error (anonymous namespace)::Make<int>::Run(int) [with T = int]", "Run"},
      {"const char* Common::Name() const", "Name"},
      {"operator()", "operator()"},
      {"bool operator<(const A&, const B&)", "operator<"},
      {"Outer()::<lambda(int)>", "Outer"},
      {"", ""},
  };
  for (const auto& [function, plain] : kNames) {
    EXPECT_STREQ(PlainFunctionName(function), plain);
    EXPECT_STREQ(Error(kOuter, LineTag::Here("f.cpp", function)).GetLineTag().function, plain);
  }
  const Error made = MadeInATemplate<std::pair<int, char>, 2>({});
  EXPECT_STREQ(made.GetLineTag().function, "MadeInATemplate");
  EXPECT_EQ(PlainFunctionName(nullptr), nullptr);
}

TEST(Error, SettingACauseLeavesOtherCopiesAlone) {
  const Error original = SampleChain();
  Error copy = original;
  copy.AddPosixError(ENOENT);
  EXPECT_EQ(copy.GetText(), u"outer");
  EXPECT_EQ(copy.Find(kPosixError).GetNumber("code"), ENOENT);
  EXPECT_FALSE(copy.Contains(kInner));
  EXPECT_EQ(original.GetCause().GetCode(), kInner);

  copy.SetReason(copy);
  EXPECT_EQ(copy.GetCause().GetCause().GetCode(), kPosixError);
  copy.SetReason({});
  EXPECT_SUCCESS(copy.GetCause());
  EXPECT_EQ(Error().WithReason(original).GetRecord(), original.GetRecord());
}

TEST(Error, ExhaustedMemoryStillGivesAFailure) {
  const Error shared = SampleChain();
  Error copy = shared;
  Testing::SetMemoryExhausted(true);
  Error error(kOuter, "text");
  error.SetReason(shared);
  copy.SetReason({});
  Testing::SetMemoryExhausted(false);
  EXPECT_EQ(error.GetCode(), kOutOfMemory);
  EXPECT_EQ(copy.GetRecord(), shared.GetRecord());
  EXPECT_TRUE(std::move(error).WithReason(shared).Contains(kInner));
}

TEST(ErrorText, ShowsEveryRecordWithItsFields) {
  const std::string module = "\n| $module: "s + Error(kOuter).GetString("$module");
  EXPECT_EQ(ConvertToUtf8(FormatErrorChain(SampleChain())),
            "Error 0x2900003: outer\n| Line tag: 0x0" + module +
                "\n|\n| Cause 0xfa000a: zwei\n| Zeilen ü\n| Line tag: 0x10\n| File: f.cpp:7"
                "\n| Function: F\n| n: 0xfffffffffffffffe\n| a: é\n| w: 😀" +
                module);
  EXPECT_EQ(FormatErrorChain({}), u"No error.");
  EXPECT_EQ(FormatLineTag({0xAB, nullptr, "F", 7}), "0xab, F");
}

TEST(ErrorText, OutsideTextIsShownAsTheLogShowsIt) {
  const Error error(
      kOuter, u"m\u202Ex\n",
      {{"narrow", "\xED\xA0\xBD\xED\xB8\x80 \u2066\xFF\x1B"s}, {"wide", u"\U000E0041\xD83D\r\n"s}});
  const std::string text = ConvertToUtf8(FormatErrorChain(error));
  EXPECT_THAT(text,
              testing::AllOf(testing::HasSubstr(": m\\u202Ex\n| \n"),
                             testing::HasSubstr(
                                 "\n| narrow: \\xED\\xA0\\xBD\\xED\\xB8\\x80 \\u2066\\xFF\\x1B\n"),
                             testing::HasSubstr("\n| wide: \\U000E0041\\uD83D\\r\n| \n")));
}

TEST(FlatForm, KeepsAChainWithFields) {
  const Error read = DeserializeError(SerializeErrorToBytes(SampleChain()));
  EXPECT_EQ(FormatErrorChain(read), FormatErrorChain(SampleChain()));
  EXPECT_EQ(read.GetCause().GetString("w"), nullptr);
  EXPECT_THAT(SerializeErrorToBytes({}), testing::ElementsAre(1));
}

TEST(FlatForm, EveryTruncationKeepsOnlyWholeRecords) {
  const auto bytes = SerializeErrorToBytes(SampleChain());
  const std::size_t firstRecordEnd = SerializeErrorToBytes(SampleChain().WithReason({})).size();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const Error read = DeserializeError(std::vector(bytes.begin(), bytes.begin() + size));
    EXPECT_EQ(read.IsFailure(), size >= firstRecordEnd) << size;
    EXPECT_SUCCESS(read.GetCause()) << size;
  }
}

TEST(FlatForm, MalformedFieldDropsItsRecord) {
  const std::string head = "\1\7\0\0\0\0\0\0\0\0\0\0\0text\0"s;
  const Error good = FromBytes(head + "$line\0N\5\0\0\0\0\0\0\0$file\0Wx\0\0"s);
  EXPECT_EQ(good.GetLineTag().line, 5U);
  EXPECT_STREQ(good.GetFieldNames(), "$file");
  for (const std::string& field : {"a,b\0Ax\0"s, "a\0Zx\0"s, "a\0W\xFF\0"s}) {
    EXPECT_SUCCESS(FromBytes(head + field + '\0'));
  }
}

}  // namespace
}  // namespace Common
