/*
 * Writes a protection plan, or one part of it, as JSON text by walking constant tables of fields.
 * A row names where a value is read, what the property is called and which function writes it, so
 * a new property is mostly a new row. The last rows of kPlanFields are computed instead: their
 * filters look at the whole plan and may decline to give a value. The backup type is the most
 * involved of these, since several places in a plan can tell it and they are asked in a fixed
 * order.
 */
#include "rest/plans/plan_converter.h"

#include <algorithm>
#include <optional>

#include "common/text/strings.h"
#include "items/keys/well_known.h"
#include "json/strict.h"
#include "por/handle/path_utils.h"
#include "por/handle/value_getter.h"
#include "por/model/cast.h"
#include "por/model/factory.h"
#include "por/ops/arrays.h"
#include "por/ops/traits.h"
#include "protection/plan.h"
#include "rest/convert/common_converter.h"
#include "rest/convert/item_key_text.h"
#include "rest/plans/scheme_converter.h"

namespace ZqmRestApi {
namespace {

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
// Numbered differently from kTypeBySourceType: 3 means "files" here and "machines" there, so the
// two tables cannot be merged.
constexpr EnumName kTypeByRulesType[] = {{1, "disks"}, {3, "files"}};
constexpr TextPair kTypeByKind[] = {
    {Gxt::kDisksKind, "disks"},
    {Gxt::kFilesKind, "files"},
    {Gxt::kCentralizedFilesKind, "files"},
    {Gxt::kSqlDatabasesKind, "mssql"},
    {Gxt::kExchangeDatabasesKind, "exchange"},
    {Gxt::kExchangeMailboxesKind, "exchangeMailbox"},
    {Gxt::kSystemStateKind, "systemState"},
};

// The third value of a row is written when the path is missing. A plan without protection settings
// thus still says "none" and false.
constexpr Field kProtectionFields[] = {
    {".BackupOptions.ArchiveProtection.Algorithm", AsEnum<kEncryptionAlgorithmNames>, "none"},
    {".BackupOptions.ArchiveProtection.UsePassword", ConvertScalar, false},
};

constexpr Field kTenantFields[] = {{{"ID", "id"}}, {"Name"}, {"ParentID"}, {"Locator"}};

constexpr Field kPlanSourceFields[] = {
    {{"ID", "id"}, WriteItemKey},
    {"MachineID", WriteItemKey},
    {"DisplayName"},
    {"HostID"},
    {"MachineName"},
};

// An inner pair gives the stored name and then the name in the document: "Retention" is read,
// "cleanup" is written.
constexpr Field kPlanLocationFields[] = {
    {{"ID", "id"}, WriteItemKey},
    {"Type"},
    {"DisplayName"},
    {{"Retention", "cleanup"}, WriteRetention},
};

// These rows have no default, so an option that the plan lacks is left out.
constexpr Field kExclusionFields[] = {
    {".BackupOptions.Exclusions.ExcludeHidden"},
    {".BackupOptions.Exclusions.ExcludeSystem"},
    {".BackupOptions.Exclusions.ExclusionMasks", ConvertStringArray},
    {".BackupOptions.Exclusions.InclusionMasks", ConvertStringArray},
};

// Empty when what was looked at does not decide.
using BackupType = std::optional<std::string_view>;

// A handle is made only for what is there: a missing member costs a look-up and no more.
BackupType TypeByNumber(const Por::ConstUnit& plan, std::string_view path, EnumNameTable types) {
  if (plan.Find(path) == nullptr) return {};
  return FindEnumName(Por::Util::GetValue<Por::DWord>(plan.Get(path)), types);
}

BackupType TypeByKind(const Por::ConstUnit& plan, std::string_view path) {
  const Por::View::Unit* unit = plan.Find(path);
  if (unit == nullptr) return {};
  // A kind that is present but not in the table gives "unknown", which counts as a decision. Only
  // a missing path leaves the type open.
  return FindValue(ReadUtf8String(*unit, plan.GetFactory()), kTypeByKind).value_or("unknown");
}

// Reads the units themselves, since ReadUtf8String names no path when it fails.
bool IncludesMachine(const Por::ConstUnit& plan) {
  const Por::View::Unit* inclusions = plan.Find(".Target.Inclusions");
  // A missing list counts as an empty one, so the loop is skipped and the answer is false.
  const std::uint64_t size = inclusions != nullptr ? Por::GetArraySize(*inclusions) : 0;
  for (std::uint64_t i = 0; i < size; ++i) {
    const Por::View::Unit* itemType =
        Por::Util::FindByNameOrPath(".Key.ItemType", Por::ReadArrayElement(*inclusions, i));
    if (itemType == nullptr) continue;
    const std::string text = ReadUtf8String(*itemType, plan.GetFactory());
    if (text == Gxt::kPhysicalInstanceType || text == Gxt::kVirtualInstanceType) return true;
  }
  return false;
}

// The order is the priority, and the first place that decides wins. A plan with SourceType 2 is
// "disks" even if its inclusions name a machine, because they are then not looked at. The kind
// comes last, as it answers "unknown" for names outside its table and would hide whatever came
// after it.
BackupType DecideBackupType(const Por::ConstUnit& plan) {
  if (auto type = TypeByNumber(plan, ".__cache.SourceType", kTypeBySourceType)) return type;
  if (auto type = TypeByNumber(plan, ".Options.SpecificParameters.InclusionRules.RulesType",
                               kTypeByRulesType)) {
    return type;
  }
  if (IncludesMachine(plan)) return "machines";
  return TypeByKind(plan, ".Options.SpecificParameters.BackupType");
}

// For a plan that has this origin. A tenant's locator is a path of tenant ids.
bool IsEditable(const Por::ConstUnit& plan) {
  // Read without a check, so the caller must know that the origin is there; EditableOf tests for
  // it first.
  if (Por::Util::GetValue<Por::DWord>(plan.Get("Origin")) == PlanOrigin::kLocal) return false;
  if (plan.Find("Tenant") == nullptr) return true;
  const Por::ConstUnit tenant = plan.Get("Tenant");
  // A tenant that lacks either part cannot be compared, and the plan then counts as not editable.
  if (!tenant.Has("Locator") || !tenant.Has("ID")) return false;
  const std::string id = ReadUtf8String(tenant.Get("ID"));
  const std::string locator = ReadUtf8String(tenant.Get("Locator"));
  // Whole segments are compared, not substrings: in the locator "/12/345/" the id "345" is found,
  // while "34" is not.
  return std::ranges::count(Common::Split(locator, '/'), id) != 0;
}

bool IsDefault(const Por::ConstUnit& plan) {
  // The comparison needs a unit, not text. It is built at the first call and then kept, so that a
  // list of many plans does not build it for each one.
  static const Por::Construction::UnitPtr kDefaultPlanType =
      Por::GetInMemoryUnitFactory().CreateString(
          Common::ToUtf16String(Dori::Protection::kDefaultPlanType));
  return Por::Util::HasTraitWithValue(plan.GetUnit(), "Is", *kDefaultPlanType);
}

// Besides what the plan stores, what it decides; these come last.
bool BackupTypeOf(const Por::ConstUnit& plan, Json::Value& out) {
  const BackupType type = DecideBackupType(plan);
  if (type) out = std::string(*type);
  // False leaves the property out of the document, so `out` is set only when a type was found.
  return type.has_value();
}

bool EditableOf(const Por::ConstUnit& plan, Json::Value& out) {
  // Keeps the precondition of IsEditable, and leaves "editable" out for a plan without an origin.
  if (plan.Find("Origin") == nullptr) return false;
  out = IsEditable(plan);
  return true;
}

bool IsDefaultOf(const Por::ConstUnit& plan, Json::Value& out) {
  out = IsDefault(plan);
  return true;
}

// An empty source path hands the filter the plan itself instead of one of its members, which the
// computed properties need because they combine several.
constexpr Field kPlanFields[] = {
    {{"ID", "id"}},
    {"Name"},
    {"Enabled"},
    {"Scheme", WriteScheme},
    {"Options", WriteBackupOptions},
    {"Tenant", AsTable<kTenantFields>},
    {"Origin", AsEnum<kPlanOriginNames>},
    {{".__cache.Sources", ".sources.data"}, AsArrayOf<WriteTable<kPlanSourceFields>>},
    {{".__cache.Locations", ".locations.data"}, AsArrayOf<WriteTable<kPlanLocationFields>>},
    FilteredField({"", "backupType"}, BackupTypeOf),
    FilteredField({"", "editable"}, EditableOf),
    FilteredField({"", "isDefault"}, IsDefaultOf),
};

}  // namespace

// Defined here and only declared in the header, because the field tables they are built from are
// local to this file.
ConvertFunction* const ConvertTenant = DocumentOf<WriteTable<kTenantFields>>;
ConvertFunction* const ConvertPlanSource = DocumentOf<WriteTable<kPlanSourceFields>>;
ConvertFunction* const ConvertPlanLocation = DocumentOf<WriteTable<kPlanLocationFields>>;

void WriteProtectionPlan(const Por::ConstUnit& plan, std::string& text) {
  WriteTable<kPlanFields>(plan, text);
}

void WriteBackupOptions(const Por::ConstUnit& unit, std::string& text) {
  // Both tables go into one document. The defaults in kProtectionFields are what keep it from
  // being empty for a unit with no options set.
  WriteTable<kExclusionFields, kProtectionFields>(unit, text);
}

void WriteBackupExclusions(const Por::ConstUnit& unit, std::string& text) {
  WriteTable<kExclusionFields>(unit, text);
}

}  // namespace ZqmRestApi
