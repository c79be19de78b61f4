/*
 * Builds the JSON document of a protection plan from tables of fields, each pairing a path in the
 * source unit with a path in the JSON and a function that converts the value. MapFields walks a
 * table in order and leaves out what the source does not have. Converters of nested units run
 * tables of their own, down to scalars and names of enum values. The root converter then adds the
 * members that no single field gives: the backup type, whether the plan is editable and whether it
 * is the default. Nothing here catches an error, so one bad field ends the whole conversion.
 */
#include "tests/support/plans/reference_converter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>

#include "common/text/strings.h"
#include "http/error_response.h"
#include "http/http_format.h"
#include "items/keys/well_known.h"
#include "por/handle/value_getter.h"
#include "por/model/visit.h"
#include "por/ops/traits.h"
#include "por/serialize/to_unit.h"
#include "protection/plan.h"
#include "rest/convert/item_key_text.h"
#include "rest/errors.h"

namespace ZqmRestApi::Reference {
namespace {

struct EnumName {
  std::uint32_t value;
  std::string_view name;
};
using EnumNameTable = std::span<const EnumName>;

// Searches row by row, so a table needs neither order nor consecutive numbers. A number without a
// row is no failure: scheme types go from 10 to 20, so 15 gives "unknown".
std::string LookupEnumName(std::uint32_t value, EnumNameTable names) {
  const auto row = std::ranges::find(names, value, &EnumName::value);
  return std::string(row != names.end() ? row->name : "unknown");
}

// The one-argument form serves fields whose JSON path has the same shape as the source path. Both
// members only view their text, so a path must be built from strings that outlive it, such as the
// literals in the tables.
struct FieldPath {
  constexpr FieldPath(const char* both) : por(both), json(both) {}
  constexpr FieldPath(const char* porPath, const char* jsonPath) : por(porPath), json(jsonPath) {}

  std::string_view por;
  std::string_view json;
};

using ConvertFunction = Json::Value(const Por::ConstUnit& unit);
using Converter = std::function<ConvertFunction>;

// Declared ahead because tables name converters that are defined further down, as ConvertSchedule
// does with ConvertDayNumber.
ConvertFunction ConvertScalar, ConvertScheme, ConvertBackupKind, ConvertAlarm, ConvertBackupOptions,
    ConvertTenant, ConvertPlanSource, ConvertPlanLocation, ConvertDate, ConvertTimeOfDay,
    ConvertPeriod, ConvertRetentionPeriod, ConvertRetention, ConvertSchedule, ConvertDayNumber;

Json::Value ConvertEnum(const Por::ConstUnit& unit, EnumNameTable names);
Json::Value ProcessArray(const Por::ConstUnit& array, const Converter& convert);
Json::Value RemapForEach(const Por::ConstUnit& array, EnumNameTable names);

// Holds a plain function pointer and not a Converter, since a std::function could not be part of
// the constexpr tables. An entry with only a path is converted as a scalar.
struct Field {
  FieldPath path;
  ConvertFunction* convert = ConvertScalar;
};

// The table of names is a template argument, so that each instance is an ordinary function whose
// address fits Field::convert. A lambda that captured the table would not convert to that pointer.
template <const auto& kNames>
Json::Value AsEnum(const Por::ConstUnit& unit) {
  return ConvertEnum(unit, kNames);
}

template <const auto& kNames>
Json::Value AsEnumArray(const Por::ConstUnit& array) {
  return RemapForEach(array, kNames);
}

// Binds the converter of the elements at compile time, again to get a plain function for the
// tables.
template <ConvertFunction* kConvert>
Json::Value AsArrayOf(const Por::ConstUnit& array) {
  return ProcessArray(array, kConvert);
}

// Collects the converted fields of one unit. The result stays null until the first field is
// written, so a unit that has none of the listed fields becomes null in its parent and not an
// empty object.
class PorJsonMapper {
 public:
  explicit PorJsonMapper(const Por::ConstUnit& source) : source_(source) {}

  // A null fallback, the default, means that a missing field is left out. Any other fallback is
  // written as it is, without passing through a converter.
  void Map(FieldPath path, const Json::Value& fallback = {});
  void MapEnum(FieldPath path, EnumNameTable names, const Json::Value& fallback = {});
  void MapConverted(FieldPath path, const Converter& convert, const Json::Value& fallback = {});

