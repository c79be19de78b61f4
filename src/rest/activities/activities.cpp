#include "rest/activities/activities.h"

#include "activity/activity_utils.h"
#include "activity/records/activity.h"
#include "dml/view/options.h"
#include "por/query/constraints.h"
#include "rest/activities/activity_converter.h"
#include "rest/handler.h"
#include "rest/query.h"

namespace ZqmRestApi {
namespace {

using Por::Construction::UnitFactory;
using Runtime::ServiceHolder;
namespace State = Duv::ActivityState;

Dml::ViewSpec NarrowToBusiness(const Por::Unit& pattern) {
  pattern.Get(".Details.Specific").SetString(Duv::History::Plain::kBusinessActivity);
  return MakeMaskedQuery(pattern, {"Name", "CompletionResult", "Progress", "Details", "State",
                                   "Status", "Period", "Environment"});
}

Dml::ViewSpec MakeLastFinishedQuery(const UnitFactory& factory) {
  const Por::Unit pattern = Duv::Util::MakeActivityTypePattern();
  pattern.Get("State").SetDWord(State::kCompleted);
  const Por::Unit sortKey;
  sortKey.Get(".Period.FinishTime").SetSQWord(0);
  return Dml::WithDescendingSort(Dml::WithLimit(NarrowToBusiness(pattern), 1, factory),
                                 sortKey.GetUnit(), factory);
}

ResponsePtr ListActivities(const Dml::ViewSpec& view, const ServiceHolder& services,
                           Common::LineTag where = Common::LineTag::Here()) {
  return Http::MakeJsonResponse(Http::Status::kOk,
                                ActivityListToJson(ReadRows(services, view, where), services));
}

}  // namespace

Dml::ViewSpec MakeBusinessActivityQuery(const Por::Constraint& state) {
  const Por::Unit pattern = Duv::Util::MakeActivityTypePattern();
  pattern.Get("State").Apply(state);
  return NarrowToBusiness(pattern);
}

ResponsePtr GetCurrentActivities(RequestPtr, const ServiceHolder& services) {
  const Por::Constraint current = Por::ValueIn({State::kRunning, State::kPaused});
  return ListActivities(MakeBusinessActivityQuery(current), services);
}

ResponsePtr GetLastFinishedActivity(RequestPtr, const ServiceHolder& services) {
  return ListActivities(MakeLastFinishedQuery(*services.GetUnitFactory()), services);
}

ResponsePtr GetActivityById(RequestPtr request, const ServiceHolder& services) {
  const Common::Guid id = Common::ParseGuidOrNull(GetIdFromPath(*request));
  return ListActivities(Duv::Util::MakeActivityPattern(id), services);
}

}  // namespace ZqmRestApi
