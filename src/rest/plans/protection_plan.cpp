#include "rest/plans/protection_plan.h"

#include <exception>
#include <optional>
#include <string>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "dml/synchronous_data_store.h"
#include "protection/plan.h"
#include "rest/handler.h"
#include "rest/plans/plan_converter.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

// Writes the document of each plan while the store hands the plan over, so that no plan is copied
// and no document outlives its plan. Counts all plans; after the first failure, converts no more.
class PlanListWriter final : public Dml::ReportReader {
 public:
  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override {
    const bool first = count_++ == 0;
    if (failure_) return;
    document_ += first ? R"({"data":[)" : ",";
    try {
      WriteProtectionPlan(Por::ConstUnit(&row), document_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::uint64_t GetCount() const { return count_; }

  // The list document, as MakeJsonResponse writes it: {"data": [...], "total": n}, without "data"
  // when there are no plans. Throws the failure.
  std::string TakeDocument() {
    if (failure_) std::rethrow_exception(failure_);
    document_ += count_ == 0 ? "{" : "],";
    document_.append(R"("total":)").append(std::to_string(count_)).append("}\n");
    return std::move(document_);
  }

 private:
  std::uint64_t count_ = 0;
  std::string document_;  // So far.
  std::exception_ptr failure_;
};

// Writes the document of the one plan while the store hands it over, so that the plan is not
// copied. Counts the plans; converts only the first.
class PlanWriter final : public Dml::ReportReader {
 public:
  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override {
    if (count_++ != 0) return;
    try {
      WriteProtectionPlan(Por::ConstUnit(&row), document_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::uint64_t GetCount() const { return count_; }

  // The plan's document as text; throws the failure.
  std::string TakeDocument() {
    if (failure_) std::rethrow_exception(failure_);
    return std::move(document_);
  }

 private:
  std::uint64_t count_ = 0;
  std::string document_;
  std::exception_ptr failure_;
};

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
  PlanListWriter plans;
  const Por::Unit pattern = MakeTypePattern(kPlanType);
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  store.Report(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr()), plans);
  ZQM_LOG_INFO(
      "Function: GetBackupPlanList, converting protection plans, plansCount=%lu, requestID=%llu",
      plans.GetCount(), requestId);
  return Http::MakeJsonResponse(Http::Status::kOk, plans.TakeDocument());
}

ResponsePtr GetBackupPlan(RequestPtr request, const Runtime::ServiceHolder& services) {
  const unsigned long long requestId = request->GetId();
  const Logging::LogSection section(requestId);
  const std::string id = GetIdFromPath(*request);
  PlanWriter plan;
  const Por::Unit pattern = PlanPattern(id);
  const Dml::SynchronousDataStore store(services.GetPostOffice(), services.GetUnitFactory());
  store.Report(Common::LineTag::Here(), Dml::ViewSpec(pattern.GetUnitPtr()), plan);
  // None or several: ReadProtectionPlan fails as it should, unless the store has changed since.
  std::optional<Por::Unit> copy;
  if (plan.GetCount() != 1) copy = ReadProtectionPlan(id, services);
  ZQM_LOG_INFO("Function: GetBackupPlan, converting protection plan, planID=%s, requestID=%llu",
               Common::EscapeForLog(id).c_str(), requestId);

  std::string document = R"({"data":[)";
  if (copy) {
    WriteProtectionPlan(*copy, document);
  } else {
    document += plan.TakeDocument();
  }
  document += "]}\n";
  return Http::MakeJsonResponse(Http::Status::kOk, std::move(document));
}

}  // namespace ZqmRestApi
