/*
 * Converts plans, schemes, alarms and backup options from units into JSON and compares the results
 * with what clients are to see. UnitWith builds each input from paths and values, so a test names
 * just the members it is about. The larger tests fill in many members at once, mostly with
 * differing numbers, so that two swapped fields show up. The last two run tables of small plans
 * through the whole plan conversion and look at a single derived member.
 */
#include "rest/plans/plan_converter.h"

#include "por/handle/unit.h"
#include "rest/plans/scheme_converter.h"
#include "tests/rest/json_expectations.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;

using Paths = std::vector<std::pair<const char*, Tree>>;

// Sets the values in the order given, so a path may reach into a value set before it: the alarm
// test first sets ".Alarm.impl" and then adds the calendar beneath it. Keep the outer path first
// in such a list. The unit starts out as a composite, so an empty list gives a plan without
// members and not a nil unit.
Por::Unit UnitWith(const Paths& paths) {
  Por::Unit unit(Por::kCompositeTag);
  for (const auto& [path, value] : paths) unit.Get(path).Set(*value);
  return unit;
}

Tree Day(unsigned day) { return Composite({{"Day", day}}); }
Tree Hour(unsigned hour) { return Composite({{"Hour", hour}}); }
Tree OfType(unsigned type) { return Composite({{"Type", type}}); }
// In the answer such a key becomes one text, a prefix chosen by the item type and then the local
// ID: "vdl::virtual_machines" gives "vm-root.L".
Tree KeyOf(const char16_t* type) { return Composite({{"ItemType", type}, {"LocalID", u"L"}}); }

TEST(PlanConverter, PlanShowsItsOptionsTenantSourcesAndLocations) {
  const Por::Unit plan = UnitWith({
      {"Name", u"Daily"},
      {"Enabled", 1u},
      {"Origin", 3u},
      {"Scheme", OfType(23)},
      {".Options.BackupOptions.Exclusions", Composite({{"ExcludeHidden", true},
                                                       {"ExcludeSystem", false},
                                                       {"ExclusionMasks", Array({u"*.tmp"})},
                                                       {"InclusionMasks", Array()}})},
      {".Options.BackupOptions.ArchiveProtection",
       Composite({{"Algorithm", 3u}, {"UsePassword", true}, {"Password", u"never shown"}})},
      {"Tenant",
       Composite({{"ID", u"7"}, {"Name", u"T"}, {"ParentID", u"1"}, {"Locator", u"/1/7/"}})},
      {".__cache.Sources", Array({Composite({{"ID", KeyOf(u"vdl::virtual_machines")},
                                             {"MachineID", KeyOf(u"vdl::physical_machines")},
                                             {"DisplayName", u"D"},
                                             {"HostID", u"H"},
                                             {"MachineName", u"M"}})})},
      {".__cache.Locations", Array({Composite({{"ID", KeyOf(u"vdl::groups::virtual_machines")},
                                               {"Type", u"local"},
                                               {"DisplayName", u"B"},
                                               {"Retention", OfType(2)}})})},
  });
  // isDefault is read from these type traits, not from a member of the plan.
  plan.GetTrait("Is").Set("Dori::Dto::ProtectionPlan");
  plan.GetTrait("Is").Set("Dori::Dto::DefaultPlan");
  // The password is in the unit but must not appear here; only usePassword tells that there is
  // one. The numbers come out as names, such as algorithm 3 as "aes256", and a location's
  // Retention appears as "cleanup". Enabled stays the number 1.
  EXPECT_TRUE(SameJson(ConvertProtectionPlan(plan), R"({
      "name":"Daily", "enabled":1, "origin":"centralizely_deployed", "editable":true,
      "isDefault":true, "scheme":{"type":"monthly_full_weekly_diff_daily_inc"},
      "options":{"backupOptions":{
          "exclusions":{"excludeHidden":true, "excludeSystem":false, "exclusionMasks":["*.tmp"],
                        "inclusionMasks":[]},
          "archiveProtection":{"algorithm":"aes256", "usePassword":true}}},
      "tenant":{"id":"7", "name":"T", "parentID":"1", "locator":"/1/7/"},
      "sources":{"data":[{"id":"vm-root.L", "machineID":"phm-root.L", "displayName":"D",
                          "hostID":"H", "machineName":"M"}]},
      "locations":{"data":[{"id":"vm-group.L", "type":"local", "displayName":"B",
                            "cleanup":{"type":"keepForever"}}]}})"));
}

