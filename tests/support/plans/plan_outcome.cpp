#include "tests/support/plans/plan_outcome.h"

#include <json/writer.h>

#include "http/error_response.h"
#include "rest/plans/plan_converter.h"

namespace Testing {
namespace {

void DropLineTags(Json::Value& record) {
  if (!record.isObject()) return;
  record.removeMember("linetag");
  DropLineTags(record["suberror"]);
}

// The library's own writer, which the plug-in's compact writer stands in for.
std::string WriteWithTheLibrary(const Json::Value& value) {
  return Json::FastWriter().write(value);
}

// The text of the conversion, or the outcome of its failure.
template <typename Convert>
std::string Outcome(const Convert& convert) {
  try {
    return "document " + convert();
  } catch (const Common::Error& error) {
    Json::Value document = Http::ErrorToJson(error);
    DropLineTags(document["origin"]);
    return "error " + WriteWithTheLibrary(document);
  } catch (const std::exception& error) {
    return std::string("exception ") + error.what();
  }
}

}  // namespace

std::string PlanTextOutcome(const Por::ConstUnit& plan) {
  return Outcome([&] {
    std::string text;
    ZqmRestApi::WriteProtectionPlan(plan, text);
    return text + '\n';
  });
}

std::string PlanOutcome(const Por::ConstUnit& plan) {
  return Outcome([&] {
    return WriteWithTheLibrary(ZqmRestApi::ToJson(ZqmRestApi::WriteProtectionPlan, plan));
  });
}

}  // namespace Testing
