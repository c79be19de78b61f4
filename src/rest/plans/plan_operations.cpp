/*
 * Answers the requests to run, stop and delete a backup plan, each with the id of an activity that
 * the caller can follow. Running takes the most steps: the plan is chosen, a run already under way
 * is looked for, the backup kind becomes a task number, and only then is the plan started.
 * Stopping and deleting send their command and answer without waiting for its outcome.
 */
#include "rest/plans/plan_operations.h"

#include <algorithm>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "dml/synchronous_data_store.h"
#include "json/strict.h"
#include "por/handle/value_getter.h"
#include "protection/commands.h"
#include "protection/plan.h"
#include "rest/errors.h"
#include "rest/handler.h"
#include "rest/plans/commands.h"
#include "rest/plans/plan_converter.h"
#include "rest/plans/plan_run.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Common::GuidToString;
using Runtime::ServiceHolder;
using StrictJson::AsString;

ResponsePtr MakeActivityResponse(std::uint16_t status, const Guid& activityId) {
  Json::Value document;
  document["activityID"] = GuidToString(activityId);
  return Http::MakeJsonResponse(status, document);
}

// Looks for the plan that was deployed here from a centralized one, matching type, origin and the
// centralized id together, and gives that plan's own id. ReadSingle wants exactly one match: none
// or several make it fail, and do not give the null GUID.
Guid FindDeployedPlan(const Guid& centralizedId, const ServiceHolder& services) {
  const Por::Unit pattern = MakeTypePattern(Dori::Protection::kPlanType);
  pattern.Get("Origin").SetDWord(Dori::Protection::PlanOrigin::kCentrallyDeployed);
  pattern.Get("CentralizedProtectionPlan").SetGuid(centralizedId);
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  const Por::Unit plan(
      store.ReadSingle(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr())));
  return Por::Util::GetValue<Guid>(plan.Get("ID"));
}

// A centralized id replaces the plan's own, even when it is empty.
Guid ChoosePlan(const Json::Value& body, const ServiceHolder& services) {
  const Guid planId = Common::ParseGuidOrNull(AsString(body["planId"]));
  if (!body.isMember("centralizedPlanId")) return planId;
  const Guid centralizedId = Common::ParseGuidOrNull(AsString(body["centralizedPlanId"]));
  // The null id is not searched for. It goes back as it is and becomes the 404 in RunBackupPlan.
  return centralizedId.IsNull() ? Guid() : FindDeployedPlan(centralizedId, services);
}

struct BackupKind {
  std::uint32_t value;
  std::string reason;  // For the log.
};

// An unknown name falls back to a full backup, and the reason lets the log tell this from a
// missing name. For example, "differential" gives 2, while "weekly" gives 0 with "unable to
// convert weekly".
BackupKind ChooseBackupKind(const Json::Value& body) {
  constexpr std::uint32_t kFull = 0;
  if (!body.isMember("backupType")) return {kFull, "by default"};
  const std::string name = AsString(body["backupType"]);
  const auto* const row = std::ranges::find(kBackupKindNames, name, &EnumName::name);
  if (row == std::end(kBackupKindNames)) return {kFull, "unable to convert " + name};
  return {row->value, "converted from " + name};
}

}  // namespace

ResponsePtr RunBackupPlan(RequestPtr request, const ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
  const Guid planId = ChoosePlan(body, services);
  const std::string planText = GuidToString(planId);

  if (planId.IsNull()) {
    ZQM_LOG_WARNING("Function: RunBackupPlan, requestID=%llu, planID=%s. Plan not found.",
                    requestId, planText.c_str());
    return Http::MakeErrorResponseWithStatus(
        Http::Status::kNotFound, {kPlanNotFound, "The requested backup plan was not found."});
  }
  // Looked up before anything is sent, so a conflict starts nothing. If several runs are under
  // way, the first one listed is reported.
  if (const auto running = FindRunningPlanActivities(planId, services); !running.empty()) {
    ZQM_LOG_WARNING(
        "Function: RunBackupPlan, requestID=%llu, planID=%s activityID=%s. Plan is already "
        "running.",
        requestId, planText.c_str(), GuidToString(running.front()).c_str());
    return MakeActivityResponse(Http::Status::kConflict, running.front());
  }

  // When empty, it is left out of both the log line and the start command's argument.
  const std::string trigger = AsString(body["triggeredBy"]);
  const BackupKind kind = ChooseBackupKind(body);
  auto* const scheduler = services.GetComponent<Dori::Protection::ProtectionScheduler>(
      Runtime::ComponentId::ProtectionScheduler);
  // The start command carries this number and not the backup kind, so the kind has its effect only
  // through the scheduler's choice here.
  const std::uint32_t taskNumber = scheduler->GetTaskNumber(planId, kind.value);
  ZQM_LOG_INFO(
      "Function: RunBackupPlan, requestID=%llu, planID=%s%s taskNumber=%u backupType=%u (%s)",
      requestId, planText.c_str(), trigger.empty() ? "" : (", " + trigger).c_str(), taskNumber,
      kind.value, kind.reason.c_str());
  // Holds the request until the run's first business activity shows up, by default for up to 60
  // seconds. After that the answer is still 200, with the null GUID, although the start command
  // was sent.
  return MakeActivityResponse(
      Http::Status::kOk, StartPlanAndWaitFirstBusinessChild(planId, services, trigger, taskNumber));
}

ResponsePtr StopBackupPlan(RequestPtr request, const ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
  const std::string id = AsString(body["planId"]);
  // Logs the id as the caller sent it, since one that is no GUID would no longer be recognizable
  // after parsing.
  ZQM_LOG_INFO("Function: StopBackupPlan, requestID=%llu, planID=%s", requestId, id.c_str());
  return MakeActivityResponse(Http::Status::kOk,
                              SendStopPlanCommand(Common::ParseGuidOrNull(id), services));
}

ResponsePtr DeleteBackupPlan(RequestPtr request, const ServiceHolder& services) {
  const Logging::LogSection section(request->GetId());
  const Guid planId = Common::ParseGuidOrNull(GetIdFromPath(*request));
  // PutDeployment sends the same command but waits for its end; here the caller gets the activity
  // and follows it alone.
  return MakeActivityResponse(Http::Status::kOk, SendDeletePlanCommand(planId, services));
}

}  // namespace ZqmRestApi
