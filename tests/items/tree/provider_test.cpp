/*
 * Checks the lookups, enumerations and subscriptions of TranslatingItemProvider and what its
 * consumers get to see. One Recorder consumes both items and updates and writes each event as a
 * sign and the item's name. The Provider tests run against the store once for each timing, so an
 * answer may come inside the call or from another thread. A ManualOffice takes the store's place
 * where a test has to choose the result or look at the view that was sent.
 */
#include "async/errors.h"
#include "por/errors.h"
#include "tests/items/tree/fixture.h"
#include "tests/support/capture.h"

namespace Dori::Gxt {
namespace {

// Throws for the item X and asks to stop at the item S.
struct Recorder final : ItemConsumer, ItemUpdateConsumer {
  bool Consume(std::unique_ptr<Item>& item) override {
    Note("", item->GetKey());
    return item->GetKey() == Key("S");
  }
  void ItemCreated(std::unique_ptr<Item>& item) override { Note("+", item->GetKey()); }
  void ItemChanged(std::unique_ptr<Item>& item) override {
    Note("~", item->GetKey());
    // The consumer may take the item out of the reference; keeping it lets the test look at its
    // content after the read.
    changed = std::move(item);
  }
  void ItemDeleted(const ItemRemoval& removal) override { Note("-", removal.key); }

  // The throw comes before the entry is added, so X leaves nothing in the list.
  void Note(const std::string& event, const ItemKey& key) {
    if (key == Key("X")) throw Error(kFakeFailure, u"refused by the consumer");
    seen.push_back(event + NameOf(key));
  }
  Names Take() { return std::exchange(seen, {}); }

  Names seen;
  std::unique_ptr<Item> changed;
};

// The row matches a query for the children of R but cannot be converted without its displayed
// name.
Tree NamelessChildOfR() {
  Tree row = ItemRow(Key("N"), {Key("R")});
  Por::Util::DeleteProperty(*row, "DisplayedName");
  return row;
}

class Provider : public StoreTest {
 protected:
  Recorder recorder;
  std::unique_ptr<ItemUpdateSubscription> subscription;

