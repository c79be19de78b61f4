/*
 * Checks EnumerateRoutes, which follows the parent lists from an item upwards and passes the
 * complete routes to a processor. RouteRecorder spells each route in both directions with the
 * items' names, so one route reads ABR from the item and RBA from the root. Most tests put small
 * graphs into the store and compare these spellings. ManualCollection replaces the store where
 * lookups have to stay open until the test decides their end.
 */
#include <thread>

#include "async/errors.h"
#include "items/keys/patterns.h"
#include "items/tree/enumerate_routes.h"
#include "items/tree/hierarchy_creation.h"
#include "tests/items/tree/fixture.h"
#include "tests/support/wait.h"

namespace Dori::Gxt {
namespace {

// Spells a visit, and stops it at the item S.
struct Speller final : RouteElementProcessor {
  bool Process(const std::shared_ptr<Item>& item) override {
    // The name is added before the check, so the item that stops the visit is part of the text.
    text += NameOf(item->GetKey());
    return item->GetKey() == Key("S");
  }
  std::string text;
};

struct RouteRecorder final : ItemRouteProcessor {
  bool Process(const ItemRoute& route) override {
    Speller up;
    Speller down;
    const bool stopped = route.ForEachFromItem(up);
    // Both directions must report the same outcome. The dot after the text from the item marks a
    // visit that was stopped.
    EXPECT_EQ(route.ForEachFromRoot(down), stopped);
    fromItem.push_back(up.text + (stopped ? "." : ""));
    fromRoot.push_back(down.text);
    return answer();
  }

  std::function<bool()> answer = [] { return false; };
  Names fromItem;
  Names fromRoot;
};

class Routes : public StoreTest {
 protected:
  void SetUp() override {
    PutItems({"R"});
    ASSERT_SUCCESS(
        CreateHierarchy(Query::Patterns::ItemByKey(Key("R")), kSession, host.front, factory, tree));
    collection.emplace(*tree);
  }

  JobPtr Start(const char* name, ActionHandler& handler) {
    // The lists are emptied before the job starts, as it may deliver routes inside the call.
    routes.fromItem.clear();
    routes.fromRoot.clear();
    return EnumerateRoutes(*collection, Key(name), nullptr, routes, handler);
  }

  Error Enumerate(const char* name) {
    return Await([&](ActionHandler& handler) { return Start(name, handler); });
  }

