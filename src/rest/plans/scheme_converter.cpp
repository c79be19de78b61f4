// The part of the plan document that tells when backups run.
#include "rest/plans/scheme_converter.h"

#include "rest/convert/common_converter.h"
#include "rest/plans/plan_converter.h"

namespace ZqmRestApi {
namespace {

// Each row carries its own number, so the gap between 10 and 20 does no harm, and the order of the
// rows has no meaning here, unlike in a table that is used for ranking.
constexpr EnumName kSchemeTypeNames[] = {
    {0, "now"},
    {1, "manualStart"},
    {2, "simple"},
    {3, "gfs"},
    {4, "tower_of_hanoi"},
    {5, "custom"},
    {6, "initial_seeding_now"},
    {7, "initial_seeding_once"},
    {8, "cdp"},
    {9, "replicate_once"},
    {10, "replicate_simple"},
    {20, "always_full"},
    {21, "always_inc"},
    {22, "weekly_full_daily_inc"},
    {23, "monthly_full_weekly_diff_daily_inc"},
};
constexpr EnumName kBackupTypeRuleNames[] = {{0, "alwaysFull"}, {1, "byScheme"}};
constexpr EnumName kBackupDataTypeNames[] = {{0, "binary"}, {1, "journal"}};

// These three are single bits; a combination has no name.
constexpr EnumName kAlarmTypeNames[] = {
    {1, "time"},
    {2, "logon"},
    {4, "logoff"},
    {8, "startup"},
    {16, "shutdown"},
    {32, "reboot"},
    {64, "poweroff"},
    {128, "spaceChange"},
    {256, "timeSinceTaskFinished"},
    {512, "timeSinceLastPolicyBackup"},
    {1024, "once"},
    {2048, "applicationInstall"},
    {4096, "eventLog"},
    {8192, "custom"},
    {16384, "deviceChanged"},
};
constexpr EnumName kCalendarTypeNames[] = {
    {1, "daily"},
    {2, "weekly"},
    {4, "monthlyDate"},
    {8, "monthlyDayOfWeek"},
    {16, "monthlyPeriodDays"},
    {32, "monthlyPeriodDaysMask"},
    {64, "monthlyPeriodDayOfWeek"},
    {128, "monthlyMaskDaysPeriod"},
};
constexpr EnumName kSessionTypeNames[] = {{1, "oneUser"}, {2, "anyUser"}, {4, "group"}};

// Shared by the three "Kind" composites of the scheme table and by ConvertBackupKind, so a field
// added here shows up in all four places. ".ScheduleItems.BackupKind" is not among them: it is a
// plain number and goes through the names directly.
constexpr Field kBackupKindFields[] = {
    {"Type", AsEnum<kBackupKindNames>},
    {"DataType", AsEnum<kBackupDataTypeNames>},
};

// In a pair the first string is the path in the unit and the second the place in the document,
// where a leading dot opens a nested object: ".calendar.type" is "type" inside "calendar". The
// wrappers "Alarm" and "impl" thus vanish from the document. One table serves all the alarm types
// without a branch on polyType, because properties that an alarm lacks are left out.
constexpr Field kAlarmFields[] = {
    {{".Alarm.polyType", "type"}, AsEnum<kAlarmTypeNames>},
    {{".Alarm.impl.MachineWake", "machineWake"}},
    {{".Alarm.impl.RunLater", "runLater"}},
    {{".Alarm.impl.UtcBasedSettings", "utcBasedSettings"}},
    {{".Alarm.impl.BeginDate", "beginDate"}, WriteDate},
    {{".Alarm.impl.EndDate", "endDate"}, WriteDate},
    {{".Alarm.impl.Calendar.Calendar.polyType", ".calendar.type"}, AsEnum<kCalendarTypeNames>},
    {{".Alarm.impl.Calendar.Calendar.impl.DayInterval", ".calendar.dayInterval"}},
    {{".Alarm.impl.Calendar.Calendar.impl.WeekInterval", ".calendar.weekInterval"}},
    {{".Alarm.impl.Calendar.Calendar.impl.Days", ".calendar.days"}},
    {{".Alarm.impl.Calendar.Calendar.impl.Weeks", ".calendar.weeks"}},
    {{".Alarm.impl.Calendar.Calendar.impl.Months", ".calendar.months"}},
    {{".Alarm.impl.StartTime", "startTime"}, WriteTimeOfDay},
    {{".Alarm.impl.RepeatAtDay.EndTime", ".repeatAtDay.endTime"}, WriteTimeOfDay},
    {{".Alarm.impl.RepeatAtDay.TimeInterval", ".repeatAtDay.timeInterval"}},
    {{".Alarm.impl.StartTimeDelay", "startTimeDelay"}},
    {{".Alarm.impl.SkipOccurrences", "skipOccurrences"}},
    {{".Alarm.impl.Distribution.Enabled", ".distribution.enabled"}},
    {{".Alarm.impl.Distribution.Interval", ".distribution.interval"}},
    {{".Alarm.impl.Distribution.Method", ".distribution.method"}},
    {{".Alarm.impl.Sid", ".distribution.sid"}},
    {"SessType", AsEnum<kSessionTypeNames>},
    {{".Alarm.impl.StartDate", "startDate"}, WriteDate},
};

// One table covers the parameters of every scheme type, and a scheme fills just the rows whose
// properties it has. A single name serves both as path and as place in the document. WriteAlarm is
// defined further down, and the table can name it because the header declares it.
constexpr Field kSchemeFields[] = {
    {"Type", AsEnum<kSchemeTypeNames>},
    {"Schedule", WriteSchedule},
    {".ScheduleItems.BackupKind", AsEnum<kBackupKindNames>},
    {".ScheduleItems.Schedule", WriteSchedule},
    {".Parameters.Kind", AsTable<kBackupKindFields>},
    {".Parameters.BackupTime.DatePart", WriteDate},
    {".Parameters.BackupTime.TimePart", WriteTimeOfDay},
    {".Parameters.BackupTypeRule", AsEnum<kBackupTypeRuleNames>},
    {".Parameters.BackupSchedule.Kind", AsTable<kBackupKindFields>},
    {".Parameters.BackupSchedule.Schedule", WriteSchedule},
    {".Parameters.Items.Kind", AsTable<kBackupKindFields>},
    {".Parameters.Items.Schedule", WriteSchedule},
    {".Parameters.BackupTimeOfDay", WriteTimeOfDay},
    {".Parameters.BackupDays"},
    {".Parameters.WeeklyBackupDays"},
    {".Parameters.WakeMachine"},
    {".Parameters.Distribution.Enabled"},
    {".Parameters.Distribution.Interval"},
    {".Parameters.Distribution.Method"},
    {".Parameters.NumberOfSets"},
    {".Parameters.BasicAlarm", WriteAlarm},
};

}  // namespace

// Defined here and not inline in the header like its two siblings, because its table is local to
// this file. A const at namespace scope would be local too; the extern declaration in the header
// is what lets other files link to it.
ConvertFunction* const ConvertBackupKind = DocumentOf<WriteTable<kBackupKindFields>>;

// Gives the table, which other files cannot see, a plain function that they can call and pass to
// DocumentOf.
void WriteScheme(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kSchemeFields>(unit, text);
}

// Also reached from the scheme table through ".Parameters.BasicAlarm", so a change of the alarm
// table alters the scheme document as well as that of a single alarm.
void WriteAlarm(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kAlarmFields>(unit, text);
}

}  // namespace ZqmRestApi
