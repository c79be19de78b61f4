// The inputs that the plan conversion is checked on, and what the conversion that the plug-in
// had before its one writer gave for them, kept as data.
#include "tests/support/plans/plan_cases.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "json/strict.h"
#include "por/typed_json/json_to_unit.h"
#include "protection/plan_from_json.h"

namespace Testing {
namespace {

// A plan with every member that the document has, each of the kind it should be. Its parts that
// recur are written once: $S a schedule, $K a backup kind, $T a time of day and $D a date.
constexpr char kFullPlan[] = R"(
{"__tp":16,"__tr":{"Is":["Dori::Dto::ProtectionPlan","Dori::Dto::DefaultPlan"]},
"__vl":{"ID":{"__tp":12,"__vl":"CCCCCCCC-0000-4000-8000-000000000003"},"Name":"Everything",
"Enabled":true,"Origin":{"__tp":6,"__vl":2},"Scheme":{"Type":{"__tp":6,"__vl":5},"Schedule":$S,
"ScheduleItems":{"BackupKind":{"__tp":6,"__vl":2},"Schedule":$S},"Parameters":{"Kind":$K,
"BackupTime":{"DatePart":$D,"TimePart":$T},"BackupTypeRule":{"__tp":6,"__vl":1},
"BackupSchedule":{"Kind":$K,"Schedule":$S},"Items":{"Kind":$K,"Schedule":$S},
"BackupTimeOfDay":$T,"BackupDays":{"__tp":6,"__vl":127},"WeeklyBackupDays":{"__tp":6,"__vl":62},
"WakeMachine":false,"Distribution":{"Enabled":false,"Interval":{"__tp":6,"__vl":1},
"Method":{"__tp":6,"__vl":0}},"NumberOfSets":{"__tp":6,"__vl":3},
"BasicAlarm":{"Alarm":{"polyType":{"__tp":6,"__vl":1},"impl":{"MachineWake":true,
"RunLater":false,"UtcBasedSettings":true,"BeginDate":$D,"EndDate":$D,
"Calendar":{"Calendar":{"polyType":{"__tp":6,"__vl":2},"impl":{"DayInterval":{"__tp":6,
"__vl":1},"WeekInterval":{"__tp":6,"__vl":2},"Days":{"__tp":6,"__vl":3},"Weeks":{"__tp":6,
"__vl":4},"Months":{"__tp":6,"__vl":5}}}},"StartTime":$T,"RepeatAtDay":{"EndTime":$T,
"TimeInterval":{"__tp":6,"__vl":60}},"StartTimeDelay":{"__tp":6,"__vl":10},
"SkipOccurrences":{"__tp":6,"__vl":0},"Distribution":{"Enabled":true,"Interval":{"__tp":6,
"__vl":5},"Method":{"__tp":6,"__vl":1}},"Sid":"S-1-5","StartDate":$D}},"SessType":{"__tp":6,
"__vl":2}}}},"Options":{"BackupOptions":{"Exclusions":{"ExcludeHidden":true,
"ExcludeSystem":false,"ExclusionMasks":["*.tmp","*.bak"],"InclusionMasks":[]},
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
"Type":"local","DisplayName":"B","Retention":{"Type":{"__tp":6,"__vl":0},
"BackupCount":{"__tp":6,"__vl":7},"Period":[{"BackupSet":{"__tp":6,"__vl":1},
"Period":{"PeriodType":{"__tp":6,"__vl":4},"Value":{"__tp":6,"__vl":30}}}]}}]}}})";
// Holds $T and $D marks of its own, which FullPlan fills after it has put the schedule in.
constexpr char kSchedule[] = R"(
{"Type":{"__tp":6,"__vl":2},"DaysOfWeek":[{"__tp":6,"__vl":1},{"__tp":6,"__vl":5}],
"Occurence":[{"__tp":6,"__vl":0},{"__tp":6,"__vl":4}],"StartAt":$T,"From":$T,"To":$T,
"EffectiveDates":{"From":$D,"To":$D},"DayNumbers":[{"__tp":6,"__vl":3},{"__tp":6,"__vl":32}],
"RepeatInterval":{"PeriodType":{"__tp":6,"__vl":3},"Value":{"__tp":6,"__vl":2}}})";
constexpr char kBackupKind[] = R"({"Type":{"__tp":6,"__vl":1},"DataType":{"__tp":6,"__vl":0}})";
constexpr char kTimeOfDay[] = R"({"Hour":{"__tp":6,"__vl":23},"Minute":{"__tp":6,"__vl":5},
"Second":{"__tp":6,"__vl":0}})";
constexpr char kDate[] = R"({"Day":{"__tp":6,"__vl":1},"Month":{"__tp":6,"__vl":2},
"Year":{"__tp":6,"__vl":2024}})";

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again: a mark found at 3 and replaced by 5 characters continues at 8. `from` must not be empty,
// as an empty one matches everywhere and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string FullPlan() {
  // Schedules go in first because they bring further $T and $D marks. The parts put in by the loop
  // hold no marks, so their order among themselves does not matter.
  std::string plan = ReplaceAll(kFullPlan, "$S", kSchedule);
  for (const auto& [mark, part] :
       {std::pair{"$K", kBackupKind}, {"$T", kTimeOfDay}, {"$D", kDate}}) {
    plan = ReplaceAll(std::move(plan), mark, part);
  }
  return plan;
}

