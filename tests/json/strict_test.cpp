#include "json/strict.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/writer.h>

namespace StrictJson {
namespace {

Json::Value Parsed(std::string_view text) {
  Json::Value value;
  EXPECT_TRUE(Parse(text, value)) << text;
  return value;
}

// The reader's result as text, or "throws".
template <typename Result>
std::string Outcome(Result (*reader)(const Json::Value&), const Json::Value& value) {
  try {
    return testing::PrintToString(reader(value));
  } catch (const std::runtime_error&) {
    return "throws";
  }
}

TEST(StrictJson, EachReaderConvertsByTheTable) {
  constexpr const char* kNo = "throws";
  const struct {
    const char *json, *boolean, *int32, *uint32, *int64, *uint64, *string;
  } kCases[] = {
      {"null", "false", "0", "0", "0", "0", "\"\""},
      {"true", "true", "1", "1", "1", "1", "\"true\""},
      {"-1", "true", "-1", kNo, "-1", kNo, kNo},
      {"2147483648", "true", kNo, "2147483648", "2147483648", "2147483648", kNo},
      {"18446744073709551615", "true", kNo, kNo, kNo, "18446744073709551615", kNo},
      {"2.9", "true", "2", "2", "2", "2", kNo},
      {"-0.5", "true", "0", kNo, "0", kNo, kNo},
      {"9223372036854775808.0", "true", kNo, kNo, kNo, "9223372036854775808", kNo},
      {"18446744073709551616.0", "true", kNo, kNo, kNo, kNo, kNo},
      {"\"false\"", "true", kNo, kNo, kNo, kNo, "\"false\""},
      {"\"\"", "false", kNo, kNo, kNo, kNo, "\"\""},
      {"[0]", "true", kNo, kNo, kNo, kNo, kNo},
      {"{}", "false", kNo, kNo, kNo, kNo, kNo},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.json);
    const Json::Value value = Parsed(row.json);
    EXPECT_EQ(Outcome(AsBool, value), row.boolean);
    EXPECT_EQ(Outcome(AsInt, value), row.int32);
    EXPECT_EQ(Outcome(AsUInt, value), row.uint32);
    EXPECT_EQ(Outcome(AsInt64, value), row.int64);
    EXPECT_EQ(Outcome(AsUInt64, value), row.uint64);
    EXPECT_EQ(Outcome(AsString, value), row.string);
  }
  EXPECT_TRUE(AsBool(std::nan("")));
  EXPECT_THROW(AsInt(std::nan("")), std::runtime_error);
  EXPECT_THROW(AsDouble("1"), std::runtime_error);
}

TEST(StrictJson, MembersAreReadFromObjectsAndNullOnly) {
  EXPECT_EQ(Member(Parsed(R"({"a": 1})"), "a"), 1);
  EXPECT_TRUE(Member(Member(Parsed("{}"), "a"), "b").isNull());
  EXPECT_TRUE(HasMember(Parsed(R"({"a": null})"), "a"));
  EXPECT_THROW(Member(Parsed("[]"), "a"), std::runtime_error);
  EXPECT_THROW(MemberNames(Parsed("1")), std::runtime_error);
}

TEST(StrictJson, BadTextIsRefusedWithAMessage) {
  for (const std::string& text : {std::string(), std::string("{\"a\""), std::string(100000, '[')}) {
    Json::Value value;
    std::string errors;
    EXPECT_FALSE(Parse(text, value, &errors));
    EXPECT_FALSE(errors.empty());
  }
}

// The compact writers walk the tree themselves; each value comes out as the library's own writer
// puts it.
TEST(StrictJson, CompactTextIsTheLibraryWritersText) {
  std::vector<Json::Value> values;
  for (const char* text : {
           "null",
           "true",
           "false",
           "0",
           "-9223372036854775808",
           "18446744073709551615",
           "0.1",
           "-0.0",
           "1e300",
           "123456789.123456789",
           "[]",
           "{}",
           "[[], {}, [null]]",
           R"({"b": 1, "a": [1, 2.5, "x"], "A": {"": {}}, "é": "ü"})",
           R"(["\"\\\/\b\f\n\r\t", "\u0001\u001f\u007f", "\u00e9\u4e2d\ud83d\ude00"])",
           R"({"\u0000": "a\u0000b", "x\u0000y": ["\u0000"]})",
           R"({"say \"hi\"": "a\\b"})",
       }) {
    values.push_back(Parsed(text));
  }
  values.emplace_back(std::nan(""));
  values.emplace_back(-std::numeric_limits<double>::infinity());
  values.emplace_back(Json::stringValue);
  values.emplace_back(Json::StaticString("static"));
  values.emplace_back(std::string("\xff\xfe bytes \xc3"));
  std::string ascii;
  for (char c = 0x01; c > 0; ++c) ascii += c;
  values.emplace_back(ascii);
  std::erase_if(ascii, [](char c) { return c < 0x20 || c == '"' || c == '\\'; });
  values.emplace_back(ascii);
  values.emplace_back("\x7f");
  Json::Value members;
  members[Json::StaticString("static")] = 1;
  members["made"] = Json::Value(Json::arrayValue);
  values.push_back(members);
  Json::Value gaps;  // The elements before the one set are null, and written.
  gaps[2] = -1;
  values.push_back(gaps);

  for (const Json::Value& value : values) {
    const std::string written = Json::FastWriter().write(value);
    EXPECT_EQ(WriteCompact(value), written);
    std::string appended = "[";
    AppendCompact(value, appended);
    EXPECT_EQ(appended, "[" + written.substr(0, written.size() - 1)) << written;
  }
}

}  // namespace
}  // namespace StrictJson
