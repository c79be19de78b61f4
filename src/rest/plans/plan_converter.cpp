#include "rest/plans/plan_converter.h"

#include <algorithm>
#include <optional>

#include "common/text/strings.h"
#include "items/keys/well_known.h"
#include "por/handle/value_getter.h"
#include "por/model/factory.h"
#include "por/ops/traits.h"
#include "protection/plan.h"
#include "rest/convert/common_converter.h"
#include "rest/convert/item_key_text.h"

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

constexpr Field kExclusionFields[] = {
    {".BackupOptions.Exclusions.ExcludeHidden"},
    {".BackupOptions.Exclusions.ExcludeSystem"},
    {".BackupOptions.Exclusions.ExclusionMasks", ConvertStringArray},
    {".BackupOptions.Exclusions.InclusionMasks", ConvertStringArray},
};

// Empty when what was looked at does not decide.
using BackupType = std::optional<std::string_view>;

// A handle is made only for what is there, so that a missing member costs a look-up and no more.
BackupType TypeByNumber(const Por::ConstUnit& plan, std::string_view path, EnumNameTable types) {
  if (plan.Find(path) == nullptr) return {};
  return FindEnumName(Por::Util::GetValue<Por::DWord>(plan.Get(path)), types);
}

BackupType TypeByKind(const Por::ConstUnit& plan, std::string_view path) {
  if (plan.Find(path) == nullptr) return {};
  return FindValue(ReadUtf8String(plan.Get(path)), kTypeByKind).value_or("unknown");
}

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

BackupType DecideBackupType(const Por::ConstUnit& plan) {
  if (auto type = TypeByNumber(plan, ".__cache.SourceType", kTypeBySourceType)) return type;
  if (auto type = TypeByNumber(plan, ".Options.SpecificParameters.InclusionRules.RulesType",
                               kTypeByRulesType)) {
    return type;
  }
  if (IncludesMachine(plan.Get(".Target.Inclusions"))) return "machines";
  return TypeByKind(plan, ".Options.SpecificParameters.BackupType");
}

// For a plan that has an origin. A tenant's locator is a path of tenant ids.
bool IsEditable(const Por::ConstUnit& plan) {
  if (Por::Util::GetValue<Por::DWord>(plan.Get("Origin")) == PlanOrigin::kLocal) return false;
  if (plan.Find("Tenant") == nullptr) return true;
  const Por::ConstUnit tenant = plan.Get("Tenant");
  if (!tenant.Has("Locator") || !tenant.Has("ID")) return false;
  const std::string id = ReadUtf8String(tenant.Get("ID"));
  const std::string locator = ReadUtf8String(tenant.Get("Locator"));
  return std::ranges::count(Common::Split(locator, '/'), id) != 0;
}

}  // namespace

Json::Value ConvertProtectionPlan(const Por::ConstUnit& plan) {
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
  Json::Value document = MapFields(plan, kFields);
  if (const BackupType type = DecideBackupType(plan))
    document[Json::StaticString("backupType")] = std::string(*type);
  if (plan.Has("Origin")) document[Json::StaticString("editable")] = IsEditable(plan);
  static const Por::Construction::UnitPtr kDefaultPlanType =
      Por::GetInMemoryUnitFactory().CreateString(
          Common::ToUtf16String(Dori::Protection::kDefaultPlanType));
  document[Json::StaticString("isDefault")] =
      Por::Util::HasTraitWithValue(plan.GetUnit(), "Is", *kDefaultPlanType);
  return document;
}

Json::Value ConvertBackupOptions(const Por::ConstUnit& unit) {
  static constexpr Field kProtectionFields[] = {
      {".BackupOptions.ArchiveProtection.Algorithm", AsEnum<kEncryptionAlgorithmNames>, "none"},
      {".BackupOptions.ArchiveProtection.UsePassword", ConvertScalar, false},
  };
  PorJsonMapper mapper(unit);
  mapper.MapFields(kExclusionFields);
  mapper.MapFields(kProtectionFields);
  return std::move(mapper).GetResult();
}

Json::Value ConvertBackupExclusions(const Por::ConstUnit& unit) {
  return MapFields(unit, kExclusionFields);
}

Json::Value ConvertTenant(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {{{"ID", "id"}}, {"Name"}, {"ParentID"}, {"Locator"}};
  return MapFields(unit, kFields);
}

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

Json::Value ConvertPlanLocation(const Por::ConstUnit& unit) {
  static constexpr Field kFields[] = {
      {{"ID", "id"}, SerializeItemKey},
      {"Type"},
      {"DisplayName"},
      {{"Retention", "cleanup"}, ConvertRetention},
  };
  return MapFields(unit, kFields);
}

}  // namespace ZqmRestApi
