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

constexpr Field kDateFields[] = {{"Day"}, {"Month"}, {"Year"}};

constexpr Field kTimeOfDayFields[] = {{"Hour"}, {"Minute"}, {"Second"}};

constexpr Field kPeriodFields[] = {
    {{"PeriodType", "type"}, AsEnum<kTimeUnitNames>},
    {"Value"},
};

constexpr Field kRetentionPeriodFields[] = {
    {"BackupSet", AsEnum<kBackupSetNames>},
    {"Period", AsTable<kPeriodFields>},
};

constexpr Field kRetentionFields[] = {
    {"Type", AsEnum<kRetentionTypeNames>},
    {"BackupCount"},
    {{"Period", "time"}, AsArrayOf<WriteTable<kRetentionPeriodFields>>},
};

constexpr Field kScheduleFields[] = {
    {"Type", AsEnum<kScheduleTypeNames>},
    {"DaysOfWeek", AsEnumArray<kDayOfWeekNames>},
    {"Occurence", AsEnumArray<kWeekOfMonthNames>},  // Stored and read with one "r".
    {"StartAt", AsTable<kTimeOfDayFields>},
    {"From", AsTable<kTimeOfDayFields>},
    {"To", AsTable<kTimeOfDayFields>},
    {".EffectiveDates.From", AsTable<kDateFields>},
    {".EffectiveDates.To", AsTable<kDateFields>},
    {"DayNumbers", AsArrayOf<ConvertDayNumber>},
    {".RepeatInterval.PeriodType", AsEnum<kTimeUnitNames>},
    {".RepeatInterval.Value"},
};

}  // namespace

ConvertFunction* const ConvertPeriod = DocumentOf<WriteTable<kPeriodFields>>;
ConvertFunction* const ConvertRetentionPeriod = DocumentOf<WriteTable<kRetentionPeriodFields>>;

void WriteDate(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kDateFields>(unit, text);
}

void WriteTimeOfDay(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kTimeOfDayFields>(unit, text);
}

void WriteRetention(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kRetentionFields>(unit, text);
}

void WriteSchedule(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kScheduleFields>(unit, text);
}

Json::Value ConvertDayNumber(const Por::ConstUnit& unit) {
  const auto day = Por::Util::GetValue<Por::DWord>(unit);
  return day == kLastDayOfMonth ? "last" : std::to_string(day);
}

Json::Value ConvertUnixTime(const Por::ConstUnit& unit) {
  return Http::UnixTimeToJson(Por::Util::GetValue<Por::SQWord>(unit));
}

}  // namespace ZqmRestApi