// Each value where a member could be, or an element: one of each kind and one of each form, by what
// it is.
constexpr struct {
  const char* name;
  const char* json;
} kStandIns[] = {
    {"nil", R"({"__tp":0,"__vl":null})"},
    {"a boolean", R"({"__tp":1,"__vl":true})"},
    {"a byte", R"({"__tp":2,"__vl":200})"},
    {"an sword", R"({"__tp":5,"__vl":-3})"},
    {"a dword", R"({"__tp":6,"__vl":4})"},
    {"the largest dword", R"({"__tp":6,"__vl":4294967295})"},
    {"an sqword", R"({"__tp":9,"__vl":-1})"},
    {"a double", R"({"__tp":10,"__vl":0.5})"},
    {"a blob", R"({"__tp":11,"__vl":"AA=="})"},
    {"a GUID", R"({"__tp":12,"__vl":"CCCCCCCC-0000-4000-8000-000000000003"})"},
    {"a string", R"("text")"},
    {"an error", R"({"__tp":14,"__vl":{}})"},
    {"an empty array", R"([])"},
    {"an array of a dword", R"([{"__tp":6,"__vl":1}])"},
    {"an empty composite", R"({})"},
    {"a composite with a Type", R"({"Type":{"__tp":6,"__vl":1}})"},
};

// A member or an element of the typed JSON of a unit, with the path of its unit.
struct Place {
  // Points into the document that the places were collected from, so a place is of use only while
  // that document lives and no container above it has been replaced or removed.
  Json::Value* container;
  std::string path;
  std::string member;  // Empty for an element.
  Json::ArrayIndex index = 0;

  void Set(const Json::Value& value) const {
    (member.empty() ? (*container)[index] : (*container)[member]) = value;
  }
  void Remove() const {
    // removeIndex requires somewhere to put the removed element. Later elements move down by one,
    // so other places in the same array no longer fit after a removal.
    Json::Value removed;
    member.empty() ? void(container->removeIndex(index, &removed))
                   : container->removeMember(member);
  }
};

// In one order for equal documents.
void CollectPlaces(Json::Value& node, const std::string& path, std::vector<Place>& places) {
  // A typed unit is looked through to its "__vl", so the wrapper's own members are not places:
  // {"Origin":{"__tp":6,"__vl":2}} gives the one place ".Origin". The root is no place either, as
  // only members and elements are added.
  Json::Value& value = node.isObject() && node.isMember("__vl") ? node["__vl"] : node;
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      const std::string below = std::string(path).append(1, '.').append(name);
      // A parent is added before what is below it. The ID of the second inclusion in the full plan
      // gets the path ".Target.Inclusions.1.Key.LocalID".
      places.push_back({&value, below, name});
      CollectPlaces(value[name], below, places);
    }
  } else if (value.isArray()) {
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
      // An element is known by its index, and its empty member name is what makes Set and Remove
      // treat the container as an array.
      const std::string below = std::string(path).append(1, '.').append(std::to_string(i));
      places.push_back({&value, below, "", i});
      CollectPlaces(value[i], below, places);
    }
  }
}

std::vector<Place> PlacesOf(Json::Value& document) {
  std::vector<Place> places;
  CollectPlaces(document, "", places);
  return places;
}

Json::Value Parse(std::string_view text) {
  Json::Value value;
  if (!StrictJson::Parse(text, value)) throw std::runtime_error("not JSON: " + std::string(text));
  return value;
}

}  // namespace

// Binary mode keeps line ends as they are, since inputs and records are compared byte for byte.
// For an empty file the insertion sets the fail bit of `text`, but str() still gives an empty
// string.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<PlanCase> FullPlanVariants() {
  const Json::Value plan = Parse(FullPlan());
  std::vector<PlanCase> variants{{std::string(kFullPlanCase), StrictJson::WriteCompact(plan)}};
  // PlacesOf needs a document it may change, so the paths and the number of places are taken from
  // a copy that is not edited.
  Json::Value copy = plan;
  const std::vector<Place> places = PlacesOf(copy);
  for (std::size_t place = 0; place < places.size(); ++place) {
    const std::string name = '`' + places[place].path + '`';
    for (const auto& standIn : kStandIns) {
      Json::Value changed = plan;
      // Places point into one document, so they are collected anew from each changed copy. The
      // same position finds the same place because equal documents are walked in one order. Each
      // case starts again from `plan`, so it differs from it in one place only.
      PlacesOf(changed)[place].Set(Parse(standIn.json));
      variants.push_back({name + " as " + standIn.name, StrictJson::WriteCompact(changed)});
    }
    Json::Value removed = plan;
    PlacesOf(removed)[place].Remove();
    variants.push_back({name + " removed", StrictJson::WriteCompact(removed)});
  }
  return variants;
}

std::vector<PlanCase> CorpusCases() {
  std::vector<PlanCase> cases;
  for (const auto& file : std::filesystem::directory_iterator(ZQM_PLAN_CORPUS)) {
    cases.push_back({file.path().filename().string(), ReadWhole(file.path())});
  }
  // A directory is listed in no fixed order; sorting by name makes the cases come in the same
  // order on each run.
  std::ranges::sort(cases, {}, &PlanCase::name);
  return cases;
}

// Gives the unit that an input stands for, or nothing if it is not strict JSON, is not an object
// or cannot be converted.
std::optional<Por::Unit> PlanOfInput(std::string_view input) {
  Json::Value body;
  if (!StrictJson::Parse(input, body) || !body.isObject()) return {};
  try {
    // An object with a "subject" member is taken as a message, and only that member is parsed as
    // the plan; another object is converted as a typed unit itself.
    return body.isMember("subject") ? Dori::Protection::ParsePlanFromBM(body["subject"])
                                    : Por::Util::ConvertJsonToUnit(body);
  } catch (const Common::Error&) {
    return {};  // Not a plan: the readers have targets of their own.
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace Testing
