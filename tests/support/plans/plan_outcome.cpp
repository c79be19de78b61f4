#include "tests/support/plans/plan_outcome.h"

#include <json/writer.h>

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

using Writer = std::string(const Json::Value&);

// The library's own writer, which the plug-in's compact writer stands in for.
std::string WriteWithTheLibrary(const Json::Value& value) {
  return Json::FastWriter().write(value);
}

std::string Outcome(Json::Value (*convert)(const Por::ConstUnit&), const Por::ConstUnit& plan,
                    Writer* write) {
  try {
    return "document " + write(convert(plan));
  } catch (const Common::Error& error) {
    Json::Value document = Http::ErrorToJson(error);
    DropLineTags(document["origin"]);
    return "error " + write(document);
  } catch (const std::exception& error) {
    return std::string("exception ") + error.what();
  }
}

}  // namespace

std::string PlanOutcome(const Por::ConstUnit& plan) {
  return Outcome(ZqmRestApi::ConvertProtectionPlan, plan, StrictJson::WriteCompact);
}

std::string ReferenceOutcome(const Por::ConstUnit& plan) {
  return Outcome(ZqmRestApi::Reference::ConvertProtectionPlan, plan, WriteWithTheLibrary);
}

}  // namespace Testing
