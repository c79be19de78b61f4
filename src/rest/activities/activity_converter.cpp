#include "rest/activities/activity_converter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "activity/errors.h"
#include "activity/records/activity.h"
#include "items/keys/well_known.h"
#include "por/handle/value_getter.h"
#include "protection/plan.h"
#include "rest/convert/common_converter.h"
#include "rest/handler.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

using Por::ConstUnit;
using Por::Util::GetValueIfPresent;
namespace State = Duv::ActivityState;
namespace Status = Duv::ActivityStatus;

constexpr char kPlanIdPath[] = ".Environment.ProtectionPlanID";
constexpr char kBackupTypePath[] = ".Options.SpecificParameters.BackupType";
constexpr char kInclusionsPath[] = ".Target.Inclusions";

constexpr EnumName kActivityStateNames[] = {
    {State::kPending, "pending"},
    {State::kRunning, "running"},
    {State::kPaused, "paused"},
    {State::kWaiting, "waiting"},
    {State::kWaitingForChildren, "waiting_for_children"},
    {State::kCompleted, "completed"},
    {State::kUnknown, "unknown"},
};

constexpr EnumName kActivityStatusNames[] = {
    {Status::kOk, "ok"},
    {Status::kError, "error"},
    {Status::kWarning, "warning"},
    {Status::kUnknown, "unknown"},
};

// Close to the table behind a plan's "backupType", but callers rely on the differences. The names
// are literals, so each ends where a C string does.
constexpr TextPair kSourceKinds[] = {
    {Dori::Gxt::kDisksKind, "disks"},
    {Dori::Gxt::kFilesKind, "files"},
    {Dori::Gxt::kCentralizedFilesKind, "files"},
    {Dori::Gxt::kSqlDatabasesKind, "mssql"},
    {Dori::Gxt::kExchangeDatabasesKind, "exchange"},
    {Dori::Gxt::kSystemStateKind, "systemState"},
};

// Not Por::Util::GetTextOr: a unit of another kind fails as ReadUtf8String fails, naming no path.
std::string TextIfPresent(const ConstUnit& unit) {
  return unit ? ReadUtf8String(unit) : std::string();
}

const char* GetSourceKind(const ConstUnit& plan) {
  const ConstUnit inclusions = plan.Get(kInclusionsPath);
  for (std::uint64_t i = 0; inclusions && i < inclusions.GetArraySize(); ++i) {
    const std::string type =
        TextIfPresent(inclusions.GetElement(i).ToConstUnit().Get(".Key.ItemType"));
    if (type == "zqm::root" || type.starts_with("zqm::vm")) return "machines";
  }
  const std::string_view kind =
      FindValue(TextIfPresent(plan.Get(kBackupTypePath)), kSourceKinds).value_or("unknown");
  return kind.data();
}

// Empty when there is no such plan.
const char* ReadSourceKind(const Common::Guid& planId, const Runtime::ServiceHolder& services) {
  const Por::Unit pattern = MakeTypePattern(Dori::Protection::kPlanType);
  pattern.Get("ID").SetGuid(planId);
  const auto plans =
      ReadRows(services, MakeMaskedQuery(pattern, {kBackupTypePath, kInclusionsPath}));
  return plans.empty() ? "" : GetSourceKind(plans.back());
}

// The source kind of each plan, read once.
class SourceKinds {
 public:
  explicit SourceKinds(const Runtime::ServiceHolder& services) : services_(services) {}

  const char* Of(const Common::Guid& planId) {
    const auto known = std::ranges::find(kinds_, planId, &Kind::first);
    if (known != kinds_.end()) return known->second;
    return kinds_.emplace_back(planId, ReadSourceKind(planId, services_)).second;
  }

 private:
  using Kind = std::pair<Common::Guid, const char*>;

  const Runtime::ServiceHolder& services_;
  std::vector<Kind> kinds_;
};

Json::Value ConvertIsCanceled(const ConstUnit& completionResult) {
  const auto result = Por::Util::GetValue<Common::Error>(completionResult);
  return result.Contains(Duv::kActivityCancelled) || result.Contains(Duv::kOperationCancelled);
}

Json::Value ConvertActivity(const ConstUnit& activity, SourceKinds& sources) {
  static constexpr Field kFields[] = {
      {{"ID", "id"}},
      {{"Name", "title"}, ConvertScalar, ""},
      {{".Progress.Timestamp", "updateTime"}, ConvertUnixTime, 0},
      {{".Environment.ProtectionPlanName", "backupPlanName"}},
      {{".Environment.CentralizedProtectionPlan", "centralizedPlanId"}},
      {"State", AsEnum<kActivityStateNames>},
      {"Status", AsEnum<kActivityStatusNames>},
      {{".Period.StartTime", "startTime"}, ConvertUnixTime, 0},
      {{".Period.FinishTime", "finishTime"}, ConvertUnixTime, 0},
      {{".Environment.RecoveryPlanID", "recoveryPlanId"}},
      {{kPlanIdPath, "backupPlanId"}},
      {{".Environment.InstanceName", "resourceName"}},
      {{".Environment.InstanceID", "instanceId"}},
      {{".Environment.ProcessRoot", "parentActivityId"}},
      {{".Details.HasChildren", "hasChildren"}, ConvertScalar, false},
      {{".Details.IsProcessRoot", "isRootActivity"}, ConvertScalar, false},
      {{"CompletionResult", "isCanceled"}, ConvertIsCanceled},
      {".Result.PlanID"},
  };
  Json::Value document = MapFields(activity, kFields);
  document["progress"] = GetValueIfPresent<Por::DWord>(activity.Get(".Progress.Current"));
  document["progressTotal"] = GetValueIfPresent<Por::DWord>(activity.Get(".Progress.Total"));
  document["escalatedIssue"] = Json::nullValue;
  document["bytesProcessed"] = Json::nullValue;
  document["source"] = sources.Of(GetValueIfPresent<Common::Guid>(activity.Get(kPlanIdPath)));
  return document;
}

}  // namespace

Json::Value GetActivity(const ConstUnit& activity, const Runtime::ServiceHolder& services) {
  SourceKinds sources(services);
  return ConvertActivity(activity, sources);
}

Json::Value ActivityListToJson(std::span<const ConstUnit> activities,
                               const Runtime::ServiceHolder& services) {
  SourceKinds sources(services);
  Json::Value data(Json::arrayValue);
  for (const ConstUnit& activity : activities) data.append(ConvertActivity(activity, sources));
  return MakeListDocument(std::move(data));
}

}  // namespace ZqmRestApi