  // Callable only on an expiring mapper, because it moves the result out and leaves nothing useful
  // behind.
  Json::Value GetResult() && { return std::move(result_); }

 private:
  Por::ConstUnit source_;
  Json::Value result_;
};

// Callers may match the text, misspelt as it is.
constexpr char kRemappingNoArray[] = "Error while remaping: por element is not an array";

// Lowers the first letter only: "DaysOfWeek" becomes "daysOfWeek", but "ID" would become "iD".
// That is why the tables spell out "id" as a JSON path of its own.
std::string ToKey(std::string_view name) {
  std::string key(name);
  if (!key.empty()) key.front() = Common::ToAsciiLower(key.front());
  return key;
}

// Checks the kind before asking for a size, so that a value of another kind is reported with the
// caller's text.
std::uint64_t SizeOfArray(const Por::ConstUnit& array, const char* failure,
                          Common::LineTag where = Common::LineTag::Here()) {
  if (!array.IsArray()) throw Common::Error(kNotAnArray, failure, where);
  return array.GetArraySize();
}

// Unlike a handle rooted at the element, this one has a path for errors to name.
Por::ConstUnit ElementByPath(const Por::ConstUnit& array, std::uint64_t index) {
  return array.Get(std::to_string(index));
}

// The branch is chosen at compile time from the kind of the value. Nil, blobs, arrays and
// composites throw, so a field that is listed without a converter fails the conversion when it
// holds one of these. Integers are what remains for the last two branches.
template <typename Value>
Json::Value ValueToJson(const Value& value) {
  using enum Por::Kind;
  constexpr Por::Kind kKind = Value::kKind;
  if constexpr (kKind == Nil || kKind == Blob || kKind == Array || kKind == Composite) {
    throw Common::Error(kNoJsonForm, "Conversion not supported");
  } else if constexpr (kKind == Boolean || kKind == Double) {
    return value.Get();
  } else if constexpr (kKind == Guid) {
    return Common::GuidToString(value.Get());
  } else if constexpr (kKind == String) {
    return Common::ConvertToUtf8(value.Get());
  } else if constexpr (kKind == Error) {
    return Http::ErrorToJson(value.Get());
  } else if constexpr (std::is_signed_v<typename Value::Type>) {
    // Integers are widened to 64 bits by their signedness, so that the extremes of every width
    // keep their value in the JSON.
    return Json::Int64{value.Get()};
  } else {
    return Json::UInt64{value.Get()};
  }
}

// A leading dot marks a path of several names; without it the whole text is one key. So "Name"
// sets "name", while ".EffectiveDates.From" sets "from" inside "effectiveDates" and leaves a "to"
// that is already there alone.
void SetJsonByPath(Json::Value value, std::string_view path, Json::Value& target) {
  if (!path.starts_with('.')) {
    target[ToKey(path)] = std::move(value);
    return;
  }
  Json::Value* place = &target;
  for (const std::string_view name : Common::Split(path.substr(1), '.')) {
    // The mutable lookup creates each missing level and turns a null into an object. A level that
    // already holds a scalar or an array cannot take a member, so no JSON path in a table may run
    // through the value of another field.
    place = &(*place)[ToKey(name)];
  }
  *place = std::move(value);
}

std::string ReadUtf8String(const Por::ConstUnit& unit) {
  std::string text;
  Por::Serialization::DeserializeFromUnit(unit.GetUnit(), text, unit.GetFactory());
  return text;
}

// The stored kind decides the JSON type, and no type is expected here: a name that is stored as a
// number comes out as a number.
Json::Value ConvertScalar(const Por::ConstUnit& unit) {
  return Por::Visit(unit.GetUnit(), [](const auto& value) { return ValueToJson(value); });
}

Json::Value ConvertEnum(const Por::ConstUnit& unit, EnumNameTable names) {
  return LookupEnumName(Por::Util::GetValue<Por::DWord>(unit), names);
}

// The result starts as null and turns into an array with the first append, so an empty source
// array gives null and not []. ConvertStringArray differs in this.
Json::Value ProcessArray(const Por::ConstUnit& array, const Converter& convert) {
  const std::uint64_t size = SizeOfArray(array, kRemappingNoArray);
  Json::Value result;
  for (std::uint64_t i = 0; i < size; ++i)
    result.append(convert(array.GetElement(i).ToConstUnit()));
  return result;
}

// Like ProcessArray it gives null for an empty array, but it reaches the elements by path, so that
// an error in one can name its index.
Json::Value RemapForEach(const Por::ConstUnit& array, EnumNameTable names) {
  const std::uint64_t size = SizeOfArray(array, kRemappingNoArray);
  Json::Value result;
  for (std::uint64_t i = 0; i < size; ++i)
    result.append(ConvertEnum(ElementByPath(array, i), names));
  return result;
}

// Starts from an array value, so an empty list of strings is written as [] and not as null.
Json::Value ConvertStringArray(const Por::ConstUnit& array) {
  const std::uint64_t size =
      SizeOfArray(array, "Error while converting array of string: por element is not an array");
  Json::Value result(Json::arrayValue);
  for (std::uint64_t i = 0; i < size; ++i) {
    const auto text = Por::Util::GetValue<Common::String>(ElementByPath(array, i));
    result.append(Common::ConvertToUtf8(text));
  }
  return result;
}

void PorJsonMapper::Map(FieldPath path, const Json::Value& fallback) {
  MapConverted(path, ConvertScalar, fallback);
}

// The lambda copies the span, not the table behind it, which must therefore live until the mapping
// is done.
void PorJsonMapper::MapEnum(FieldPath path, EnumNameTable names, const Json::Value& fallback) {
  const auto convert = [names](const Por::ConstUnit& unit) { return ConvertEnum(unit, names); };
  MapConverted(path, convert, fallback);
}

// All mapping ends here. An empty source path hands over the unit itself, with no check that it
// exists. A path that leads nowhere writes the fallback, or nothing if that is null. A field that
// exists is written whatever its converter returns, so a null result still shows as a member.
void PorJsonMapper::MapConverted(FieldPath path, const Converter& convert,
                                 const Json::Value& fallback) {
  const Por::ConstUnit unit = path.por.empty() ? source_ : source_.Get(path.por);
  if (!path.por.empty() && !unit.Exists()) {
    if (!fallback.isNull()) SetJsonByPath(fallback, path.json, result_);
  } else {
    SetJsonByPath(convert(unit), path.json, result_);
  }
}

// The order of a table decides which failure is met first when several fields are bad, so
// reordering entries can change the reported error. It does not change the written text, as
// Json::Value keeps its members sorted by key.
Json::Value MapFields(const Por::ConstUnit& unit, std::span<const Field> fields) {
  PorJsonMapper mapper(unit);
  for (const Field& field : fields) mapper.MapConverted(field.path, field.convert);
  return std::move(mapper).GetResult();
}

// One above the largest day number, so it cannot clash with a real day.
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

Json::Value ConvertDate(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {{"Day"}, {"Month"}, {"Year"}};
  return MapFields(unit, kFields);
}

Json::Value ConvertTimeOfDay(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {{"Hour"}, {"Minute"}, {"Second"}};
  return MapFields(unit, kFields);
}

// A PeriodType of 4 with a Value of 7 gives {"type":"days","value":7}.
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

// "Period" is an array here, one entry for each backup set, and is written as "time". An array
// without entries gives a null "time".
Json::Value ConvertRetention(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {"Type", AsEnum<kRetentionTypeNames>},
      {"BackupCount"},
      {{"Period", "time"}, AsArrayOf<ConvertRetentionPeriod>},
  };
  return MapFields(unit, kFields);
}

// The repeat interval is read member by member and not through ConvertPeriod, so its unit appears
// as "periodType" and not as "type". The dotted entries also mean that "effectiveDates" and
// "repeatInterval" come into being only when one of their members exists.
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

// Gives text for every day, so that the array holds one JSON type: 15 becomes "15" and 32 becomes
// "last". Other numbers are written as their digits, with no check of the range.
Json::Value ConvertDayNumber(const Por::ConstUnit& unit) {
  const auto day = Por::Util::GetValue<Por::DWord>(unit);
  return day == kLastDayOfMonth ? "last" : std::to_string(day);
}

constexpr EnumName kBackupKindNames[] = {
    {0, "full"},
    {1, "incremental"},
    {2, "differential"},
    {3, "continuous"},
    {4, "incremental_as_synthetic_full"},
};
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
// The lookup compares the whole number and does not test bits, so 3, which is "daily" and "weekly"
// together, gives "unknown".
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

// Lists the parameters of all schemes side by side. The scheme type does not choose among them:
// whichever the plan holds are written, and the others are left out.
Json::Value ConvertScheme(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {"Type", AsEnum<kSchemeTypeNames>},
      {"Schedule", ConvertSchedule},
      {".ScheduleItems.BackupKind", AsEnum<kBackupKindNames>},
      {".ScheduleItems.Schedule", ConvertSchedule},
      {".Parameters.Kind", ConvertBackupKind},
      {".Parameters.BackupTime.DatePart", ConvertDate},
      {".Parameters.BackupTime.TimePart", ConvertTimeOfDay},
      {".Parameters.BackupTypeRule", AsEnum<kBackupTypeRuleNames>},
      {".Parameters.BackupSchedule.Kind", ConvertBackupKind},
      {".Parameters.BackupSchedule.Schedule", ConvertSchedule},
      {".Parameters.Items.Kind", ConvertBackupKind},
      {".Parameters.Items.Schedule", ConvertSchedule},
      {".Parameters.BackupTimeOfDay", ConvertTimeOfDay},
      {".Parameters.BackupDays"},
      {".Parameters.WeeklyBackupDays"},
      {".Parameters.WakeMachine"},
      {".Parameters.Distribution.Enabled"},
      {".Parameters.Distribution.Interval"},
      {".Parameters.Distribution.Method"},
      {".Parameters.NumberOfSets"},
      {".Parameters.BasicAlarm", ConvertAlarm},
  };
  return MapFields(unit, kFields);
}

