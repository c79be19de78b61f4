#include "rest/convert/por_converter.h"

#include "common/text/strings.h"
#include "http/error_response.h"
#include "json/strict.h"
#include "por/errors.h"
#include "por/handle/value_getter.h"
#include "rest/errors.h"
#include "tests/rest/json_expectations.h"
#include "tests/support/errors.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;

constexpr EnumName kNames[] = {{1, "one"}, {1, "again"}, {5, "five"}};

TEST(PorConverter, ScalarsKeepTheirValueAndSign) {
  const Tree values =
      Array({true, Por::Byte{255}, Por::SByte{-1}, Por::Word{65535}, Por::SWord{-2}, 0xFFFFFFFFu,
             -3, ~0ull, -4ll, 0.5, u"\u00e9",
             Common::ToGuid("abcdef01-0000-4000-8000-00000000000a"), Common::Error()});
  EXPECT_TRUE(SameJson(ProcessArray(HandleOf(values), ConvertScalar), R"([
      true, 255, -1, 65535, -2, 4294967295, -3, 18446744073709551615, -4, 0.5, "\u00e9",
      "ABCDEF01-0000-4000-8000-00000000000A", null])"));

  const Common::Error failure(kNotAnArray, "stored");
  EXPECT_EQ(ConvertScalar(HandleOf(failure)), Http::ErrorToJson(failure));
  for (const Tree& other : {Nil(), Tree(Por::Blob{1}), Array(), Composite()}) {
    EXPECT_ERROR(ConvertScalar(HandleOf(other)), kNoJsonForm);
  }
}

TEST(PorConverter, ATableLookUpTakesTheFirstRowWithTheKey) {
  static constexpr TextPair kTexts[] = {{"a", "x"}, {"b", "y"}, {"a", "z"}};
  EXPECT_EQ(FindEnumName(1, kNames), "one");
  EXPECT_EQ(FindEnumName(3, kNames), std::nullopt);
  EXPECT_EQ(LookupEnumName(5, kNames), "five");
  EXPECT_EQ(LookupEnumName(3, kNames), "unknown");
  EXPECT_EQ(LookupEnumName(3, kNames, ""), "");
  EXPECT_EQ(FindValue("a", kTexts), "x");
  EXPECT_EQ(FindValue("A", kTexts), std::nullopt);
  EXPECT_EQ(LookupValue("b", kTexts), "y");
  EXPECT_EQ(LookupValue("c", kTexts), "");
}

TEST(PorConverter, OnlyALeadingDotNestsAndOnlyFirstLettersChange) {
  Json::Value document;
  for (const char* path : {"A.B", ".Top.ParentID", ".Top.Deep.ID", ".Single"}) {
    SetJsonByPath(1, path, document);
  }
  EXPECT_TRUE(
      SameJson(document, R"({"a.B":1, "top":{"parentID":1, "deep":{"iD":1}}, "single":1})"));
}

TEST(PorConverter, FallbacksStandInForAbsentPropertiesOnly) {
  PorJsonMapper mapper(HandleOf(Composite({{"Marked", Tree(7u).With("Nil")}, {"Kind", 1u}})));
  mapper.Map("Absent");
  mapper.MapIf(
      "Kind", [](const auto&, Json::Value&) { return false; }, "unused");
  EXPECT_TRUE(mapper.GetResult().isNull());

  mapper.Map("Marked", 0);
  mapper.Map(".Absent.Flag", false);
  mapper.MapEnum({"Kind", "named"}, kNames, "unused");
  mapper.MapEnum({"Marked", "unnamed"}, kNames);
  mapper.MapConverted({"", "self"}, [](const Por::ConstUnit& unit) { return unit.Has("Kind"); });
  EXPECT_TRUE(SameJson(mapper.GetResult(), R"({"marked":7, "absent":{"flag":false}, "named":"one",
                                               "unnamed":"unknown", "self":true})"));
}

bool KeepsOddNumbers(const Por::ConstUnit& unit, Json::Value& out) {
  out = Por::Util::GetValue<Por::DWord>(unit);
  return out.asUInt() % 2 == 1;
}

