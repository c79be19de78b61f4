/*
 * Stores runs that differ in plan, state, command or kind and checks which IDs
 * CollectPlanActivityIDs returns through the store's office, and how it fails on a run whose ID is
 * missing or no GUID. Both tests run with each timing.
 */
#include "activity/activity_search.h"
#include "por/errors.h"
#include "tests/activity/fixture.h"

namespace Dori::Protection {
namespace {

using namespace Testing;
using Ids = std::vector<Common::Guid>;

const Common::Guid kPlan = Id(100);
const Common::Guid kCommand = Id(200);
// The zero GUID, which as a command stands for no restriction.
const Common::Guid kAny;

Tree MakeRun(std::uint32_t number, std::uint32_t state, const Common::Guid& plan,
             const Common::Guid& command, const char16_t* specific = u"Business") {
  return MakeActivity(number,
                      {{"State", state},
                       {"Environment", Composite({{"ProtectionPlanID", plan}})},
                       {"Details", Composite({{"Specific", specific}, {"CommandID", command}})}});
}

using PlanSearch = ActivityStoreTest;

TEST_P(PlanSearch, SelectsByPlanStatesAndCommand) {
  Put(MakeRun(1, 2, kPlan, kCommand));
  Put(MakeRun(2, 1, kPlan, kCommand));
  Put(MakeRun(3, 5, kPlan, kCommand));
  Put(MakeRun(4, 1, kPlan, Id(201)));
  Put(MakeRun(5, 1, kPlan, kCommand, u"Task"));
  Put(MakeRun(6, 1, Id(101), kCommand));

  // Run 3 drops out by its state, 4 by its command, 5 as a "Task" and 6 by its plan.
  EXPECT_EQ(CollectPlanActivityIDs(kPlan, {1, 2}, Office(), factory, kCommand),
            (Ids{Id(1), Id(2)}));
  // Without a command, run 4 and the "Task" run 5 are found too.
  EXPECT_EQ(CollectPlanActivityIDs(kPlan, {1}, Office(), factory, kAny),
            (Ids{Id(2), Id(4), Id(5)}));
  // An empty list of states lets every state through, so run 3 with state 5 is found.
  EXPECT_EQ(CollectPlanActivityIDs(kPlan, {}, Office(), factory, kCommand),
            (Ids{Id(1), Id(2), Id(3)}));
  EXPECT_EQ(CollectPlanActivityIDs(Common::Guid(), {}, Office(), factory, kAny), Ids{});
}

TEST_P(PlanSearch, ActivityWithoutAGuidFailsTheSearch) {
  const auto search = [&] { return CollectPlanActivityIDs(kPlan, {}, Office(), factory, kAny); };
  Tree run = MakeRun(1, 1, kPlan, kCommand);
  Por::Util::DeleteProperty(*run, "ID");
  Put(run);
  EXPECT_TRUE(ThrownBy(search).Contains(Por::kConstDataAccessorEmpty));

  // Erased while the unit is still the one that was stored. If it stayed, the search would go on
  // meeting the run without an ID.
  Erase(run);
  Por::Util::AddProperty(*run, "ID", Tree(u"one").Copy(), factory);
  Put(run);
  EXPECT_TRUE(ThrownBy(search).Contains(Por::kTypeMismatch));
}

INSTANTIATE_TEST_SUITE_P(, PlanSearch, testing::ValuesIn(kTimings));

}  // namespace
}  // namespace Dori::Protection
