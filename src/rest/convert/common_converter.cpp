#include "rest/convert/common_converter.h"

#include "http/http_format.h"
#include "por/handle/value_getter.h"

namespace ZqmRestApi {
namespace {

constexpr std::uint32_t kLastDayOfMonth = 32;

constexpr EnumName kScheduleTypeNames[] = {
    {0, "hourly"},
    {1, "daily"},
    {2, "weekly"},
    {3, "monthlyByDaysOfMonth"},
    {4, "monthlyByDaysOfWeek"},
};
constexpr EnumName kDayOfWeekNames[] = {
    {0, "sunday"},   {1, "monday"}, {2, "tuesday"},  {3, "wednesday"},
    {4, "thursday"}, {5, "friday"}, {6, "saturday"},
};
constexpr EnumName kWeekOfMonthNames[] = {
    {0, "first"}, {1, "second"}, {2, "third"}, {3, "fourth"}, {4, "last"},
};
constexpr EnumName kTimeUnitNames[] = {
    {0, "milliseconds"}, {1, "seconds"}, {2, "minutes"}, {3, "hours"},
    {4, "days"},         {5, "weeks"},   {6, "months"},  {7, "years"},
};
constexpr EnumName kRetentionTypeNames[] = {
    {0, "cleanupByTime"},
    {1, "cleanupByBackupCount"},
    {2, "keepForever"},
};
constexpr EnumName kBackupSetNames[] = {
    {0, "all"},    {1, "daily"}, {2, "weekly"},      {3, "monthly"},
    {4, "hourly"}, {5, "full"},  {6, "incremental"}, {7, "differential"},
};

}  // namespace

Json::Value ConvertDate(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {{"Day"}, {"Month"}, {"Year"}};
  return MapFields(unit, kFields);
}

Json::Value ConvertTimeOfDay(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {{"Hour"}, {"Minute"}, {"Second"}};
  return MapFields(unit, kFields);
}

Json::Value ConvertPeriod(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {{"PeriodType", "type"}, AsEnum<kTimeUnitNames>},
      {"Value"},
  };
  return MapFields(unit, kFields);
}

Json::Value ConvertRetentionPeriod(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {"BackupSet", AsEnum<kBackupSetNames>},
      {"Period", ConvertPeriod},
  };
  return MapFields(unit, kFields);
}

Json::Value ConvertRetention(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {"Type", AsEnum<kRetentionTypeNames>},
      {"BackupCount"},
      {{"Period", "time"}, AsArrayOf<ConvertRetentionPeriod>},
  };
  return MapFields(unit, kFields);
}

Json::Value ConvertSchedule(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {"Type", AsEnum<kScheduleTypeNames>},
      {"DaysOfWeek", AsEnumArray<kDayOfWeekNames>},
      {"Occurence", AsEnumArray<kWeekOfMonthNames>},  // Stored and read with one "r".
      {"StartAt", ConvertTimeOfDay},
      {"From", ConvertTimeOfDay},
      {"To", ConvertTimeOfDay},
      {".EffectiveDates.From", ConvertDate},
      {".EffectiveDates.To", ConvertDate},
      {"DayNumbers", AsArrayOf<ConvertDayNumber>},
      {".RepeatInterval.PeriodType", AsEnum<kTimeUnitNames>},
      {".RepeatInterval.Value"},
  };
  return MapFields(unit, kFields);
}

Json::Value ConvertDayNumber(const Por::ConstUnit& unit) {
  const auto day = Por::Util::GetValue<Por::DWord>(unit);
  return day == kLastDayOfMonth ? "last" : std::to_string(day);
}

Json::Value ConvertUnixTime(const Por::ConstUnit& unit) {
  return Http::UnixTimeToJson(Por::Util::GetValue<Por::SQWord>(unit));
}

}  // namespace ZqmRestApi
