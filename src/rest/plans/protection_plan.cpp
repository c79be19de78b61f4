#include "rest/plans/protection_plan.h"

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "dml/synchronous_data_store.h"
#include "protection/plan.h"
#include "rest/handler.h"
#include "rest/plans/plan_converter.h"
#include "rest/query.h"

namespace ZqmRestApi {

using Dori::Protection::kPlanType;

Por::Unit ReadProtectionPlan(const std::string& id, const Runtime::ServiceHolder& services) {
  const Por::Unit pattern = MakeTypePattern(kPlanType);
  pattern.Get("ID").SetGuid(Common::ParseGuidOrNull(id));
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  return Por::Unit(store.ReadSingle(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr())));
}

ResponsePtr GetBackupPlanList(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const std::vector<Por::ConstUnit> plans = ReadRows(services, MakeTypePattern(kPlanType));
  ZQM_LOG_INFO(
      "Function: GetBackupPlanList, converting protection plans, plansCount=%lu, requestID=%llu",
      plans.size(), requestId);

  Json::Value document;
  for (const Por::ConstUnit& plan : plans) document["data"].append(ConvertProtectionPlan(plan));
  document["total"] = Json::UInt64{plans.size()};
  return Http::MakeJsonResponse(Http::Status::kOk, document);
}

ResponsePtr GetBackupPlan(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const std::string id = GetIdFromPath(*request);
  const Por::Unit plan = ReadProtectionPlan(id, services);
  ZQM_LOG_INFO("Function: GetBackupPlan, converting protection plan, planID=%s, requestID=%llu",
               Common::EscapeForLog(id).c_str(), requestId);

  Json::Value document;
  document["data"].append(ConvertProtectionPlan(plan));
  return Http::MakeJsonResponse(Http::Status::kOk, document);
}

}  // namespace ZqmRestApi
