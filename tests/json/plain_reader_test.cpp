#include "json/plain_reader.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "json/strict.h"
#include "tests/support/json_identical.h"

namespace StrictJson {
namespace {

// The general reader's value, typed as it types it; null when it refuses the text.
std::optional<Json::Value> Generally(std::string_view text) {
  Json::Value value;
  if (!ParseUniqueMembersWithGeneralReader(text, value)) return std::nullopt;
  return value;
}

std::string Nested(int depth) {
  return std::string(depth - 1, '[').insert(0, "{\"a\":") + std::string(depth - 1, ']') + "}";
}

TEST(PlainReader, ReadsPlainObjectsAsTheGeneralReaderDoes) {
  for (const std::string& text : {
           std::string(R"({})"),
           std::string(" \t\r\n{ \t\r\n} \t\r\n"),
           std::string(R"({"alg":"HS256","typ":"JWT"})"),
           std::string(R"({"sub":"me","exp":1767000000,"scope":[{"tid":"t","rn":"protection",)"
                       R"("role":"readonly","rs":""}],"aud":[]})"),
           std::string(R"({"a" : [ 1 , -2 , 0 , [ ] , { } ] , "b" : true, "c": false, "d": null})"),
           std::string(R"({"n":999999999999999999,"m":-999999999999999999,"s":2147483648})"),
           std::string("{\"\":\"\",\"\xC3\xA9\":\"\xFF\x7F\"}"),
           std::string(R"({"a":{"b":{"a":1}},"b":2})"),
           Nested(kMaxPlainDepth),
       }) {
    SCOPED_TRACE(text);
    Json::Value value(Json::arrayValue);
    ASSERT_TRUE(ReadPlainObject(text, value));
    const std::optional<Json::Value> expected = Generally(text);
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(TestSupport::IdenticalJson(value, *expected)) << value.toStyledString();
  }
}

// What the plain reader leaves alone is read as before: some of it is accepted, some refused.
TEST(PlainReader, LeavesAllElseToTheGeneralReader) {
  const struct {
    std::string text;
    bool accepted;
  } kCases[] = {
      {"", false},
      {"[]", true},
      {"null", true},
      {"\xEF\xBB\xBF{}", false},
      {R"({"a":"\"\u00e9\n"})", true},
      {std::string("{\"a\":\"\x01\"}"), true},
      {std::string("{\"a\0b\":1}", 9), true},
      {R"({"a":1.5,"b":1e3,"c":1E3})", true},
      {R"({"a":01})", true},
      {R"({"a":-0})", true},
      {R"({"a":1234567890123456789})", true},
      {R"({"a":-})", true},
      {R"({"a":1,"a":2})", false},
      {R"({"a":{"b":1,"b":1}})", false},
      {R"({"a":1,})", false},
      {R"({"a":[1,]})", false},
      {R"({"a":1} trailing)", true},
      {R"({"a":1} {"a":2})", true},
      {R"({/* note */"a":1})", true},
      {"{\"a\":1 // note\n}", true},
      {R"({"a":tru})", false},
      {R"({"a":truex})", false},
      {R"({"a":1-2})", false},
      {R"({'a':1})", false},
      {R"({"a" 1})", false},
      {R"({"a":1)", false},
      {R"({"a)", false},
      {"{\"a\":\f1}", false},
      {Nested(kMaxPlainDepth + 1), true},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.text);
    Json::Value value("untouched");
    EXPECT_FALSE(ReadPlainObject(row.text, value));
    EXPECT_EQ(value, "untouched");
    const std::optional<Json::Value> general = Generally(row.text);
    EXPECT_EQ(general.has_value(), row.accepted);
    Json::Value read;
    EXPECT_EQ(ParseUniqueMembers(row.text, read), row.accepted);
    if (general) {
      EXPECT_TRUE(TestSupport::IdenticalJson(read, *general));
    }
  }
}

}  // namespace
}  // namespace StrictJson
