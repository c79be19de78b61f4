#include "tests/support/plans/plan_outcome.h"

#include "http/error_response.h"
#include "json/strict.h"
#include "rest/plans/plan_converter.h"
#include "tests/support/plans/reference_converter.h"

namespace Testing {
namespace {

void DropLineTags(Json::Value& record) {
  if (!record.isObject()) return;
  record.removeMember("linetag");
  DropLineTags(record["suberror"]);
}

std::string Outcome(Json::Value (*convert)(const Por::ConstUnit&), const Por::ConstUnit& plan) {
  try {
    return "document " + StrictJson::WriteCompact(convert(plan));
  } catch (const Common::Error& error) {
    Json::Value document = Http::ErrorToJson(error);
    DropLineTags(document["origin"]);
    return "error " + StrictJson::WriteCompact(document);
  } catch (const std::exception& error) {
    return std::string("exception ") + error.what();
  }
}

}  // namespace

std::string PlanOutcome(const Por::ConstUnit& plan) {
  return Outcome(ZqmRestApi::ConvertProtectionPlan, plan);
}

std::string ReferenceOutcome(const Por::ConstUnit& plan) {
  return Outcome(ZqmRestApi::Reference::ConvertProtectionPlan, plan);
}

}  // namespace Testing
