/*
 * Answers with one status for each plan. The rows read from the store pass through a map keyed by
 * plan id, which keeps the row whose last status ranks highest, and each row kept becomes one JSON
 * entry. The order of kPlanStatusNames decides the rank, and the same table gives the status its
 * text, so moving a row there changes which item speaks for a plan.
 */
#include "rest/plans/protection_plan_state.h"

#include <algorithm>
#include <map>

#include "common/diagnostics/log.h"
#include "por/handle/value_getter.h"
#include "por/ops/traits.h"
#include "protection/plan.h"
#include "rest/convert/common_converter.h"
#include "rest/handler.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

using namespace Dori::Protection;
using Por::Util::GetValue;

constexpr char kStatusPath[] = ".LastFinishInfo.Status";

// From the least serious to the most: a status's place here is its rank.
constexpr EnumName kPlanStatusNames[] = {
    {PlanStatus::kOk, "ok"},           {PlanStatus::kWaiting, "waiting"},
    {PlanStatus::kRunning, "running"}, {PlanStatus::kPending, "pending"},
    {PlanStatus::kPaused, "paused"},   {PlanStatus::kWarning, "warning"},
    {PlanStatus::kUnknown, "unknown"}, {PlanStatus::kNotRun, "not_run"},
    {PlanStatus::kError, "error"},
};

// The rank is the index in the table: kOk gives 0, kWarning 5, kError 8. A number that the table
// lacks ranks as kUnknown, which is 6. The recursion ends after one step only because kUnknown has
// a row of its own, so that row must stay.
unsigned RankOf(std::uint32_t status) {
  const auto* const row = std::ranges::find(kPlanStatusNames, status, &EnumName::value);
  return row != std::end(kPlanStatusNames) ? row - kPlanStatusNames : RankOf(PlanStatus::kUnknown);
}

unsigned GetLastStatusRank(const Por::ConstUnit& protection) {
  const Por::ConstUnit status = protection.Get(kStatusPath);
  // An item without a finish status counts as not run. That is rank 7, so it outranks a warning
  // but yields to an error.
  return RankOf(status.Exists() ? GetValue<Por::DWord>(status) : PlanStatus::kNotRun);
}

// The null GUID for a row of neither type.
Common::Guid GetProtectionPlanID(const Por::ConstUnit& protection) {
  const auto is = [&protection](std::string_view type) {
    return Por::Util::HasTraitWithValue(protection.GetUnit(), "Is", Common::ToUtf16String(type));
  };
  // The centralized type is tested first, so a row that bears both types is filed under its
  // centralized plan.
  if (is(kCentralizedItemProtectionType)) {
    return GetValue<Common::Guid>(protection.Get(".Centralized.PlanID"));
  }
  if (is(kItemProtectionType)) return GetValue<Common::Guid>(protection.Get(".Local.PlanID"));

  const Por::ConstUnit id = protection.Get("ID");
  ZQM_LOG_INFO("Cannot get protection plan ID for itemProtection, ItemProtectionID=%s",
               id.Exists() ? Common::GuidToString(GetValue<Common::Guid>(id)).c_str() : "unknown");
  return {};
}

// Of equally serious rows the first is kept.
std::map<Common::Guid, Por::ConstUnit> MostSeriousByPlan(const std::vector<Por::ConstUnit>& rows) {
  std::map<Common::Guid, Por::ConstUnit> chosen;
  for (const Por::ConstUnit& row : rows) {
    // An existing entry is left alone and handed back, so the new row is compared with the one
    // kept so far. Rows of one plan that rank 0, 8 and 5 leave the one with 8. Rows without a
    // known plan share the entry of the null GUID.
    const auto [entry, isFirst] = chosen.try_emplace(GetProtectionPlanID(row), row);
    if (!isFirst && GetLastStatusRank(row) > GetLastStatusRank(entry->second)) entry->second = row;
  }
  return chosen;
}

Json::Value ConvertStatus(const Common::Guid& planId, const Por::ConstUnit& protection) {
  static constexpr Field kFields[] = {
      {{"ID", "id"}},
      {{kStatusPath, "lastStatus"}, AsEnum<kPlanStatusNames>},
      {{".LastFinishInfo.Time", "lastFinishTime"}, ConvertUnixTime},
      {{".LastFinishInfo.CompletionResult", "completionResult"}},
  };
  Json::Value status = MapFields(protection, kFields);
  // The entry gathered under the null GUID belongs to no known plan and goes out without "planId".
  if (!planId.IsNull()) status["planId"] = Common::GuidToString(planId);
  return status;
}

}  // namespace

ResponsePtr GetProtectionPlanStatuses(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  ZQM_LOG_INFO("Enter the function: GetProtectionPlanStatuses, requestID=%llu", requestId);
  const auto chosen = MostSeriousByPlan(ReadRows(services, MakeTypePattern(kItemProtectionType)));
  ZQM_LOG_INFO(
      "Function: GetProtectionPlanStatuses, merge item protections, count=%lu, requestID=%llu",
      chosen.size(), requestId);

  Json::Value document;
  for (const auto& [planId, row] : chosen) document["data"].append(ConvertStatus(planId, row));
  // Counts the entries after merging, not the item protections that were read.
  document["total"] = Json::UInt64{chosen.size()};
  ZQM_LOG_INFO("Exit from the function: GetProtectionPlanStatuses, requestID=%llu", requestId);
  return Http::MakeJsonResponse(Http::Status::kOk, document);
}

}  // namespace ZqmRestApi