Json::Value ConvertBackupKind(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {"Type", AsEnum<kBackupKindNames>},
      {"DataType", AsEnum<kBackupDataTypeNames>},
  };
  return MapFields(unit, kFields);
}

// The source wraps its fields in "Alarm" and "impl", and most entries name a JSON path of their
// own to drop those levels: ".Alarm.impl.Calendar.Calendar.impl.Days" is written to "days" inside
// "calendar". With a single path the wrappers would show up in the document. As in the scheme, the
// type does not select the fields.
Json::Value ConvertAlarm(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {{".Alarm.polyType", "type"}, AsEnum<kAlarmTypeNames>},
      {{".Alarm.impl.MachineWake", "machineWake"}},
      {{".Alarm.impl.RunLater", "runLater"}},
      {{".Alarm.impl.UtcBasedSettings", "utcBasedSettings"}},
      {{".Alarm.impl.BeginDate", "beginDate"}, ConvertDate},
      {{".Alarm.impl.EndDate", "endDate"}, ConvertDate},
      {{".Alarm.impl.Calendar.Calendar.polyType", ".calendar.type"}, AsEnum<kCalendarTypeNames>},
      {{".Alarm.impl.Calendar.Calendar.impl.DayInterval", ".calendar.dayInterval"}},
      {{".Alarm.impl.Calendar.Calendar.impl.WeekInterval", ".calendar.weekInterval"}},
      {{".Alarm.impl.Calendar.Calendar.impl.Days", ".calendar.days"}},
      {{".Alarm.impl.Calendar.Calendar.impl.Weeks", ".calendar.weeks"}},
      {{".Alarm.impl.Calendar.Calendar.impl.Months", ".calendar.months"}},
      {{".Alarm.impl.StartTime", "startTime"}, ConvertTimeOfDay},
      {{".Alarm.impl.RepeatAtDay.EndTime", ".repeatAtDay.endTime"}, ConvertTimeOfDay},
      {{".Alarm.impl.RepeatAtDay.TimeInterval", ".repeatAtDay.timeInterval"}},
      {{".Alarm.impl.StartTimeDelay", "startTimeDelay"}},
      {{".Alarm.impl.SkipOccurrences", "skipOccurrences"}},
      {{".Alarm.impl.Distribution.Enabled", ".distribution.enabled"}},
      {{".Alarm.impl.Distribution.Interval", ".distribution.interval"}},
      {{".Alarm.impl.Distribution.Method", ".distribution.method"}},
      {{".Alarm.impl.Sid", ".distribution.sid"}},
      {"SessType", AsEnum<kSessionTypeNames>},
      {{".Alarm.impl.StartDate", "startDate"}, ConvertDate},
  };
  return MapFields(unit, kFields);
}

