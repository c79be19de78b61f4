// Input: a plan in typed JSON, or the body of a deployment request whose plan is taken. The plan's
// document, or the failure that stops it, must be what the plug-in has always answered.

#include "json/strict.h"
#include "por/typed_json/json_to_unit.h"
#include "protection/errors.h"
#include "protection/plan_from_json.h"
#include "tests/fuzz/harness.h"
#include "tests/support/plans/plan_outcome.h"

void Fuzz::Run(std::string_view input) {
  Json::Value body;
  if (!StrictJson::Parse(input, body) || !body.isObject()) return;

  Por::Unit plan;
  try {
    plan = body.isMember("subject") ? Dori::Protection::ParsePlanFromBM(body["subject"])
                                    : Por::Util::ConvertJsonToUnit(body);
  } catch (const Common::Error&) {
    return;  // Not a plan: the readers have targets of their own.
  } catch (const std::exception&) {
    return;
  }
  const std::string expected = Testing::ReferenceOutcome(plan);
  const std::string actual = Testing::PlanOutcome(plan);
  const std::string text = Testing::PlanTextOutcome(plan);
  if (actual != expected || text != expected) {
    Require(false, ("the plan converts as it always has\n  expected: " + expected +
                    "\n  actual:   " + actual + "\n  as text:  " + text)
                       .c_str());
  }
}