TEST(PlanConverter, ExclusionsAreTheExclusionsOfTheOptionsAndNothingElse) {
  const Por::Unit withExclusions = UnitWith({
      {".BackupOptions.Exclusions.ExcludeSystem", false},
      {".BackupOptions.Exclusions.InclusionMasks", Array({u"*.doc"})},
      {".BackupOptions.ArchiveProtection.Algorithm", 3u},
  });
  // The archive protection is set in the unit as well, yet it is left out of this answer.
  EXPECT_TRUE(SameJson(ConvertBackupExclusions(withExclusions), R"({"backupOptions":{
      "exclusions":{"excludeSystem":false, "inclusionMasks":["*.doc"]}}})"));
  const Por::Unit without = UnitWith({{".BackupOptions.ArchiveProtection.UsePassword", true}});
  // Without exclusions the answer is null, not an object with an empty "backupOptions".
  EXPECT_TRUE(ConvertBackupExclusions(without).isNull());
  // An algorithm that is not set is shown as "none", even with usePassword true.
  EXPECT_TRUE(SameJson(ConvertBackupOptions(without), R"({"backupOptions":{
      "archiveProtection":{"algorithm":"none", "usePassword":true}}})"));
}

TEST(PlanConverter, SchemeShowsAllItsFields) {
  const Por::Unit scheme = UnitWith({
      {"Type", 11u},
      {"Schedule", OfType(0)},
      {"ScheduleItems", Composite({{"BackupKind", 4u}, {"Schedule", OfType(1)}})},
      {"Parameters",
       Composite({
           {"Kind", Composite({{"Type", 0u}, {"DataType", 1u}})},
           {"BackupTime", Composite({{"DatePart", Day(1)}, {"TimePart", Hour(2)}})},
           {"BackupTypeRule", 1u},
           {"BackupSchedule", Composite({{"Kind", OfType(1)}, {"Schedule", OfType(2)}})},
           {"Items", Composite({{"Kind", OfType(2)}, {"Schedule", OfType(3)}})},
           {"BackupTimeOfDay", Hour(3)},
           {"BackupDays", 4u},
           {"WeeklyBackupDays", 5u},
           {"WakeMachine", true},
           {"Distribution", Composite({{"Enabled", true}, {"Interval", 6u}, {"Method", 7u}})},
           {"NumberOfSets", 8u},
           {"BasicAlarm", Composite({{"SessType", 4u}})},
       })},
  });
  // Type 11 has no name and gives "unknown" instead of failing. Zero is a value like the others
  // and is not taken for a missing one: schedule type 0 is "hourly" and kind 0 is "full".
  // ScheduleItems and Items are single objects here, despite their plural names.
  EXPECT_TRUE(SameJson(ConvertScheme(scheme), R"({
      "type":"unknown", "schedule":{"type":"hourly"},
      "scheduleItems":{"backupKind":"incremental_as_synthetic_full", "schedule":{"type":"daily"}},
      "parameters":{
          "kind":{"type":"full", "dataType":"journal"},
          "backupTime":{"datePart":{"day":1}, "timePart":{"hour":2}}, "backupTypeRule":"byScheme",
          "backupSchedule":{"kind":{"type":"incremental"}, "schedule":{"type":"weekly"}},
          "items":{"kind":{"type":"differential"}, "schedule":{"type":"monthlyByDaysOfMonth"}},
          "backupTimeOfDay":{"hour":3}, "backupDays":4, "weeklyBackupDays":5, "wakeMachine":true,
          "distribution":{"enabled":true, "interval":6, "method":7}, "numberOfSets":8,
          "basicAlarm":{"sessType":"group"}}})"));
}

