/*
 * Checks how a hierarchy is created from two reports, first the root item and then the item types,
 * and how it leads on to the children of its items. The sample test walks a whole tree in a seeded
 * store, once for each timing. The creation tests answer both reports by hand through a
 * ManualOffice. They keep one tree pointer across several creations, which shows whether a failed
 * one disturbs the earlier result.
 */
#include "async/errors.h"
#include "host/store/seed.h"
#include "items/keys/disk_types.h"
#include "items/keys/well_known.h"
#include "items/tree/hierarchy_creation.h"
#include "items/tree/virtual_root.h"
#include "por/errors.h"
#include "tests/items/tree/fixture.h"
#include "tests/support/wait.h"

namespace Dori::Gxt {
namespace {

// Lists the type ids until the consumer asks to stop. The id is added before it is compared, so
// last is part of the result; if it does not occur, all ids are listed.
Names TypesUpTo(const Hierarchy& hierarchy, const std::string& last) {
  struct Consumer final : ItemTypeConsumer {
    bool Consume(const std::shared_ptr<ItemType>& type) override {
      return ids.emplace_back(type->GetID()) == last;
    }
    std::string last;
    Names ids;
  } consumer;
  consumer.last = last;
  hierarchy.ForEachType(consumer);
  return consumer.ids;
}

class SampleHierarchy : public StoreTest {};
INSTANTIATE_TEST_SUITE_P(Timings, SampleHierarchy, testing::ValuesIn(kTimings));

TEST_P(SampleHierarchy, LeadsFromTheDisksViewToEveryVolume) {
  for (const auto& object : Host::SampleMachine()) host.store.Put(*object);
  std::unique_ptr<Hierarchy> tree;
  ASSERT_SUCCESS(
      CreateHierarchy(Gct::MakeVirtualRootPattern(factory), kSession, host.front, factory, tree));
  EXPECT_EQ(tree->GetRootKey(), ItemKey(u".", "engine::virtual_root"));

  ASSERT_SUCCESS(CreateHierarchy(Gct::MakeVirtualRootPattern(kDisksKind, factory), kSession,
                                 host.front, factory, tree));
  Names volumes;
  // The vector serves as a stack, so the last child of an item is visited first, which decides the
  // order of the volumes. Visited keys are not remembered: an item is walked once for each path to
  // it, and the loop ends because the sample has no cycles.
  for (std::vector keys{tree->GetRootKey()}; !keys.empty();) {
    const ItemKey key = keys.back();
    keys.pop_back();
    EXPECT_NE(tree->FindType(key.GetItemType()), nullptr) << key.GetItemType();
    if (key.GetItemType() == Gct::VolumeItemType()) volumes.push_back(NameOf(key));
    std::vector<std::shared_ptr<Item>> children;
    ItemCollector collector(children);
    // Await returns only after the job has completed, so the job can refer to the locals of this
    // loop.
    ASSERT_SUCCESS(Await([&](auto& h) { return tree->ReportChildren(key, {}, collector, h); }));
    for (const auto& child : children) keys.push_back(child->GetKey());
  }
  EXPECT_EQ(volumes, (Names{"2-1", "2-1", "1-2", "1-1"}));  // The first has two parents.
}

class HierarchyCreation : public testing::Test {
 protected:
  JobPtr Start(ActionHandler& handler, const Tree& options = Composite({{"Own", 1u}})) {
    const Dml::ViewSpec query(Gct::MakeVirtualRootPattern(factory), options.Copy());
    return CreateHierarchyAsync(query, kSession, office, factory, tree, handler);
  }

  // Steps may move to another thread, so the rows of the second report wait for its start.
  Error Create(std::initializer_list<Tree> roots, std::initializer_list<Tree> types = {},
               const Error& typesResult = {}) {
    ResultRecorder result;
    const JobPtr job = Start(result);
    // The count is taken before the answer, because the second report may start inside Answer;
    // counted later, its start would go unnoticed.
    const int reports = office.call.CountExecutions();
    office.Answer(roots);
    EXPECT_TRUE(Testing::WaitUntil("the end or the second report", [&] {
      return result.IsCompleted() || office.call.CountExecutions() != reports;
    }));
    // A bad root ends the job without a second report, and then there is no call left to answer.
    if (!result.IsCompleted()) office.Answer(types, typesResult);
    return result.Wait();
  }

  ManualOffice office;
  std::unique_ptr<Hierarchy> tree;
};

TEST_F(HierarchyCreation, TheLastRootAndTheLastTypeOfAnIdCount) {
  // The empty composite has no ID and is skipped, and the second "b" replaces the first. The types
  // come out sorted by id, not in the order of the rows.
  ASSERT_SUCCESS(Create({ItemRow(Key("1")), ItemRow(Key("2"))},
                        {ItemTypeRow(u"c"), ItemTypeRow(u"b"), Composite(), ItemTypeRow(u"a"),
                         ItemTypeRow(u"b", Composite({{"IsProxied", true}}))}));
  EXPECT_EQ(tree->GetRootKey(), Key("2"));
  EXPECT_EQ(TypesUpTo(*tree, ""), (Names{"a", "b", "c"}));
  EXPECT_EQ(TypesUpTo(*tree, "b"), (Names{"a", "b"}));
  EXPECT_TRUE(IsProxiedType(*tree->FindType("b")));
  EXPECT_EQ(tree->FindType("d"), nullptr);

  EXPECT_TRUE(SameUnits(*office.views[0].options,
                        *Composite({{"Own", 1u}, {"BrowsingSession", kSession}})));
  // The caller's own options go with the root's report only; the report of the types gets the
  // session and the notification flag.
  EXPECT_TRUE(SameUnits(*office.views[1].options, *Composite({{"BrowsingSession", kSession},
                                                              {"FullObjectNotifications", true}})));
}

TEST_F(HierarchyCreation, AFailureLeavesTheEarlierHierarchy) {
  ASSERT_SUCCESS(Create({ItemRow(Key("1"))}));
  const Error failure(kFakeFailure);

  EXPECT_EQ(CodesOf(Create({})), Codes{kNoRootItem});
  // A malformed root fails the creation, while a malformed type is merely skipped.
  EXPECT_EQ(CodesOf(Create({Composite()})), (Codes{kConversionFailed, Por::kPropertyNotFound}));
  EXPECT_EQ(CodesOf(Create({ItemRow(Key("2"), {}, ErrorAttributes(failure))})),
            (Codes{kErrorItem, kFakeFailure}));
  // Here the root was fine and the types failed, so a root that was stored too early would show up
  // in the last check.
  EXPECT_TRUE(Create({ItemRow(Key("2"))}, {}, failure).Contains(kFakeFailure));

  ResultRecorder result;
  // The error is thrown by the call itself, before there is a job, so the recorder is still unused
  // and serves the next start.
  EXPECT_ERROR(Start(result, u"text"), Por::kTypeMismatch);
  const JobPtr job = Start(result);
  // The office is not answered here, so only the cancel can end the job.
  job->Cancel();
  EXPECT_TRUE(result.Wait().Contains(Async::kCancelled));

  EXPECT_EQ(tree->GetRootKey(), Key("1"));
}

}  // namespace
}  // namespace Dori::Gxt
