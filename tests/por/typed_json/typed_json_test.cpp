#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "json/strict.h"
#include "por/errors.h"
#include "por/typed_json/error_from_json.h"
#include "por/typed_json/json_to_unit.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por::Util {
namespace {

using namespace Testing;

Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(StrictJson::Parse(text, value)) << text;
  return value;
}

Unit Convert(const std::string& text) { return ConvertJsonToUnit(Parse(text)); }

std::string Typed(int kind, const std::string& value, const std::string& traits = "null") {
  return R"({"__tp":)" + std::to_string(kind) + R"(,"__vl":)" + value + R"(,"__tr":)" + traits +
         "}";
}

std::string Repeat(const std::string& text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

TEST(TypedJson, GivesTheUnitThatTheDocumentDescribes) {
  constexpr auto kGuid = Common::Guid::Literal("4B2A7A93-A44F-4155-BDE3-A023C57C9431");
  const std::pair<std::string, Tree> cases[] = {
      {"[null,true,-5,2147483648,1.5,\"a\xFF\",[],{}]",
       Array({Nil(), true, SQWord{-5}, QWord{2147483648}, 1.5, u"a\uFFFD", Array(), Composite()})},
      {"{\"a\xFE\":1.5,\"a\xFF\":true}", Composite({{"a\uFFFD", true}})},
      {Typed(0, "0", "{\"a\xFF\":null}"), Nil().With("a\uFFFD")},
      {R"({"__tp":13})", Composite({{"__tp", SQWord{13}}})},
      {R"({"a.b":true,"":true,"&d;":true})", Composite({{"a.b", true}, {"", true}, {"&d;", true}})},
      {R"({".a.b":true,".a.c":false})", Composite({{"a", Composite({{"b", true}, {"c", false}})}})},
      {Typed(0, "[1]"), Nil()},
      {Typed(1, R"("false")"), true},
      {Typed(2, "300"), Byte{44}},
      {Typed(3, "200"), SByte{-56}},
      {Typed(4, "65537"), Word{1}},
      {Typed(5, "65535"), SWord{-1}},
      {Typed(6, "7.9"), 7u},
      {Typed(7, "-7"), -7},
      {Typed(8, "18446744073709551615"), ~QWord{0}},
      {Typed(9, "null"), SQWord{0}},
      {Typed(10, "2"), 2.0},
      {Typed(11, R"("AAEC")"), Blob{0, 1, 2}},
      {Typed(11, R"("AA\n==")"), Blob{0}},
      {Typed(11, R"("")"), Blob()},
      {Typed(12, R"("4b2a7a93-a44f-4155-bde3-a023c57c9431")"), kGuid},
      {Typed(12, R"("4b2a7a93-x")"), Common::Guid()},
      {Typed(13, "true"), u"true"},
      {Typed(14, "null"), Common::Error()},
      {Typed(14, R"({"code":16384001})"), ErrorFromJson(Parse(R"({"code":16384001})"))},
      {Typed(15, "[1," + Typed(0, "0") + "]"), Array({SQWord{1}, Nil()})},
      {Typed(15, "null"), Array()},
      {Typed(15, "5"), Array()},
      {Typed(16, "null"), Composite()},
      {Typed(16, R"({"__tp":true,"__vl":true})"), Composite({{"__tp", true}, {"__vl", true}})},
      {Typed(17, "1", R"({".A":null})"), Nil().With(".A")},
      {Typed(-1, "1"), Nil()},
      {Typed(6, "1", R"({"A":"T","B":["b","a","a"],"C":[]})"),
       Tree(1u).With("A", u"T").With("B", u"a").With("B", u"b")},
  };
  for (const auto& [text, tree] : cases) {
    EXPECT_TRUE(SameUnits(Convert(text).GetUnit(), *tree)) << text;
  }
}

TEST(TypedJson, EachStepCanBeCalledOnItsOwn) {
  const Json::Value typed = Parse(Typed(6, "7"));
  const Json::Value members = Parse(R"({"b":1,".a.c":true})");
  const std::pair<Unit, Tree> cases[] = {
      {JsonToUnit(typed), 7u},
      {JsonObjectToUnit(typed), 7u},
      {TypedJsonToUnit(Parse(R"({"__tp":13,"__vl":"x"})")), u"x"},
      {JsonMembersToUnit(typed),
       Composite({{"__tp", SQWord{6}}, {"__vl", SQWord{7}}, {"__tr", Nil()}})},
      {JsonMembersToUnit(members), Composite({{"a", Composite({{"c", true}})}, {"b", SQWord{1}}})},
      {JsonMembersToUnit(Json::Value()), Composite()},
      {JsonArrayToUnit(Parse(R"([1,{"__tp":0,"__vl":null}])")), Array({SQWord{1}, Nil()})},
      {JsonToErrorUnit(Parse("{}")), Common::Error()},
      {JsonToErrorUnit(Parse(R"({"code":2})")), ErrorFromJson(Parse(R"({"code":2})"))},
  };
  for (const auto& [unit, expected] : cases) {
    EXPECT_TRUE(SameUnits(unit.GetUnit(), *expected)) << Dump(*expected);
  }
  EXPECT_THROW(JsonArrayToUnit(members), std::exception);
  EXPECT_THROW(JsonMembersToUnit(Parse("[1]")), std::exception);

  Unit tree(*Composite({{"p", Tree(1u).With("A", u"old")}}));
  JsonTraitsToUnit(tree.Get("p"), Parse(R"({"A":["new","old"],".B":1})"));
  EXPECT_TRUE(SameUnits(
      tree.GetUnit(),
      *Composite({{"p", Tree(1u).With("A", u"old").With("A", u"new").With(".B", SQWord{1})}})));
  EXPECT_ERROR(JsonTraitsToUnit(tree.Get("missing"), Parse("{}")), kInvalidAccess);
}

TEST(TypedJson, IllTypedValuesThrowStandardExceptions) {
  for (const std::string& text :
       {std::string(R"({"__tp":"6","__vl":1})"), Typed(2, "-1"), Typed(6, "4294967296"),
        Typed(8, "18446744073709551616.0"), Typed(9, "9223372036854775808.0"), Typed(10, "[]"),
        Typed(11, "1"), Typed(12, "null"), Typed(13, "1"), Typed(14, "1"), Typed(15, "{}"),
        Typed(16, "[]"), Typed(16, "1"), Typed(0, "0", "[]"), Typed(0, "0", "1")}) {
    EXPECT_THROW(Convert("[{\"a\":1,\"b\":" + text + "}]"), std::exception) << text;
  }
}

TEST(TypedJson, BadTextsAndPathsThrowErrors) {
  EXPECT_ERROR(Convert(Typed(13, "\"\xFF\"")), Common::kInvalidUtf8);
  for (const std::string& text :
       {Typed(11, R"("AA")"), Typed(11, R"("AA-_")"), Typed(11, R"("AA==A")")}) {
    EXPECT_ERROR(Convert(text), kInvalidAccess) << text;
  }
  for (const char* text :
       {R"({"^a":1})", R"({".a^b":1})", R"({".":1})", R"({".a.":1})", R"({".a":1,".a.b":1})"}) {
    EXPECT_ERROR(Convert(text), kInvalidAccess) << text;
  }
}

TEST(TypedJson, BuildsAThousandLevelsAndNoMore) {
  const auto path = [](int components, const std::string& value) {
    return "{\"" + Repeat(".a", components) + "\":" + value + "}";
  };
  const std::function<std::string(int)> documents[] = {
      [&](int levels) { return path(levels - 1, "1"); },
      [&](int levels) { return path(500, path(levels - 501, "1")); },
      [&](int levels) { return path(levels - 3, Typed(0, "0", R"({"T":[[1]]})")); },
      [&](int levels) { return path(levels - 991, Repeat("[", 990) + "1" + Repeat("]", 990)); },
  };
  for (const auto& document : documents) {
    const Unit deepest = Convert(document(1000));
    EXPECT_TRUE(SameUnits(*deepest.Copy(), deepest.GetUnit()));
    EXPECT_ERROR(Convert(document(1001)), kInvalidAccess);
  }
  EXPECT_ERROR(Convert(path(1'000'000, "1")), kInvalidAccess);
}

// Made of the names and values to which the conversion gives a meaning.
Json::Value RandomDocument(std::mt19937& random, int depth) {
  static const Json::Value leaves =
      Parse(R"([null,true,-1,1e30,0.5,"","W","AA==","0x1","\u0000",[],{}])");
  static constexpr const char* kNames[] = {"__tr",  "code", "suberror", "src",  "tag", "fields",
                                           "types", "a",    ".a",       ".a.0", "..",  "^"};
  Json::Value value;
  switch (depth == 0 ? 0 : random() % 4) {
    case 0:
      return leaves[static_cast<int>(random() % leaves.size())];
    case 1:
      for (int i = random() % 3; i > 0; --i) value.append(RandomDocument(random, depth - 1));
      return value;
    case 2:
      value["__tp"] = static_cast<int>(random() % 18);
      value["__vl"] = RandomDocument(random, depth - 1);
      [[fallthrough]];
    default:
      for (int i = random() % 3; i > 0; --i) {
        value[kNames[random() % std::size(kNames)]] = RandomDocument(random, depth - 1);
      }
      return value;
  }
}

TEST(TypedJson, AnyDocumentGivesAUnitOrADeclaredFailure) {
  std::mt19937 random(1);
  int converted = 0, refused = 0;
  for (int i = 0; i < 5000; ++i) {
    try {
      converted += ConvertJsonToUnit(RandomDocument(random, 4)).Exists();
    } catch (const Common::Error& error) {
      EXPECT_EQ(Common::GetErrorFacility(error.GetCode()), 0xFA);
    } catch (const std::runtime_error&) {
      ++refused;
    } catch (const std::invalid_argument&) {
      ++refused;
    }
  }
  EXPECT_GT(converted, 500);
  EXPECT_GT(refused, 500);
}

TEST(ErrorFromJson, RebuildsTheChainAndSurvivesCloning) {
  Common::Error error = ErrorFromJson(Parse(R"({
      "code": 16384001, "text": "\u00e9",
      "src": {"tag": "0x1A2b", "file": "f", "func": "g", "line": 7},
      "fields": {"b": true, "e": "", "n": 2.9, "s": "Ahi", "t": "Ahi", "u": "Whi", "w": "Whi",
                 "x": "Zzz"},
      "types": {"t": "W", "u": "A"},
      "suberror": {"code": 2, "src": {"tag": 6699}, "suberror": {}}})"));
  const Common::Error cause = error.GetCause();
  EXPECT_TRUE(HasCode(cause, 2));
  EXPECT_EQ(cause.GetLineTag().tag, 6699u);
  EXPECT_EQ(cause.GetCause().GetRecord(), nullptr);

  // Giving a shared record another cause clones it; the original is then freed.
  error = Common::Error(error).WithReason({});
  EXPECT_TRUE(HasCode(error, kInvalidAccess));
  EXPECT_EQ(error.GetText(), u"\u00e9");
  const Common::LineTag where = error.GetLineTag();
  EXPECT_EQ(std::tuple(where.tag, std::string(where.file), std::string(where.function), where.line),
            std::tuple(0x1A2Bu, "f", "g", 7u));
  EXPECT_STREQ(error.GetFieldNames(), "b,e,n,s,t,u,w,x");
  EXPECT_EQ(error.GetNumber("b"), 1);
  EXPECT_EQ(error.GetNumber("n"), 2);
  EXPECT_STREQ(error.GetString("s"), "hi");
  EXPECT_STREQ(error.GetString("u"), "Whi");
  EXPECT_EQ(Common::ToUtf8String(error.GetWideString("t")), "Ahi");
  EXPECT_EQ(Common::ToUtf8String(error.GetWideString("w")), "hi");
  for (const char* name : {"e", "x"}) {
    EXPECT_TRUE(error.GetString(name) == nullptr && error.GetWideString(name) == nullptr) << name;
  }
}

TEST(ErrorFromJson, NoCodeIsSuccess) {
  for (const char* text : {"null", "[]", "{}", R"({"text":"t","src":[],"suberror":[]})"}) {
    EXPECT_SUCCESS(ErrorFromJson(Parse(text))) << text;
  }
}

TEST(ErrorFromJson, ReadsTheLongestChainThatJsonCanHold) {
  const std::string text =
      Repeat(R"({"code":1,"suberror":)", 998) + R"({"code":2})" + Repeat("}", 998);
  EXPECT_TRUE(ErrorFromJson(Parse(text)).Contains(Common::ErrorCode(2)));
}

TEST(ErrorFromJson, RefusesIllTypedMembers) {
  const auto withCause = [](const std::string& member) {
    return Parse(R"({"suberror":{"code":1,"suberror":{"code":2}},)" + member + "}");
  };
  for (const char* member :
       {R"("code":-1)", R"("suberror":[1])", R"("src":"s")", R"("src":{"tag":"zz"})",
        R"("src":{"tag":"10000000000000000"})", R"("src":{"line":-1})", R"("text":1)",
        R"("fields":[])", R"("types":[])", R"("fields":{"a":-1})", R"("fields":{"a":1e20})",
        R"("fields":{"a":{}})", R"("fields":{"a":"x"},"types":{"a":1})"}) {
    EXPECT_THROW(ErrorFromJson(withCause(member)), std::exception) << member;
  }
  EXPECT_ERROR(ErrorFromJson(withCause("\"fields\":{\"a\":\"W\xFF\"}")), Common::kInvalidUtf8);
}

}  // namespace
}  // namespace Por::Util
