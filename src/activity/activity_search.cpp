#include "activity/activity_search.h"

#include "activity/activity_utils.h"
#include "activity/records/activity.h"
#include "dml/synchronous_data_store.h"
#include "por/query/constraints.h"

namespace Dori::Protection {
namespace {

using Duv::History::Plain::Activity;

struct ActivityIDCollector final : Dml::ReportReader {
  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override {
    ids.push_back(Por::ConstDataAccessor(&row)[Activity::IDTitle()].Get<Common::Guid>());
  }

  std::vector<Common::Guid> ids;
};

}  // namespace

std::vector<Common::Guid> CollectPlanActivityIDs(const Common::Guid& planId,
                                                 const std::set<std::uint32_t>& states,
                                                 Dml::PostOffice& postOffice,
                                                 const Por::Construction::UnitFactory& factory,
                                                 const Common::Guid& commandId) {
  const Por::Unit query = Duv::Util::MakeActivityTypePattern();
  if (states.size() == 1) query.Get("State").SetDWord(*states.begin());
  if (states.size() > 1) query.Get("State").Apply(Por::ValueIn(states));
  query.GetProperty(Activity::EnvironmentTitle()).Get("ProtectionPlanID").SetGuid(planId);
  if (!commandId.IsNull()) {
    query.Get(".Details.Specific").SetString(Duv::History::Plain::kBusinessActivity);
    query.Get(".Details.CommandID").SetGuid(commandId);
  }

  ActivityIDCollector collector;
  Dml::SynchronousDataStore(&postOffice, &factory)
      .Report(Common::LineTag::Here(), Dml::ViewSpec(query.GetUnitPtr()), collector);
  return collector.ids;
}

}  // namespace Dori::Protection
