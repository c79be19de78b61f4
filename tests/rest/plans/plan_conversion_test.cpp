#include <gtest/gtest.h>

#include "json/strict.h"
#include "por/typed_json/json_to_unit.h"
#include "tests/support/plans/plan_outcome.h"
#include "tests/support/rest/call.h"

namespace Testing {
namespace {

// A plan with every member that the document has, each of the kind it should be.
constexpr char kFullPlan[] = R"(
{"__tp":16,"__tr":{"Is":["Dori::Dto::ProtectionPlan","Dori::Dto::DefaultPlan"]},
"__vl":{"ID":{"__tp":12,"__vl":"CCCCCCCC-0000-4000-8000-000000000003"},"Name":"Everything",
"Enabled":true,"Origin":{"__tp":6,"__vl":2},"Scheme":{"Type":{"__tp":6,"__vl":5},
"Schedule":{"Type":{"__tp":6,"__vl":2},"DaysOfWeek":[{"__tp":6,"__vl":1},{"__tp":6,"__vl":5}],
"Occurence":[{"__tp":6,"__vl":0},{"__tp":6,"__vl":4}],"StartAt":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},"From":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},"To":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},
"EffectiveDates":{"From":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}},"To":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}}},"DayNumbers":[{"__tp":6,"__vl":3},{"__tp":6,"__vl":32}],
"RepeatInterval":{"PeriodType":{"__tp":6,"__vl":3},"Value":{"__tp":6,"__vl":2}}},
"ScheduleItems":{"BackupKind":{"__tp":6,"__vl":2},"Schedule":{"Type":{"__tp":6,"__vl":2},
"DaysOfWeek":[{"__tp":6,"__vl":1},{"__tp":6,"__vl":5}],"Occurence":[{"__tp":6,"__vl":0},{"__tp":6,
"__vl":4}],"StartAt":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,
"__vl":0}},"From":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,
"__vl":0}},"To":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,
"__vl":0}},"EffectiveDates":{"From":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},
"Year":{"__tp":6,"__vl":2024}},"To":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},
"Year":{"__tp":6,"__vl":2024}}},"DayNumbers":[{"__tp":6,"__vl":3},{"__tp":6,"__vl":32}],
"RepeatInterval":{"PeriodType":{"__tp":6,"__vl":3},"Value":{"__tp":6,"__vl":2}}}},
"Parameters":{"Kind":{"Type":{"__tp":6,"__vl":1},"DataType":{"__tp":6,"__vl":0}},
"BackupTime":{"DatePart":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}},"TimePart":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},
"Second":{"__tp":6,"__vl":0}}},"BackupTypeRule":{"__tp":6,"__vl":1},
"BackupSchedule":{"Kind":{"Type":{"__tp":6,"__vl":1},"DataType":{"__tp":6,"__vl":0}},
"Schedule":{"Type":{"__tp":6,"__vl":2},"DaysOfWeek":[{"__tp":6,"__vl":1},{"__tp":6,"__vl":5}],
"Occurence":[{"__tp":6,"__vl":0},{"__tp":6,"__vl":4}],"StartAt":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},"From":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},"To":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},
"EffectiveDates":{"From":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}},"To":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}}},"DayNumbers":[{"__tp":6,"__vl":3},{"__tp":6,"__vl":32}],
"RepeatInterval":{"PeriodType":{"__tp":6,"__vl":3},"Value":{"__tp":6,"__vl":2}}}},
"Items":{"Kind":{"Type":{"__tp":6,"__vl":1},"DataType":{"__tp":6,"__vl":0}},
"Schedule":{"Type":{"__tp":6,"__vl":2},"DaysOfWeek":[{"__tp":6,"__vl":1},{"__tp":6,"__vl":5}],
"Occurence":[{"__tp":6,"__vl":0},{"__tp":6,"__vl":4}],"StartAt":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},"From":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},"To":{"Hour":{"__tp":6,"__vl":23},
"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,"__vl":0}},
"EffectiveDates":{"From":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}},"To":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}}},"DayNumbers":[{"__tp":6,"__vl":3},{"__tp":6,"__vl":32}],
"RepeatInterval":{"PeriodType":{"__tp":6,"__vl":3},"Value":{"__tp":6,"__vl":2}}}},
"BackupTimeOfDay":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,
"__vl":0}},"BackupDays":{"__tp":6,"__vl":127},"WeeklyBackupDays":{"__tp":6,"__vl":62},
"WakeMachine":false,"Distribution":{"Enabled":false,"Interval":{"__tp":6,"__vl":1},
"Method":{"__tp":6,"__vl":0}},"NumberOfSets":{"__tp":6,"__vl":3},
"BasicAlarm":{"Alarm":{"polyType":{"__tp":6,"__vl":1},"impl":{"MachineWake":true,"RunLater":false,
"UtcBasedSettings":true,"BeginDate":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},
"Year":{"__tp":6,"__vl":2024}},"EndDate":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},
"Year":{"__tp":6,"__vl":2024}},"Calendar":{"Calendar":{"polyType":{"__tp":6,"__vl":2},
"impl":{"DayInterval":{"__tp":6,"__vl":1},"WeekInterval":{"__tp":6,"__vl":2},"Days":{"__tp":6,
"__vl":3},"Weeks":{"__tp":6,"__vl":4},"Months":{"__tp":6,"__vl":5}}}},
"StartTime":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},"Second":{"__tp":6,
"__vl":0}},"RepeatAtDay":{"EndTime":{"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},
"Second":{"__tp":6,"__vl":0}},"TimeInterval":{"__tp":6,"__vl":60}},"StartTimeDelay":{"__tp":6,
"__vl":10},"SkipOccurrences":{"__tp":6,"__vl":0},"Distribution":{"Enabled":true,
"Interval":{"__tp":6,"__vl":5},"Method":{"__tp":6,"__vl":1}},"Sid":"S-1-5",
"StartDate":{"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},"Year":{"__tp":6,
"__vl":2024}}}},"SessType":{"__tp":6,"__vl":2}}}},
"Options":{"BackupOptions":{"Exclusions":{"ExcludeHidden":true,"ExcludeSystem":false,
"ExclusionMasks":["*.tmp","*.bak"],"InclusionMasks":[]},
"ArchiveProtection":{"Algorithm":{"__tp":6,"__vl":3},"UsePassword":true}},
"SpecificParameters":{"BackupType":"gct::files","InclusionRules":{"RulesType":{"__tp":6,
"__vl":2}}}},"Tenant":{"ID":"7","Name":"T","ParentID":"1","Locator":"/1/7/"},
"Target":{"Inclusions":[{"Key":{"ItemType":"gct::files"}},
{"Key":{"ItemType":"vdl::instances::virtual_instance","LocalID":"vm-1"}}]},
"__cache":{"SourceType":{"__tp":6,"__vl":0},
"Sources":[{"ID":{"ItemType":"vdl::instances::virtual_instance","LocalID":"vm-1"},
"MachineID":{"ItemType":"vdl::instances::virtual_instance","LocalID":"vm-1"},"DisplayName":"D",
"HostID":"H","MachineName":"M"}],
"Locations":[{"ID":{"ItemType":"vdl::instances::virtual_instance","LocalID":"vm-1"},
"Type":"local","DisplayName":"B","Retention":{"Type":{"__tp":6,"__vl":0},"BackupCount":{"__tp":6,
"__vl":7},"Period":[{"BackupSet":{"__tp":6,"__vl":1},"Period":{"PeriodType":{"__tp":6,"__vl":4},
"Value":{"__tp":6,"__vl":30}}}]}}]}}}
)";