  Names ReadUpdates() {
    // The ASSERT macros need a function that returns void, so this one reports with EXPECT.
    EXPECT_SUCCESS(Await([&](auto& h) { return subscription->ReadUpdates(recorder, h); }));
    return recorder.Take();
  }
};
INSTANTIATE_TEST_SUITE_P(Timings, Provider, testing::ValuesIn(kTimings));

TEST_P(Provider, FindsItemsByKeyParentAndPathElement) {
  PutItems({"R", "A:R", "B:AR", "C:A"});
  // Z is not in the store. Its lookup succeeds all the same and simply delivers no item.
  for (const char* name : {"A", "Z"}) {
    EXPECT_SUCCESS(
        Await([&](auto& h) { return provider.ResolveItem(Key(name), {}, recorder, h); }));
  }
  EXPECT_EQ(recorder.Take(), Names{"A"});

  EXPECT_SUCCESS(
      Await([&](auto& h) { return provider.ReportChildren(Key("R"), {}, recorder, h); }));
  EXPECT_EQ(recorder.Take(), (Names{"A", "B"}));

  // C exists, but under A and not under R, and no child has an empty path element, so B is the
  // only item found.
  for (const char16_t* name : {u"B", u"C", u""}) {
    EXPECT_SUCCESS(
        Await([&](auto& h) { return provider.FindChild(Key("R"), name, {}, recorder, h); }));
  }
  EXPECT_EQ(recorder.Take(), Names{"B"});
}

TEST_P(Provider, TracesAndSkipsBadRowsAndStopsOnRequest) {
  PutItems({"A:R", "X:R"});
  Put(NamelessChildOfR());
  PutItems({"S:R", "B:R"});
  const LogCapture log(Common::kLogWarning);
  // The provider is gone as soon as the job has started.
  EXPECT_SUCCESS(Await([&](auto& h) {
    return std::make_unique<TranslatingItemProvider>(host.front, factory)
        ->ReportChildren(Key("R"), {}, recorder, h);
  }));
  // X is refused by the consumer and N is malformed; both are traced and passed over without
  // failing the job. S is delivered and then ends the enumeration, so B is missing.
  EXPECT_EQ(recorder.Take(), (Names{"A", "S"}));
  EXPECT_NE(log.Text().find("refused by the consumer"), std::string::npos);
  EXPECT_NE(log.Text().find("The stored item is malformed."), std::string::npos);
}

TEST_P(Provider, FollowsTheChildrenOfAKey) {
  PutItems({"S:R", "A:R"});
  ASSERT_SUCCESS(Await([&](auto& h) {
    return provider.SubscribeOnChildren(Key("R"), {}, recorder, subscription, h);
  }));
  // Consume returns true for S, yet A still follows: the request to stop does not cut short the
  // first content of a subscription.
  EXPECT_EQ(recorder.Take(), (Names{"S", "A"}));

  Put(NamelessChildOfR());
  // B is new, and A stays a child of R with one more parent, so it is a change. S moves away from
  // R, which counts as a deletion. C was not under R at all, and the two events for X are refused
  // by the recorder.
  PutItems({"X:R", "B:R", "C:Q", "A:RQ", "S:Q", "X:Q"});
  host.store.Change([](auto& change) { change.Erase(*ItemRow(Key("B"))); });
  EXPECT_EQ(ReadUpdates(), (Names{"+B", "~A", "-S", "-B"}));
  ASSERT_NE(recorder.changed, nullptr);
  EXPECT_EQ(recorder.changed->GetDisplayedName(), u"A!");
  EXPECT_EQ(recorder.changed->GetParents(), (std::vector{Key("R"), Key("Q")}));
}

TEST_P(Provider, AWaitingReadEndsWithNewsOrACancel) {
  ASSERT_SUCCESS(Await(
      [&](auto& h) { return provider.SubscribeOnItem(Key("A"), {}, recorder, subscription, h); }));
  ResultRecorder cancelled;
  const JobPtr first = subscription->ReadUpdates(recorder, cancelled);
  // Nothing has happened to A, so the read is still waiting. The cancel ends this read but not the
  // subscription, which the next read uses again.
  first->Cancel();
  EXPECT_TRUE(cancelled.Wait().Contains(Async::kCancelled));

  ResultRecorder woken;
  const JobPtr second = subscription->ReadUpdates(recorder, woken);
  // B is outside the subscription, so only A may appear in the result.
  PutItems({"B", "A"});
  EXPECT_SUCCESS(woken.Wait());
  EXPECT_EQ(recorder.Take(), Names{"+A"});
}

TEST_P(Provider, AFailedSubscribeLeavesTheOldHandle) {
  ASSERT_SUCCESS(Await(
      [&](auto& h) { return provider.SubscribeOnItem(Key("A"), {}, recorder, subscription, h); }));
  ManualOffice office;
  ResultRecorder result;
  // The second provider gets the same handle to fill; it must replace it only once its own
  // subscription has succeeded.
  const JobPtr job = TranslatingItemProvider(office, factory)
                         .SubscribeOnItem(Key("B"), {}, recorder, subscription, result);
  office.Answer({}, Error(kFakeFailure));
  EXPECT_EQ(CodesOf(result.Result()), Codes{kFakeFailure});
  PutItems({"A"});
  // An update for A proves that the handle still belongs to the first subscription and not to the
  // failed one for B.
  EXPECT_EQ(ReadUpdates(), Names{"+A"});
}

TEST(ProviderQuery, AddsItsScopeToCopiesOnly) {
  const Common::Guid machine = Common::GenerateGuid();
  const Common::Guid profile = Common::GenerateGuid();
  const Context context = Composite({{"Own", 1u}}).Copy();
  ManualOffice office;
  Recorder recorder;
  const auto ask = [&](const ProviderScope& scope, const Context& options) {
    ResultRecorder result;
    const JobPtr job = TranslatingItemProvider(office, factory, scope)
                           .ResolveItem(Key("A"), options, recorder, result);
    // The office gives no answer of its own, so the job is cancelled once the view has been noted.
    job->Cancel();
    EXPECT_TRUE(result.Result().Contains(Async::kCancelled));
    return office.views.back();
  };

  const Dml::ViewSpec plain = ask({}, nullptr);
  EXPECT_TRUE(SameUnits(*plain.options, *Composite({{"FullObjectNotifications", true}})));

  const Dml::ViewSpec scoped = ask({kSession, machine, profile}, context);
  EXPECT_TRUE(SameUnits(*scoped.options, *Composite({{"Own", 1u},
                                                     {"BrowsingSession", kSession},
                                                     {"__user_profile_id", profile},
                                                     {"FullObjectNotifications", true}})));
  // The machine narrows the pattern and does not appear among the options, so the expected pattern
  // is the plain one with this single property added.
  Por::Unit pattern(*plain.pattern);
  pattern.Get("__source_machine").SetGuid(machine);
  EXPECT_TRUE(SameUnits(*scoped.pattern, pattern.GetUnit()));
  EXPECT_TRUE(SameUnits(*context, *Composite({{"Own", 1u}})));

  EXPECT_ERROR(ask({}, Tree(u"text").Copy()), Por::kTypeMismatch);
  // The bad options throw before the office is asked, so the count stays at the two earlier views.
  EXPECT_EQ(office.views.size(), 2u);
}

}  // namespace
}  // namespace Dori::Gxt
