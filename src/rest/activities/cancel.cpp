#include "rest/activities/cancel.h"

#include "activity/errors.h"
#include "activity/messages.h"
#include "activity/records/activity.h"
#include "por/handle/value_getter.h"
#include "por/query/constraints.h"
#include "protection/commands.h"
#include "rest/activities/activities.h"
#include "rest/handler.h"
#include "rest/query.h"
#include "runtime/task_engine.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Por::Construction::UnitFactory;
using Por::Util::GetValue;
using Runtime::ServiceHolder;

CancelRetry& GetRetry() {
  static CancelRetry retry(CancelActivities, std::chrono::seconds(5));
  return retry;
}

Dml::ViewSpec MakeUnfinishedBusinessActivityQuery() {
  return MakeBusinessActivityQuery(Por::Not(Duv::ActivityState::kCompleted));
}

std::vector<Guid> FindUnfinished(const ServiceHolder& services, const Guid& filter) {
  std::vector<Guid> ids;
  for (const Por::ConstUnit& row : ReadRows(services, MakeUnfinishedBusinessActivityQuery())) {
    if (filter.IsNull() || GetValue<Guid>(row.Get(".Details.CommandID")) == filter) {
      ids.push_back(GetValue<Guid>(row.Get("ID")));
    }
  }
  return ids;
}

// Sends the signals.
Json::Value GetResult(const std::vector<Guid>& ids, Duv::MessageProcessor& processor,
                      const UnitFactory& factory) {
  const std::shared_ptr<const Por::View::Unit> reason =
      factory.CreateError({Duv::kActivityCancelled, Duv::ActivityCancelledKey});
  Json::Value results(Json::arrayValue);
  for (const Guid& id : ids) {
    Json::Value& result = results.append(Json::objectValue);
    result["id"] = Common::GuidToString(id);
    result["error"] =
        Http::ErrorToJson(processor.SendSignal({id, Duv::ActivitySignal::kCancel, reason}));
  }
  return results;
}

}  // namespace

Json::Value CancelActivities(const ServiceHolder& services, const Guid& filter,
                             CancelRetry& retry) {
  Duv::MessageProcessor* const processor = services.GetMessageProcessor();
  const std::vector<Guid> ids = FindUnfinished(services, filter);
  if (!ids.empty()) retry.Schedule(services, filter);
  return GetResult(ids, *processor, *services.GetUnitFactory());
}

ResponsePtr CancelActivity(RequestPtr, const ServiceHolder& services) {
  return Http::MakeJsonResponse(Http::Status::kOk, CancelActivities(services, {}, GetRetry()));
}

ResponsePtr CancelBackups(RequestPtr, const ServiceHolder& services) {
  return Http::MakeJsonResponse(
      Http::Status::kOk,
      CancelActivities(services, Dori::Protection::kBackupCommandId, GetRetry()));
}

void StopCancelRetry() { GetRetry().Stop(); }

}  // namespace ZqmRestApi