  // Members are destroyed in reverse order, so the tree outlives the collection that was built on
  // it.
  std::unique_ptr<Hierarchy> tree;
  std::optional<HierarchyToItemCollection> collection;
  RouteRecorder routes;
};
INSTANTIATE_TEST_SUITE_P(Timings, Routes, testing::ValuesIn(kTimings));

TEST_P(Routes, ComeInTheOrderOfTheParentLists) {
  PutItems({"Q", "A:CBR", "B:RQ", "C:B", "D:S", "S:C"});
  ASSERT_SUCCESS(Enumerate("R"));
  EXPECT_EQ(routes.fromItem, Names{"R"});

  ASSERT_SUCCESS(Enumerate("A"));
  // Parents are taken in the order of the list, here C, B, R. Q has no parents and therefore ends
  // a route although it is not the root of the hierarchy.
  EXPECT_EQ(routes.fromItem, (Names{"ACBR", "ACBQ", "ABR", "ABQ", "AR"}));
  EXPECT_EQ(routes.fromRoot, (Names{"RBCA", "QBCA", "RBA", "QBA", "RA"}));

  ASSERT_SUCCESS(Enumerate("D"));
  // The two routes lead to R and to Q, but the visit from the item ends at S, before they differ.
  EXPECT_EQ(routes.fromItem, (Names{"DS.", "DS."}));
  EXPECT_EQ(routes.fromRoot, (Names{"RBCS", "QBCS"}));
}

TEST_P(Routes, EndWhenTheProcessorStopsOrThrows) {
  PutItems({"A:BR", "B:R"});
  routes.answer = [] { return true; };
  EXPECT_SUCCESS(Enumerate("A"));
  EXPECT_EQ(routes.fromItem, Names{"ABR"});

  routes.answer = []() -> bool { throw Error(kFakeFailure); };
  EXPECT_EQ(CodesOf(Enumerate("A")), Codes{kFakeFailure});
  // The route was recorded before the processor threw, and AR, the next one, is not delivered.
  EXPECT_EQ(routes.fromItem, Names{"ABR"});
}

TEST_P(Routes, EndAtAnItemThatIsItsOwnAncestor) {
  PutItems({"A:A", "B:RC", "C:B", "D:C"});
  // Routes found before the cycle is met are still delivered: B first yields BR and then fails on
  // its way through C back to B.
  const std::pair<const char*, Names> cases[] = {{"A", {}}, {"B", {"BR"}}, {"D", {"DCBR"}}};
  for (const auto& [start, before] : cases) {
    const Error result = Enumerate(start);
    EXPECT_EQ(CodesOf(result), Codes{kRouteFailed}) << start;
    // The function name shows that the failure was raised while asking for parents and not by a
    // failed lookup.
    EXPECT_STREQ(result.GetLineTag().function, "GetParents");
    EXPECT_EQ(routes.fromItem, before);
  }
}

TEST_P(Routes, AreWithheldWhenAnAncestorIsMissingOrBroken) {
  // A has the complete route AR, and B likewise has BR. Neither is delivered, because the other
  // parent of each cannot be used.
  PutItems({"A:RZ", "B:RE"});
  Put(ItemRow(Key("E"), {}, ErrorAttributes(Error(kFakeFailure))));

  const Error missing = Enumerate("A").Find(kRouteFailed);
  EXPECT_EQ(CodesOf(missing), (Codes{kRouteFailed, kItemNotFound}));
  EXPECT_EQ(missing.GetText(),
            u"Failed to look up the item ('Z','t'). "
            u"The item ('A','t') names ('Z','t') as its parent.");
  EXPECT_EQ(Common::ViewOf(missing.GetCause().GetWideString("itemType")), u"t");
  EXPECT_EQ(routes.fromItem, Names{});

  EXPECT_EQ(CodesOf(Enumerate("B").Find(kRouteFailed)),
            (Codes{kRouteFailed, kErrorItem, kFakeFailure}));
  EXPECT_EQ(routes.fromItem, Names{});
}

TEST_P(Routes, AreWholeOrAbsentWhenACancelRacesWithTheLookups) {
  // Three parents with two parents each give six routes to R, so any other count than 6 or 0 means
  // that a part was delivered.
  PutItems({"A:BCD", "B:EF", "C:EF", "D:EF", "E:R", "F:R"});
  for (int round = 0; round < 100; ++round) {
    ResultRecorder done;
    const JobPtr job = Start("A", done);
    // The delay before the cancel grows from no yields in the first rounds to 2450 in the last, so
    // the cancel meets the job at different stages. Either outcome is accepted.
    for (int i = 0; i < round * round / 4 && !done.IsCompleted(); ++i) std::this_thread::yield();
    job->Cancel();
    const Error result = done.Wait();
    if (result.IsFailure()) {
      EXPECT_TRUE(result.Contains(Async::kCancelled)) << testing::PrintToString(result);
    }
    EXPECT_EQ(routes.fromItem.size(), result.IsSuccess() ? 6u : 0u);
  }
}

// Knows the item A, whose parents are B and C; the test completes the lookups of those.
struct ManualCollection final : ItemCollection {
  JobPtr ResolveItem(const ItemKey& key, const Context&, ItemConsumer& consumer,
                     ActionHandler& handler) const override {
    // The lookups of the parents share one action and stay open, while A is answered inside the
    // call.
    if (key != Key("A")) return lookups.Execute(handler);
    std::unique_ptr<Item> item =
        std::make_unique<ReadOnlyItem>(key, u"", std::vector{Key("B"), Key("C")}, u"", nullptr);
    consumer.Consume(item);
    return Async::CompleteWithSuccess(handler);
  }
  mutable ManualAction lookups;
};

TEST(RouteLookups, RunSideBySideAndAreCancelledTogether) {
  for (const Common::ErrorCode reason : {kFakeFailure, Async::kCancelled}) {
    const ManualCollection collection;
    RouteRecorder routes;
    ResultRecorder done;
    const JobPtr job = EnumerateRoutes(collection, Key("A"), nullptr, routes, done);
    // Both lookups must be running before the end is forced, or the count of cancels below would
    // depend on timing.
    ASSERT_TRUE(Testing::WaitUntil("both lookups started",
                                   [&] { return collection.lookups.CountExecutions() >= 2; }));
    if (reason == kFakeFailure) {
      collection.lookups.Complete(Error(reason));
    } else {
      job->Cancel();
    }
    EXPECT_TRUE(done.Wait().Contains(reason));
    // A failed lookup has already ended, so only the other one is cancelled; a cancel of the job
    // reaches both.
    EXPECT_EQ(collection.lookups.CountCancels(), reason == kFakeFailure ? 1 : 2);
  }
}

}  // namespace
}  // namespace Dori::Gxt
