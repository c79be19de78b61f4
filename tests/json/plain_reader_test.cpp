#include "json/plain_reader.h"

#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

#include "tests/support/json_identical.h"

namespace StrictJson {
namespace {

// {"a":[[...]]} and {"a":{"a":...}}, `depth` values deep.
std::string NestedArrays(int depth) {
  return std::string(depth - 1, '[').insert(0, "{\"a\":") + std::string(depth - 1, ']') + "}";
}
std::string NestedObjects(int depth) {
  std::string text = "1";
  for (int level = 0; level < depth; ++level) text = "{\"a\":" + text + "}";
  return text;
}

TEST(PlainReader, ReadsEveryJsonObjectAsJsoncppDoes) {
  for (const std::string& text : {
           std::string(R"({})"),
           std::string(" \t\r\n{ \t\r\n} \t\r\n"),
           std::string(R"({"alg":"HS256","typ":"JWT"})"),
           std::string(R"({"sub":"me","exp":1767000000,"scope":[{"tid":"t","rn":"protection",)"
                       R"("role":"readonly","rs":""}],"aud":[]})"),
           std::string(R"({"a" : [ 1 , -2 , 0 , [ ] , { } ] , "b" : true, "c": false, "d": null})"),
           std::string(R"({"n":999999999999999999,"m":-999999999999999999,"s":2147483648})"),
           std::string(R"({"max":9223372036854775807,"min":-9223372036854775808,)"
                       R"("u":9223372036854775808,"umax":18446744073709551615})"),
           std::string(R"({"over":18446744073709551616,"under":-9223372036854775809,"z":-0})"),
           std::string(R"({"a":1.5,"b":1e3,"c":1E+3,"d":-0.0,"e":0.1e-2,"f":1e-400,"g":5e-324})"),
           std::string(R"({"a":1.7976931348623157e308,"b":123456789012345678901234567890.5})"),
           std::string("{\"\":\"\",\"\xC3\xA9\":\"\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"}"),
           std::string(R"({"a":"\"\\\/\b\f\n\r\t","b":"\u00e9\u20AC\ud83d\ude00","c":"x\u0000y"})"),
           std::string(R"({"\u0000":1,"a\u0000":2,"a":3})"),
           std::string(R"({"a":{"b":{"a":1}},"b":2})"),
           NestedArrays(kMaxPlainDepth),
           NestedObjects(kMaxPlainDepth),
       }) {
    SCOPED_TRACE(text);
    Json::Value value(Json::arrayValue);
    ASSERT_TRUE(ReadPlainObject(text, value));
    Json::Value expected;
    ASSERT_TRUE(TestSupport::ReadStrictly(text, expected));
    EXPECT_TRUE(TestSupport::IdenticalJson(value, expected)) << value.toStyledString();
  }
}

// Among them are texts that jsoncpp reads, some even in its strict mode.
TEST(PlainReader, RefusesAllButExactlyOneJsonObject) {
  for (const std::string& text : {
           std::string(),
           std::string("[]"),
           std::string("null"),
           std::string("\xEF\xBB\xBF{}"),
           std::string(R"({"a":1} trailing)"),
           std::string(R"({"a":1} {"a":2})"),
           std::string(R"({/* note */"a":1})"),
           std::string("{\"a\":1 // note\n}"),
           std::string(R"({"a":1,})"),
           std::string(R"({"a":[1,]})"),
           std::string(R"({"a":1,"a":2})"),
           std::string(R"({"a":1,"\u0061":2})"),
           std::string(R"({"a":{"b":1,"b":1}})"),
           std::string(R"({'a':1})"),
           std::string(R"({"a" 1})"),
           std::string(R"({"a":1)"),
           std::string(R"({"a)"),
           std::string("{\"a\":\f1}"),
           std::string(R"({"a":tru})"),
           std::string(R"({"a":truex})"),
           std::string(R"({"a":nul})"),
           // Numbers that the grammar does not write, or that exceed a double.
           std::string(R"({"a":01})"),
           std::string(R"({"a":-01})"),
           std::string(R"({"a":-})"),
           std::string(R"({"a":+1})"),
           std::string(R"({"a":1.})"),
           std::string(R"({"a":.5})"),
           std::string(R"({"a":1e})"),
           std::string(R"({"a":1e+})"),
           std::string(R"({"a":1-2})"),
           std::string(R"({"a":0x10})"),
           std::string(R"({"a":Infinity})"),
           std::string(R"({"a":NaN})"),
           std::string(R"({"a":1e400})"),
           std::string(R"({"a":-1e400})"),
           // Strings with a control character, a bad escape, or what is no character.
           std::string("{\"a\":\"\x01\"}"),
           std::string("{\"a\":\"\n\"}"),
           std::string("{\"a\0b\":1}", 9),
           std::string(R"({"a":"\x"})"),
           std::string(R"({"a":"\'"})"),
           std::string(R"({"a":"\u12"})"),
           std::string(R"({"a":"\u12G4"})"),
           std::string(R"({"a":"\u+123"})"),
           std::string(R"({"a":"\"})"),
           std::string(R"({"a":"\uDC00"})"),
           std::string(R"({"a":"\uD800"})"),
           std::string(R"({"a":"\uD800x"})"),
           std::string(R"({"a":"\uD800\u0041"})"),
           std::string(R"({"a":"\uD800\uD800"})"),
           std::string("{\"a\":\"\xFF\"}"),
           std::string("{\"\xC3\":1}"),
           std::string("{\"a\":\"\xC0\x80\"}"),
           std::string("{\"a\":\"\xF4\x90\x80\x80\"}"),
           NestedArrays(kMaxPlainDepth + 1),
           NestedObjects(kMaxPlainDepth + 1),
       }) {
    SCOPED_TRACE(text);
    Json::Value value("untouched");
    EXPECT_FALSE(ReadPlainObject(text, value));
    EXPECT_EQ(value, "untouched");
  }
}

}  // namespace
}  // namespace StrictJson
