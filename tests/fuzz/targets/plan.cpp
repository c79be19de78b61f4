// Input: the body of a deployment request. Only its plan is converted, to a unit and to an answer,
// which is many times quicker than the whole route.

#include "json/strict.h"
#include "protection/errors.h"
#include "protection/plan_from_json.h"
#include "rest/plans/plan_converter.h"
#include "tests/fuzz/unit_checks.h"

void Fuzz::Run(std::string_view input) {
  Json::Value body;
  if (!StrictJson::Parse(input, body) || !body.isObject()) return;

  Por::Unit plan;
  if (!Succeeds([&] { plan = Dori::Protection::ParsePlanFromBM(body["subject"]); },
                {Dori::Protection::kPlanParseFailed})) {
    return;
  }
  CheckUnit(plan.GetUnit());

  Json::Value document;
  try {
    document = ZqmRestApi::ToJson(ZqmRestApi::WriteProtectionPlan, plan);
  } catch (const Common::Error&) {
    return;  // The sender chooses the kinds of the legacy plan's values.
  }
  Json::Value answer;
  Require(StrictJson::Parse(StrictJson::WriteCompact(document), answer), "the answer is JSON");
  Require(answer["id"].isString() && answer.isMember("enabled") && answer.isMember("origin"),
          "the legacy plan cannot hide the plan's identity");
}