TEST(PlanConverter, AlarmIsFlattened) {
  const Por::Unit alarm = UnitWith({
      {".Alarm.polyType", 16384u},
      {".Alarm.impl",
       Composite({
           {"MachineWake", true},
           {"RunLater", false},
           {"UtcBasedSettings", true},
           {"BeginDate", Day(1)},
           {"EndDate", Day(2)},
           {"StartDate", Day(3)},
           {"StartTime", Hour(4)},
           {"RepeatAtDay", Composite({{"EndTime", Hour(5)}, {"TimeInterval", 6u}})},
           {"StartTimeDelay", 7u},
           {"SkipOccurrences", 8u},
           {"Distribution", Composite({{"Enabled", false}, {"Interval", 9u}, {"Method", 10u}})},
           {"Sid", u"S"},
       })},
      {".Alarm.impl.Calendar.Calendar.polyType", 8u},
      {".Alarm.impl.Calendar.Calendar.impl", Composite({{"DayInterval", 1u},
                                                        {"WeekInterval", 2u},
                                                        {"Days", 3u},
                                                        {"Weeks", 4u},
                                                        {"Months", 5u}})},
  });
  // The polyType and impl levels disappear: the number becomes "type", and the members of impl
  // stand beside it. The doubled Calendar level collapses in the same way. Sid is the exception,
  // as it moves from impl into "distribution".
  EXPECT_TRUE(SameJson(ConvertAlarm(alarm), R"({
      "type":"deviceChanged", "machineWake":true, "runLater":false, "utcBasedSettings":true,
      "beginDate":{"day":1}, "endDate":{"day":2}, "startDate":{"day":3}, "startTime":{"hour":4},
      "repeatAtDay":{"endTime":{"hour":5}, "timeInterval":6}, "startTimeDelay":7,
      "skipOccurrences":8, "distribution":{"enabled":false, "interval":9, "method":10, "sid":"S"},
      "calendar":{"type":"monthlyDayOfWeek", "dayInterval":1, "weekInterval":2, "days":3,
                  "weeks":4, "months":5}})"));
}

TEST(PlanConverter, TheFirstRuleThatDecidesGivesTheBackupType) {
  constexpr char kSource[] = ".__cache.SourceType";
  constexpr char kRules[] = ".Options.SpecificParameters.InclusionRules.RulesType";
  constexpr char kInclusions[] = ".Target.Inclusions";
  constexpr char kKind[] = ".Options.SpecificParameters.BackupType";
  const Tree folder = Composite({{"Key", KeyOf(u"folder")}});
  const Tree machine = Composite({{"Key", KeyOf(u"vdl::instances::virtual_instance")}});
  // The type can come from the source type, the rules type, the keys of the inclusions or
  // BackupType. Source type 7 decides even though a rules type is set, and the second case gives
  // "files" although a machine is included. Source type 0 and a folder decide nothing, so the
  // fourth case falls through to BackupType and gives "mssql". A BackupType that is not recognised
  // gives "unknown"; with none, and inclusions that are no array, there is no type.
  const std::pair<Paths, Json::Value> cases[] = {
      {{{kSource, 7u}, {kRules, 1u}}, "exchangeMailbox"},
      {{{kSource, 8u}, {kRules, 3u}, {kInclusions, Array({machine})}}, "files"},
      {{{kRules, 2u}, {kInclusions, Array({Nil(), folder, machine})}, {kKind, u"gct::disks"}},
       "machines"},
      {{{kSource, 0u}, {kInclusions, Array({folder})}, {kKind, u"qyr::db::items"}}, "mssql"},
      {{{kKind, u"other"}}, "unknown"},
      {{{kInclusions, machine}}, Json::Value()},
  };
  for (const auto& [paths, type] : cases) {
    // Indexing a missing member yields null, so a null type in the table also stands for a plan
    // without "backupType".
    EXPECT_EQ(ConvertProtectionPlan(UnitWith(paths))["backupType"], type);
  }
}

TEST(PlanConverter, ACentralPlanIsEditableByTheTenantsInItsLocator) {
  // Origin 1 is not editable, and without an origin nothing is said. For origin 2 a tenant's ID
  // must be a whole segment of the locator: "7" is not found in "/1/77/", but it is in "1/7",
  // where the outer slashes are missing. A tenant without a locator makes the plan read-only,
  // while no tenant at all leaves it editable.
  const std::pair<Paths, Json::Value> cases[] = {
      {{}, Json::Value()},
      {{{"Origin", 1u}}, false},
      {{{"Origin", 2u}}, true},
      {{{"Origin", 2u}, {".Tenant.ID", u"7"}}, false},
      {{{"Origin", 2u}, {".Tenant.ID", u"7"}, {".Tenant.Locator", u"/1/77/"}}, false},
      {{{"Origin", 2u}, {".Tenant.ID", u"7"}, {".Tenant.Locator", u"1/7"}}, true},
  };
  for (const auto& [paths, editable] : cases) {
    const Por::Unit plan = UnitWith(paths);
    EXPECT_EQ(ConvertProtectionPlan(plan)["editable"], editable) << Dump(plan.GetUnit());
  }
}

}  // namespace
}  // namespace ZqmRestApi