TEST(PorConverter, TablesWriteTheirFallbacksAndFilterWhereTheyAreGiven) {
  static constexpr Field kFields[] = {
      {{"Text", "text"}, ConvertScalar, "none"},
      {{".Absent.Flag", "flag"}, ConvertScalar, false},
      {{".Absent.Number", ".nested.number"}, ConvertScalar, 0},
      {".Deep.Kind", AsEnum<kNames>, "unused"},
      {".Deep.Other", AsEnum<kNames>},
      FilteredField({".Deep.Kind", "odd"}, KeepsOddNumbers),
      FilteredField({".Deep.Even", "even"}, KeepsOddNumbers),
      FilteredField({"Absent", "filtered"}, KeepsOddNumbers),
  };
  const Tree unit = Composite({{"Deep", Composite({{"Kind", 5u}, {"Even", 2u}})}});
  EXPECT_TRUE(SameJson(MapFields(HandleOf(unit), kFields), R"({"text":"none", "flag":false,
      "nested":{"number":0}, "deep":{"kind":"five"}, "odd":5})"));
  EXPECT_TRUE(SameJson(MapFields(HandleOf(Composite()), std::span(kFields).first(1)),
                       R"({"text":"none"})"));
  // The path that a failure names is the whole one, also below an enclosing table's field.
  const Tree wrong = Composite({{"Deep", Composite({{"Kind", u"five"}})}});
  const Common::Error failure = ThrownBy([&] { MapFields(HandleOf(wrong), kFields); });
  EXPECT_TRUE(HasCode(failure, Por::kConversionFailed));
  EXPECT_EQ(Common::ConvertToUtf8(failure.GetText()), "Failed to convert unit at '.Deep.Kind'");
}

constexpr Field kInnerFields[] = {{"Y"}, {"X"}, {{"Z", "a"}, ConvertScalar, -1}};

// Paths that nest in another order than the members, every kind of field and a nested table.
constexpr Field kTextFields[] = {
    {{".Deep.Kind", ".z.kind"}, AsEnum<kNames>},
    {{"Text", ".a.b.text"}, ConvertScalar, "none"},
    {{".Deep.Even", ".z.a"}},
    {{".Absent.Flag", ".a.flag"}, ConvertScalar, false},
    {{".Absent.Number", ".a.b.a"}, ConvertScalar, 0},
    {"List", AsArrayOf<ConvertScalar>},
    {"Inner", AsTable<kInnerFields>},
    {"Mixed"},
    FilteredField({".Deep.Kind", "odd"}, KeepsOddNumbers),
    FilteredField({".Deep.Even", "even"}, KeepsOddNumbers),
    {{"Text", "ab"}},
};
TEST(PorConverter, ATableWrittenAsTextIsItsDocumentInCompactText) {
  for (const Tree& unit : {
           Composite(),
           Composite({{"Text", u"t\"\u00e9"}, {"List", Array()}, {"Inner", Composite()}}),
           Composite({{"Deep", Composite({{"Kind", 5u}, {"Even", 2u}})},
                      {"List", Array({1u, -2, u"x", 0.25})},
                      {"Inner", Composite({{"X", true}, {"Y", u"y"}, {"Z", 3u}})},
                      {"Mixed", Common::Error(kNotAnArray, "stored")}}),
       }) {
    std::string text = "[";
    WriteTable<kTextFields>(HandleOf(unit), text);
    EXPECT_EQ(text,
              "[" + Common::Trim(StrictJson::WriteCompact(MapFields(HandleOf(unit), kTextFields))));
  }
  std::string text;
  WriteTable<kInnerFields>(HandleOf(Array()), text);
  EXPECT_EQ(text, "{\"a\":-1}");
}

// What WriteTable would get wrong does not compile as one.
constexpr Field kTwice[] = {{{"A", "x"}}, {{"B", "x"}}};
constexpr Field kSameKey[] = {{{"A", "x"}}, {{"B", ".X"}}};
constexpr Field kInto[] = {{{".B.C", ".x.c"}}, {{"A", "x"}}};
constexpr Field kIntoNamed[] = {{{"B", "x"}}, {{"A", ".X.y"}}};
constexpr Field kTooDeep[] = {{".A.B.C.D.E.F.G.H.I"}};
constexpr Field kApart[] = {
    {{"A", "x.c"}}, {{"B", ".x"}}, {{"C", ".xc.d"}}, {{"D", ".A.B.C.D.E.F.G.H"}}};
