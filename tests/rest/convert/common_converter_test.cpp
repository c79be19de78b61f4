/*
 * The tests build property trees by hand and check the JSON that the schedule, retention and time
 * converters make of them. Numbers standing for choices become names, and fields missing from the
 * tree are missing from the JSON too.
 */
#include "rest/convert/common_converter.h"

#include "por/errors.h"
#include "tests/rest/json_expectations.h"
#include "tests/support/errors.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;

TEST(CommonConverter, ScheduleShowsAllItsFields) {
  const Tree schedule = Composite({
      {"Type", 4u},
      {"DaysOfWeek", Array({0u, 6u, 7u})},
      {"Occurence", Array({0u, 4u})},
      {"StartAt", Composite({{"Hour", 1u}, {"Minute", 2u}, {"Second", 3u}})},
      {"From", Composite({{"Hour", 4u}})},
      {"To", Composite({{"Hour", 5u}})},
      {"EffectiveDates",
       Composite({{"From", Composite({{"Day", 6u}, {"Month", 7u}, {"Year", 2024u}})},
                  {"To", Composite({{"Year", 2025u}})}})},
      {"DayNumbers", Array({0u, 15u, 32u})},
      {"RepeatInterval", Composite({{"PeriodType", 3u}, {"Value", 8u}})},
  });
  EXPECT_TRUE(SameJson(ConvertSchedule(HandleOf(schedule)), R"({
      "type":"monthlyByDaysOfWeek", "daysOfWeek":["sunday","saturday","unknown"],
      "occurence":["first","last"], "startAt":{"hour":1,"minute":2,"second":3},
      "from":{"hour":4}, "to":{"hour":5},
      "effectiveDates":{"from":{"day":6,"month":7,"year":2024}, "to":{"year":2025}},
      "dayNumbers":["0","15","last"], "repeatInterval":{"periodType":"hours","value":8}})"));
}

TEST(CommonConverter, RetentionListsItsPeriodsUnderTime) {
  // In a retention the unit is shown as "type", while a schedule shows it as "periodType".
  const Tree period = Composite({{"PeriodType", 6u}, {"Value", 2u}});
  const Tree byTime = Composite(
      {{"Type", 0u}, {"Period", Array({Composite({{"BackupSet", 2u}, {"Period", period}})})}});
  EXPECT_TRUE(SameJson(ConvertRetention(HandleOf(byTime)), R"({"type":"cleanupByTime",
      "time":[{"backupSet":"weekly", "period":{"type":"months","value":2}}]})"));

  // An empty list of periods becomes null, not an empty array.
  const Tree byCount = Composite({{"Type", 1u}, {"BackupCount", 10u}, {"Period", Array()}});
  EXPECT_TRUE(SameJson(ConvertRetention(HandleOf(byCount)),
                       R"({"type":"cleanupByBackupCount", "backupCount":10, "time":null})"));
}

TEST(CommonConverter, UnixTimeTakesSignedSecondsOnly) {
  EXPECT_EQ(ConvertUnixTime(HandleOf(0ll)), "1970-01-01T00:00:00.000Z");
  // This many seconds lie beyond what can be shown as a date, which gives null and no error. An
  // unsigned number is refused even when it is 0.
  EXPECT_TRUE(ConvertUnixTime(HandleOf(INT64_MAX)).isNull());
  EXPECT_ERROR(ConvertUnixTime(HandleOf(0ull)), Por::kConversionFailed);
}

}  // namespace
}  // namespace ZqmRestApi