// Each value where a member could be, or an element: one of each kind and one of each form.
const char* const kStandIns[] = {
    R"({"__tp":0,"__vl":null})",
    R"({"__tp":1,"__vl":true})",
    R"({"__tp":2,"__vl":200})",
    R"({"__tp":5,"__vl":-3})",
    R"({"__tp":6,"__vl":4})",
    R"({"__tp":6,"__vl":4294967295})",
    R"({"__tp":9,"__vl":-1})",
    R"({"__tp":10,"__vl":0.5})",
    R"({"__tp":11,"__vl":"AA=="})",
    R"({"__tp":12,"__vl":"CCCCCCCC-0000-4000-8000-000000000003"})",
    R"("text")",
    R"({"__tp":14,"__vl":{}})",
    R"([])",
    R"([{"__tp":6,"__vl":1}])",
    R"({})",
    R"({"Type":{"__tp":6,"__vl":1}})",
};

// A member or an element of the typed JSON of a unit.
struct Place {
  Json::Value* container;
  std::string member;  // Empty for an element.
  Json::ArrayIndex index = 0;

  void Set(const Json::Value& value) const {
    (member.empty() ? (*container)[index] : (*container)[member]) = value;
  }
  void Remove() const {
    Json::Value removed;
    member.empty() ? void(container->removeIndex(index, &removed))
                   : container->removeMember(member);
  }
};