namespace Gxt = Dori::Gxt;
namespace PlanOrigin = Dori::Protection::PlanOrigin;

constexpr EnumName kPlanOriginNames[] = {
    {PlanOrigin::kUnknown, "unknown"},
    {PlanOrigin::kLocal, "local"},
    {PlanOrigin::kCentralized, "centralized"},
    {PlanOrigin::kCentrallyDeployed, "centralizely_deployed"},  // Callers match this spelling.
};
constexpr EnumName kEncryptionAlgorithmNames[] = {
    {0, "none"}, {1, "aes128"}, {2, "aes192"}, {3, "aes256"}, {4, "gost"},
};

// The "backupType" by what a plan records.
constexpr EnumName kTypeBySourceType[] = {
    {1, "files"},       {2, "disks"},    {3, "machines"},        {4, "mssql"},
    {5, "systemState"}, {6, "exchange"}, {7, "exchangeMailbox"},
};
// These numbers are not those of the table above: 1 means "disks" here and "files" there, and 3
// means "files" here and "machines" there. The two tables cannot stand in for each other.
constexpr EnumName kTypeByRulesType[] = {{1, "disks"}, {3, "files"}};
constexpr std::pair<std::string_view, std::string_view> kTypeByKind[] = {
    {Gxt::kDisksKind, "disks"},
    {Gxt::kFilesKind, "files"},
    {"gct::centralized_files", "files"},
    {"qyr::db::items", "mssql"},
    {"qel::db::infostore_items", "exchange"},
    {"qel::infostore_items", "exchangeMailbox"},
    {Gxt::kSystemStateKind, "systemState"},
};

