/*
 * Compares the default units of the activity records with trees built by hand, traits included,
 * and checks how accessors treat properties that are missing. The trait "Nil" marks a default that
 * counts as unset, which is why it is part of the expected trees. New records and records read
 * from a stored unit behave differently, so both are covered.
 */
#include "activity/records/environment.h"
#include "activity/records/progress.h"
#include "por/errors.h"
#include "por/ops/traits.h"
#include "tests/activity/fixture.h"

namespace Duv::History::Plain {
namespace {

using namespace Testing;

// A composite that is of these types.
Tree Typed(std::initializer_list<const char16_t*> types, Properties properties = {}) {
  Tree record = Composite(properties);
  for (const char16_t* type : types) {
    // Each call adds one more "Is" trait, so a record of a derived type carries its base type as
    // well.
    Por::Util::AddTrait(*record, "Is",
                        factory.CreateString(Common::String(u"Duv::History::Plain::") + type),
                        factory);
  }
  return record;
}

TEST(ActivityRecords, DefaultsCarryTheirTypesKindsAndTraits) {
  const Tree unsetGuid = Tree(Common::Guid()).With("Nil");
  const std::pair<const char*, Tree> cases[] = {
      {"ID", unsetGuid.With("PrimaryKey")},
      {"State", Tree(0u).With("Nil")},
      {"Result", Nil().With("Nil")},
      {"CompletionResult", Tree(Common::Error()).With("Nil")},
      {"Progress", Typed({u"ActivityProgress"}).With("Nil")},
      {"Environment", Typed({u"ActivityEnvironment"}).With("Nil")},
      {".Details.CommandID", unsetGuid},
      {".Origin.ParentProcess", Common::Guid()},
      {".Period.FinishTime", Tree(0LL).With("Measure", u"seconds")},
      {".Bottleneck.SourcePercent", Tree(Por::Word{0}).With("Nil")},
      {"AccumulatedMachinesCount", Tree(0u).With("Nil")},
  };
  // One prototype serves all paths. A leading dot leads into nested records, as
  // ".Period.FinishTime" does.
  const Por::ConstUnit activity(&CumulativeActivity::GetPrototype());
  for (const auto& [path, expected] : cases)
    EXPECT_TRUE(SameUnits(activity.Get(path).GetUnit(), *expected)) << path;

  EXPECT_TRUE(SameUnits(InstanceEnvironment::GetPrototype(),
                        *Typed({u"ActivityEnvironment", u"InstanceEnvironment"},
                               {{"InstanceID", unsetGuid.With("ForeignKey").With("Instance")},
                                {"InstanceName", Tree(u"").With("Nil")}})));

  const Por::ConstUnit progress(&ExtendedActivityProgress::GetPrototype());
  // Looks for one type among the "Is" traits of the record instead of comparing the whole unit.
  EXPECT_TRUE(
      Por::Util::HasTraitWithValue(progress.GetUnit(), "Is", Common::String(u"Core::Progress")));
  EXPECT_TRUE(SameUnits(progress.Get("BytesSaved").GetUnit(),
                        *Tree(0ULL).With("Nil").With("Measure", u"byte")));
}

TEST(ActivityRecords, AccessorsReadNewAndStoredActivities) {
  const Activity fresh(factory);
  // Has to come before the getter below, which changes the answer.
  EXPECT_FALSE(fresh.HasID() || fresh.HasEscalatedIssue());
  // On a new record the getter creates the missing property with its default, even through a const
  // object, so HasEscalatedIssue is true from then on.
  EXPECT_TRUE(SameUnits(*fresh.GetEscalatedIssue(), *Nil()));
  EXPECT_TRUE(fresh.HasEscalatedIssue());
  EXPECT_TRUE(fresh.GetDetails().GetSpecific().empty());

  // This record wraps an existing unit that has no "EscalatedIssue". Its getter throws
  // kPropertyNotFound instead of adding a default.
  const Activity stored(Activity::Context(
      MakeActivity(1, {{"Details", Composite({{"Specific", u"Business"}})}}).Copy(), factory));
  EXPECT_EQ(stored.GetID(), Id(1));
  EXPECT_TRUE(stored.GetDetails().GetSpecific() == kBusinessActivity);
  EXPECT_ERROR(stored.GetEscalatedIssue(), Por::kPropertyNotFound);
}

TEST(ActivityRecords, OnlyOneProgressIsInfinite) {
  EXPECT_TRUE(Util::IsInfiniteProgress(InfiniteProgress::GetPrototype()));
  EXPECT_FALSE(Util::IsInfiniteProgress(ExtendedActivityProgress::GetPrototype()));
  // A unit that is no progress at all gives false and does not throw.
  EXPECT_FALSE(Util::IsInfiniteProgress(*Nil()));
}

}  // namespace
}  // namespace Duv::History::Plain
