#include "protection/plan_from_json.h"

#include "common/text/strings.h"
#include "json/strict.h"
#include "protection/errors.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Dori::Protection {
namespace {

using namespace Testing;

constexpr char kKind[] = "4B2A7A93-A44F-4155-BDE3-A023C57C9431";
constexpr char kAgent[] = "0B781614-5AED-4A10-9B79-0A607CB7EEAE";
constexpr char kResource[] = "AA786EA5-E0AB-413B-B6CE-2EC58C005398";

// The least valid plan, with these members added or replaced.
Json::Value PlanWith(const std::string& members) {
  Json::Value plan;
  EXPECT_TRUE(StrictJson::Parse(
      R"({"updatedAt":"1970-01-01T00:00:02Z", "legacyPlan":{},)" + members + "}", plan));
  return plan;
}

testing::AssertionResult Gives(const std::string& members, const char* path, const Tree& expected) {
  return SameUnits(ParsePlanFromBM(PlanWith(members)).Get(path).GetUnit(), *expected) << members;
}

TEST(PlanFromJson, TheDocumentIsLaidOverItsLegacyPlan) {
  const Por::Unit plan = ParsePlanFromBM(PlanWith(R"(
      "id":"00000001-0000-0000-0000-000000000000", "planHash":"00000002-0000-0000-0000-000000000000",
      "enabled":true, "origin":"local", "tenant":{"id":5, "name":true, "locator":"/1/"},
      "legacyPlan":{"Name":"Daily", "ID":"old", "Target":{"Inclusions":[1], "Kept":true}},
      "sources":[{"id":"G", "itemType":"vdl::resources::group", "displayName":"Group",
                  "tags":{".a":"dot", "^b":true, "":"empty"}, "excluded":["x"]}])"));

  const Tree key = Composite({{"LocalID", u"G"},
                              {"ItemType", u"vdl::resources::group"},
                              {".a", u"dot"},
                              {"^b", u"true"},
                              {"", u"empty"}});
  const Tree inclusion =
      Composite({{"Key", key}, {"Options", Nil().With("IsEmpty")}, {"Excluded", Array({u"x"})}})
          .With("Is", u"Dori::Dto::ProtectionSource")
          .With("Version", 1ull);
  const Tree cached = Composite({{"DisplayName", u"Group"}, {"ID", key}, {"GroupID", u"G"}});
  const Tree expected = Composite({
      {"ID", Tree(Common::Guid{.Data1 = 1}).With("PrimaryKey")},
      {"Hash", Common::Guid{.Data1 = 2}},
      {"Name", u"Daily"},
      {"DmlTimeStamp", 2'000'000'000ll},
      {"Enabled", 1u},
      {"Origin", 1u},
      {"Target", Composite({{"Inclusions", Array({inclusion})}, {"Kept", true}})},
      {"__cache", Composite({{"Sources", Array({cached})}})},
      {"Tenant",
       Composite(
           {{"ID", u""}, {"Name", u"true"}, {"Locator", u"/1/"}, {"Type", 40}, {"Version", u"4"}})},
  });
  EXPECT_TRUE(SameUnits(plan.GetUnit(), *expected));
}

TEST(PlanFromJson, MembersAreReadLeniently) {
  EXPECT_TRUE(Gives(R"("enabled":"false")", "Enabled", 1u));
  EXPECT_TRUE(Gives(R"("enabled":null)", "Enabled", 0u));
  EXPECT_TRUE(Gives(R"("origin":"Local")", "Origin", 2u));
  EXPECT_TRUE(Gives(R"("planHash":"nonsense")", "Hash", Common::Guid()));
  EXPECT_TRUE(Gives(R"("planHash":5, "legacyPlan":{"Hash":"kept"})", "Hash", u"kept"));
  EXPECT_TRUE(Gives(R"("tenant":{}, "legacyPlan":{"Tenant":"kept"})", "Tenant", u"kept"));
  EXPECT_TRUE(Gives(R"("sources":"text")", ".Target.Inclusions", Array()));
  EXPECT_TRUE(
      Gives(R"("sources":{"b":{"id":"B"}, "a":null})", ".__cache.Sources.1.ID.LocalID", u"B"));
  EXPECT_TRUE(Gives(R"("sources":[{"excluded":null}])", ".Target.Inclusions.0.Excluded", Array()));

  const Por::Unit plan = ParsePlanFromBM(PlanWith(R"("tenant":[], "sources":[{"excluded":"x"}])"));
  for (const char* path :
       {"Tenant", ".Target.Inclusions.0.Excluded", ".__cache.Sources.0.GroupID"}) {
    EXPECT_FALSE(plan.Has(path)) << path;
  }
}

TEST(PlanFromJson, AResourceGetsItsTagsFromTheSourceType) {
  const auto givesKey = [](std::string sourceType, std::string resource, const Tree& key) {
    return Gives(R"("sourceType":")" + sourceType + R"(", "sources":[{"item_name":"N", "id":"L",
        "type":"T", "tags":{"x":"ignored"}, "agent_id":"A", "resource_id":")" +
                     resource + "\"}]",
                 ".__cache.Sources.0", Composite({{"DisplayName", u"N"}, {"ID", key}}));
  };
  const std::pair<std::string_view, Tree> id{"LocalID", u"L"};
  const std::pair<std::string_view, Tree> type{"ItemType", u"T"};
  EXPECT_TRUE(givesKey("", "R", Composite({id, type, {kKind, u"gct::disks"}})));
  EXPECT_TRUE(givesKey("system_state.proxied", "",
                       Composite({id, type, {kKind, u"gct::system_state"}, {kAgent, u"A"}})));
  EXPECT_TRUE(
      givesKey("system_state.files.proxied", "R",
               Composite({id, type, {kKind, u"gct::files"}, {kAgent, u"A"}, {kResource, u"R"}})));
}

TEST(PlanFromJson, EveryFailureCarriesTheDocumentAndEitherACauseOrADetail) {
  constexpr char kNoText[] = " Type is not convertible to string";
  const std::pair<Json::Value, std::string> cases[] = {
      {Json::Value(), ""},
      {PlanWith(R"("legacyPlan":[])"), ""},
      {PlanWith(R"("legacyPlan":{"Target":1})"), ""},
      {PlanWith(R"("id":5)"), kNoText},
      {PlanWith(R"("sources":[{"excluded":[5]}])"), kNoText},
      {PlanWith(R"("sources":[{"tags":["x"]}])"), kNoText},
      {PlanWith(R"("sources":["{0}"])"), " A source is not a JSON object"},
      {Json::Value(5), " The plan is not a JSON object"},
  };
  for (const auto& [plan, detail] : cases) {
    const std::string document = Common::Trim(StrictJson::WriteCompact(plan));
    SCOPED_TRACE(document);
    const Common::Error error = ThrownBy([&] { return ParsePlanFromBM(plan); });
    ASSERT_TRUE(HasCode(error, kPlanParseFailed));
    EXPECT_EQ(Common::ConvertToUtf8(error.GetText()),
              "Failed to parse plan returned by Backup Manager." + detail);
    EXPECT_EQ(error.GetCause().IsFailure(), detail.empty());
    EXPECT_STREQ(error.GetString("plan"), document.c_str());
  }
  EXPECT_ERROR(ParsePlanFromBM(PlanWith(R"("updatedAt":"soon")")), kPlanParseFailed);
}

}  // namespace
}  // namespace Dori::Protection