// Empty when what was looked at does not decide.
using BackupType = std::optional<std::string_view>;

// Leaves the decision open both for a missing number and for one without a row, where
// LookupEnumName would answer "unknown". The caller can then go on to its next source.
BackupType TypeByNumber(const Por::ConstUnit& number, EnumNameTable types) {
  if (!number.Exists()) return {};
  const auto row =
      std::ranges::find(types, Por::Util::GetValue<Por::DWord>(number), &EnumName::value);
  return row != types.end() ? BackupType(row->name) : std::nullopt;
}

// The last resort, so a kind that is present but not listed is settled as "unknown". Only a
// missing one leaves the plan without a type. The text must match a listed kind in full, case
// included.
BackupType TypeByKind(const Por::ConstUnit& unit) {
  if (!unit.Exists()) return {};
  const std::string text = ReadUtf8String(unit);
  for (const auto& [kind, type] : kTypeByKind) {
    if (kind == text) return type;
  }
  return "unknown";
}

// Anything but an array counts as having no inclusions, where SizeOfArray would throw. Items
// without a type are passed over, and the first machine found settles it.
bool IncludesMachine(const Por::ConstUnit& inclusions) {
  const std::uint64_t size = inclusions.IsArray() ? inclusions.GetArraySize() : 0;
  for (std::uint64_t i = 0; i < size; ++i) {
    const Por::ConstUnit itemType = inclusions.GetElement(i).ToConstUnit().Get(".Key.ItemType");
    if (!itemType.Exists()) continue;
    const std::string text = ReadUtf8String(itemType);
    if (text == Gxt::kPhysicalInstanceType || text == Gxt::kVirtualInstanceType) return true;
  }
  return false;
}

// The first source that decides wins, so the order is part of the result. A SourceType of 3 gives
// "machines" whatever the rules say. Without a SourceType, a RulesType of 1 gives "disks" even if
// a machine is among the inclusions.
BackupType DecideBackupType(const Por::ConstUnit& plan) {
  const Por::ConstUnit parameters = plan.Get(".Options.SpecificParameters");
  if (auto type = TypeByNumber(plan.Get(".__cache.SourceType"), kTypeBySourceType)) return type;
  if (auto type = TypeByNumber(parameters.Get(".InclusionRules.RulesType"), kTypeByRulesType)) {
    return type;
  }
  if (IncludesMachine(plan.Get(".Target.Inclusions"))) return "machines";
  return TypeByKind(parameters.Get("BackupType"));
}