static_assert(!HasTextForm({kTwice}) && !HasTextForm({kSameKey}) && !HasTextForm({kInto}) &&
              !HasTextForm({kIntoNamed}) && !HasTextForm({kTooDeep}));
static_assert(!HasTextForm({kInnerFields, kInnerFields}));
// As many fields as the writer has room for, and one more.
constexpr Field kMost[] = {{"A"}, {"B"}, {"C"},  {"D"},  {"E"},  {"F"},  {"G"},  {"H"},
                           {"I"}, {"J"}, {"K"},  {"L"},  {"M"},  {"N"},  {"O"},  {"P"},
                           {"Q"}, {"R"}, {"S"},  {"T"},  {"U"},  {"V"},  {"W"},  {"X"},
                           {"Y"}, {"Z"}, {"Aa"}, {"Ab"}, {"Ac"}, {"Ad"}, {"Ae"}, {"Af"}};
constexpr Field kOneMore[] = {{"Ag"}};
static_assert(HasTextForm({kMost}) && HasTextForm({kOneMore}) && !HasTextForm({kMost, kOneMore}));
static_assert(HasTextForm({kApart}) && HasTextForm({kTextFields}) && HasTextForm({kInnerFields}));

TEST(PorConverter, AFailingFieldFailsTheTextAsItFailsTheDocument) {
  // The first field of the table to fail is the one that fails, not the first member.
  const Tree wrongKind = Composite({{"Kind", u"x"}});
  for (const Tree& unit : {Composite({{"Mixed", Array()}}),
                           Composite({{"Inner", Composite({{"X", Array()}})}, {"Deep", wrongKind}}),
                           Composite({{"List", Composite()}, {"Deep", wrongKind}})}) {
    std::string text;
    const Common::Error written = ThrownBy([&] { WriteTable<kTextFields>(HandleOf(unit), text); });
    const Common::Error mapped = ThrownBy([&] { MapFields(HandleOf(unit), kTextFields); });
    for (const char* member : {"serCode", "message"}) {
      EXPECT_EQ(Http::ErrorToJson(written)[member], Http::ErrorToJson(mapped)[member]);
    }
  }
}

TEST(PorConverter, ATextReadThroughTheDeserializerFailsWithoutAPath) {
  const Por::ConstUnit source = HandleOf(Composite({{"Text", u"é"}, {"Number", 5u}}));
  EXPECT_EQ(ReadUtf8String(source.Get("Text")), "é");
  for (const auto& [name, code] :
       {std::pair{"Number", Por::kTypeMismatch}, {"Missing", Por::kInvalidAccess}}) {
    EXPECT_EQ(ThrownBy([&] { return ReadUtf8String(source.Get(name)); }).GetCode(), code) << name;
  }
}

TEST(PorConverter, EmptyArraysAreNullExceptThoseOfStrings) {
  const Por::ConstUnit empty = HandleOf(Array());
  EXPECT_TRUE(ProcessArray(empty, ConvertScalar).isNull());
  EXPECT_TRUE(RemapForEach(empty, kNames).isNull());
  EXPECT_EQ(ConvertStringArray(empty), Json::Value(Json::arrayValue));
}

TEST(PorConverter, ArraysOfAnotherShapeAreRefused) {
  const Por::ConstUnit source = HandleOf(Composite({{"List", Array({5u, 5ll})}}));
  for (const Conversion convert : std::initializer_list<Conversion>{
           AsArrayOf<ConvertScalar>, AsEnumArray<kNames>, ConvertStringArray}) {
    EXPECT_ERROR(convert(source), kNotAnArray);
  }
  EXPECT_ERROR(ConvertStringArray(source.Get("List")), Por::kConversionFailed);

  const Common::Error error = ThrownBy([&] { return RemapForEach(source.Get("List"), kNames); });
  EXPECT_TRUE(HasCode(error, Por::kConversionFailed));
  EXPECT_TRUE(HasCode(error.GetCause(), Por::kTypeMismatch));
  EXPECT_NE(error.GetText().find(u"'.List.1'"), Common::String::npos);
}

}  // namespace
}  // namespace ZqmRestApi
