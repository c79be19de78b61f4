#include "rest/plans/protection_plan.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "dml/synchronous_data_store.h"
#include "protection/plan.h"
#include "rest/handler.h"
#include "rest/plans/plan_converter.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

// Writes the documents of the plans, separated by commas, while the store hands them over, so that
// no plan is copied and no document outlives its plan. Counts all plans; writes at most `limit` of
// them, the first after `opening`, and none after the first failure.
class PlanTextWriter final : public Dml::ReportReader {
 public:
  PlanTextWriter(std::uint64_t limit, std::string_view opening)
      : limit_(limit), opening_(opening) {}

  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override {
    const std::uint64_t index = count_++;
    if (failure_ || index >= limit_) return;
    text_ += index == 0 ? opening_ : ",";
    try {
      WriteProtectionPlan(Por::ConstUnit(&row), text_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::uint64_t GetCount() const { return count_; }

  // What is written; empty when there are no plans. Throws the failure.
  std::string TakeText() {
    if (failure_) std::rethrow_exception(failure_);
    return std::move(text_);
  }

 private:
  const std::uint64_t limit_;
  const std::string_view opening_;
  std::uint64_t count_ = 0;
  std::string text_;  // So far.
  std::exception_ptr failure_;
};

constexpr std::string_view kDataOpening = R"({"data":[)";

using Dori::Protection::kPlanType;

Por::Unit PlanPattern(const std::string& id) {
  const Por::Unit pattern = MakeTypePattern(kPlanType);
  pattern.Get("ID").SetGuid(Common::ParseGuidOrNull(id));
  return pattern;
}

}  // namespace

Por::Unit ReadProtectionPlan(const std::string& id, const Runtime::ServiceHolder& services) {
  const Por::Unit pattern = PlanPattern(id);
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  return Por::Unit(store.ReadSingle(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr())));
}

ResponsePtr GetBackupPlanList(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  PlanTextWriter plans(std::numeric_limits<std::uint64_t>::max(), kDataOpening);
  const Por::Unit pattern = MakeTypePattern(kPlanType);
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  store.Report(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr()), plans);
  ZQM_LOG_INFO(
      "Function: GetBackupPlanList, converting protection plans, plansCount=%lu, requestID=%llu",
      plans.GetCount(), requestId);
  // As MakeJsonResponse writes it: {"data": [...], "total": n}, without "data" when there are no
  // plans.
  std::string document = plans.TakeText();
  document += plans.GetCount() == 0 ? "{" : "],";
  document.append(R"("total":)").append(std::to_string(plans.GetCount())).append("}\n");
  return Http::MakeJsonResponse(Http::Status::kOk, std::move(document));
}

ResponsePtr GetBackupPlan(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const std::string id = GetIdFromPath(*request);
  PlanTextWriter plan(1, kDataOpening);
  const Por::Unit pattern = PlanPattern(id);
  const Dml::ViewSpec view(pattern.GetUnitPtr());
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  const Core::EntryPoint site = Common::LineTag::Here();
  store.Report(site, view, plan);
  // None or several fail as ReadProtectionPlan does.
  store.RequireSingle(site, view, plan.GetCount());
  ZQM_LOG_INFO("Function: GetBackupPlan, converting protection plan, planID=%s, requestID=%llu",
               id.c_str(), requestId);

  std::string document = plan.TakeText();
  document += "]}\n";
  return Http::MakeJsonResponse(Http::Status::kOk, std::move(document));
}

}  // namespace ZqmRestApi