// For a plan that has an origin. A tenant's locator is a path of tenant ids.
bool IsEditable(const Por::ConstUnit& plan) {
  // A local plan is refused before its tenant is looked at, and a plan with another origin and no
  // tenant is editable. A tenant that lacks its locator or its ID makes the plan read-only.
  if (Por::Util::GetValue<Por::DWord>(plan.Get("Origin")) == PlanOrigin::kLocal) return false;
  const Por::ConstUnit tenant = plan.Get("Tenant");
  if (!tenant.Exists()) return true;
  if (!tenant.Has("Locator") || !tenant.Has("ID")) return false;
  const std::string id = ReadUtf8String(tenant.Get("ID"));
  const std::string locator = ReadUtf8String(tenant.Get("Locator"));
  // Compares whole segments and not parts of the text: in the locator "1/12/7" the ID "12" is
  // found, but "2" is not.
  return std::ranges::count(Common::Split(locator, '/'), id) != 0;
}

Json::Value ConvertPlan(const Por::ConstUnit& plan) {
  static constexpr Field kFields[] = {
      {{"ID", "id"}},
      {"Name"},
      {"Enabled"},
      {"Scheme", ConvertScheme},
      {"Options", ConvertBackupOptions},
      {"Tenant", ConvertTenant},
      {"Origin", AsEnum<kPlanOriginNames>},
      {{".__cache.Sources", ".sources.data"}, AsArrayOf<ConvertPlanSource>},
      {{".__cache.Locations", ".locations.data"}, AsArrayOf<ConvertPlanLocation>},
  };
  // The table runs before the derived members, so when both would fail, the error of the table is
  // the one that is seen.
  Json::Value document = MapFields(plan, kFields);
  if (const BackupType type = DecideBackupType(plan)) document["backupType"] = std::string(*type);
  // IsEditable reads the origin without checking that it exists, so this test must come first. A
  // plan without an origin gets no "editable" at all.
  if (plan.Has("Origin")) document["editable"] = IsEditable(plan);
  // Written for every plan that gets this far, which also makes the document an object when no
  // field of the table was present.
  document["isDefault"] = Por::Util::HasTraitWithValue(
      plan.GetUnit(), "Is", Common::ToUtf16String(Dori::Protection::kDefaultPlanType));
  return document;
}

// Uses the mapper directly because a Field has no place for a fallback, and two members here need
// one. Options that record no protection still give an "archiveProtection" with "none" and false,
// so the result is never null.
Json::Value ConvertBackupOptions(const Por::ConstUnit& unit) {
  PorJsonMapper mapper(unit);
  mapper.Map(".BackupOptions.Exclusions.ExcludeHidden");
  mapper.Map(".BackupOptions.Exclusions.ExcludeSystem");
  mapper.MapConverted(".BackupOptions.Exclusions.ExclusionMasks", ConvertStringArray);
  mapper.MapConverted(".BackupOptions.Exclusions.InclusionMasks", ConvertStringArray);
  // The fallback is the finished name and not its number 0, as it skips the lookup.
  mapper.MapEnum(".BackupOptions.ArchiveProtection.Algorithm", kEncryptionAlgorithmNames, "none");
  mapper.Map(".BackupOptions.ArchiveProtection.UsePassword", false);
  return std::move(mapper).GetResult();
}

Json::Value ConvertTenant(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {{{"ID", "id"}}, {"Name"}, {"ParentID"}, {"Locator"}};
  return MapFields(unit, kFields);
}

// Both "ID" and "MachineID" are item keys and need SerializeItemKey, while "HostID" is written as
// the scalar that it is stored as.
Json::Value ConvertPlanSource(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {{"ID", "id"}, SerializeItemKey},
      {"MachineID", SerializeItemKey},
      {"DisplayName"},
      {"HostID"},
      {"MachineName"},
  };
  return MapFields(unit, kFields);
}

// "Type" has no table of names here, unlike most fields of that name, so the document shows the
// stored scalar.
Json::Value ConvertPlanLocation(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {{"ID", "id"}, SerializeItemKey},
      {"Type"},
      {"DisplayName"},
      {{"Retention", "cleanup"}, ConvertRetention},
  };
  return MapFields(unit, kFields);
}

}  // namespace

Json::Value ConvertProtectionPlan(const Por::ConstUnit& plan) { return ConvertPlan(plan); }

}  // namespace ZqmRestApi::Reference