// In one order for equal documents.
void CollectPlaces(Json::Value& node, std::vector<Place>& places) {
  Json::Value& value = node.isObject() && node.isMember("__vl") ? node["__vl"] : node;
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      places.push_back({&value, name});
      CollectPlaces(value[name], places);
    }
  } else if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
      places.push_back({&value, "", i});
      CollectPlaces(value[i], places);
    }
  }
}

std::vector<Place> PlacesOf(Json::Value& document) {
  std::vector<Place> places;
  CollectPlaces(document, places);
  return places;
}

// Both by the document and straight as text. Also counts the plans that fail.
testing::AssertionResult ConvertsAsItAlwaysHas(const Json::Value& document, int& failures) {
  const Por::Unit plan = Por::Util::ConvertJsonToUnit(document);
  const std::string expected = ReferenceOutcome(plan);
  const std::string actual = PlanOutcome(plan);
  const std::string text = PlanTextOutcome(plan);
  failures += actual.starts_with("error ");
  if (actual == expected && text == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "\n  plan:     " << StrictJson::WriteCompact(document) << "  expected: " << expected
         << "\n  actual:   " << actual << "\n  as text:  " << text;
}

TEST(PlanConversion, FullPlanGivesTheDocumentItAlwaysHas) {
  int failures = 0;
  EXPECT_TRUE(ConvertsAsItAlwaysHas(ParseJson(kFullPlan), failures));
  EXPECT_EQ(failures, 0);
}

TEST(PlanConversion, EveryMemberOfAnyKindOrMissingGivesTheAnswerItAlwaysHas) {
  const Json::Value plan = ParseJson(kFullPlan);
  std::vector<Json::Value> standIns;
  for (const char* text : kStandIns) standIns.push_back(ParseJson(text));

  Json::Value copy = plan;
  const std::size_t count = PlacesOf(copy).size();
  ASSERT_GT(count, 150u);
  int failures = 0;
  for (std::size_t place = 0; place < count; ++place) {
    for (const Json::Value& standIn : standIns) {
      Json::Value changed = plan;
      PlacesOf(changed)[place].Set(standIn);
      EXPECT_TRUE(ConvertsAsItAlwaysHas(changed, failures));
    }
    Json::Value removed = plan;
    PlacesOf(removed)[place].Remove();
    EXPECT_TRUE(ConvertsAsItAlwaysHas(removed, failures));
  }
  // Most changes of kind are refused, so the failures are compared too.
  EXPECT_GT(failures, static_cast<int>(count));
}

}  // namespace
}  // namespace Testing
