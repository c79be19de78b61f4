/*
 * Turns a deployment request into one task engine command and holds the answer back until that
 * command's activity has succeeded. The "state" in the body picks the command: a whole plan is
 * parsed and deployed, or a bare id is deleted. Both branches give an activity id, which
 * WaitForSuccess follows to its end, so the 204 is reached only after success.
 */
#include "rest/plans/deployment.h"

#include "activity/activity_utils.h"
#include "common/text/format_message.h"
#include "json/strict.h"
#include "por/handle/value_getter.h"
#include "protection/plan_from_json.h"
#include "rest/errors.h"
#include "rest/handler.h"
#include "rest/plans/commands.h"

namespace ZqmRestApi {
namespace {

Common::Guid ReadSubjectId(const Json::Value& subject) {
  if (!StrictJson::IsObject(subject)) {
    throw Common::Error(Http::kWrongFormat, "The subject is not a JSON object.");
  }
  return Common::ParseGuidOrNull(StrictJson::AsString(StrictJson::Member(subject, "id")));
}

// An activity tells of a failure in either of two places.
void WaitForSuccess(const Common::Guid& activityId, Dml::PostOffice& postOffice,
                    const Por::Construction::UnitFactory& factory) {
  // Two errors come out of this call, the returned one and the one it fills in, and both have to
  // be checked.
  Common::Error completion;
  Duv::Util::GetActivityCompletionResult(Common::LineTag::Here(), activityId, completion,
                                         postOffice, factory)
      .ThrowIfFailure();
  completion.ThrowIfFailure();

  // An activity that completed well can still carry an error as its result, so the result is read
  // as well.
  Por::Construction::UnitPtr result;
  Duv::Util::ReadActivityResult(activityId, result, postOffice, factory).ThrowIfFailure();
  Por::Util::GetValue<Common::Error>(Por::ConstUnit(result.get())).ThrowIfFailure();
}

}  // namespace

ResponsePtr PutDeployment(RequestPtr request, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::PutDeployment fail", [&] {
    const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
    Dml::PostOffice& postOffice = *services.GetPostOffice();

    const std::string state = StrictJson::AsString(body["state"]);
    Common::Guid activityId;
    if (state == "adding" || state == "updating") {
      activityId =
          SendDeployPlanCommand(Dori::Protection::ParsePlanFromBM(body["subject"]), services);
    } else if (state == "removing") {
      activityId = SendDeletePlanCommand(ReadSubjectId(body["subject"]), services);
    } else {
      // Nothing has been sent yet, so a state such as "paused" ends in a 400 without any effect on
      // the plans.
      return Http::MakeErrorResponseWithStatus(
          Http::Status::kBadRequest,
          {kInvalidDeploymentState,
           Common::FormatMessage("State is of invalid value: \"{0}\" ", state)});
    }
    WaitForSuccess(activityId, postOffice, *services.GetUnitFactory());
    return Http::MakeEmptyResponse(Http::Status::kNoContent);
  });
}

}  // namespace ZqmRestApi
