/*
 * Checks reading from the store through its three entry points: synchronous calls, facade actions
 * and promises. Besides the results themselves, the tests cover what the callers rely on around
 * them: which errors surface and with what context, who keeps readers and services alive, and how
 * queries behave under cancellation and from several threads. Reports deliver rows to a reader one
 * by one, so the recorded numbers show how far a report got.
 */
#include <thread>

#include "dml/action_facade.h"
#include "dml/errors.h"
#include "dml/promise_facade.h"
#include "dml/readers/unit_reader.h"
#include "fixture.h"
#include "por/handle/unit.h"

namespace Dml {
namespace {

using Query = StoreTest;
INSTANTIATE_TEST_SUITE_P(, Query, testing::ValuesIn(kTimings), TimingName);

TEST_P(Query, ReportsAndCountsTheMatchingObjects) {
  Add(u"Disk", 3);
  Add(u"Plan", 2);

  NumberReader reader;
  Sync().Report(
      kSite,
      WithLimit(WithDescendingSort(All(u"Disk"), *Composite({{"N", 0u}}), factory), 2, factory),
      reader);
  // The sort applies before the limit: 2, 1, 0 cut to two rows. The other order would give 1, 0.
  EXPECT_EQ(reader.numbers, (Numbers{2, 1}));

  EXPECT_EQ(Sync().Count(kSite, All(u"Disk")), 3u);
  // A view that already asks for a counter is counted like any other.
  EXPECT_EQ(Sync().Count(kSite, WithCounter(All(u"Plan"), factory)), 2u);
  EXPECT_EQ(Sync().Count(kSite, All(u"Tape")), 0u);
}

TEST_P(Query, SingleReadTellsNoneOneAndSeveralApart) {
  Add(u"Disk", 2);
  Add(u"Plan", 1);
  // Reading needs no registry, so the store is made without one.
  const SynchronousDataStore store(Office());

  EXPECT_EQ(NumberOf(*store.ReadSingle(kSite, All(u"Plan"))), 0u);
  EXPECT_EQ(store.ReadSingleOrNone(kSite, All(u"Tape")), nullptr);
  EXPECT_EQ(CodesOf(ThrownBy([&] { return store.ReadSingle(kSite, All(u"Tape")); })),
            (Codes{kObjectCount, kObjectCount}));

  const Common::Error several = ThrownBy([&] { return store.ReadSingle(kSite, All(u"Disk")); });
  EXPECT_EQ(CodesOf(several), (Codes{kInvalidViewSpec, kInvalidViewSpec}));
  // The outer error carries the caller's tag, while its cause names the function that found the
  // problem; ReadSingle thus passes through ReadSingleOrNone.
  EXPECT_EQ(several.GetLineTag().tag, kSite.tag);
  EXPECT_EQ(several.GetLineTag().line, 0u);
  EXPECT_STREQ(several.GetCause().GetLineTag().function, "ReadSingleOrNone");
}

TEST_P(Query, ReaderThatThrowsFailsTheReport) {
  Add(u"Disk", 3);
  NumberReader reader([] { throw Common::Error(kFakeFailure); });

  EXPECT_TRUE(ThrownBy([&] { Sync().Report(kSite, All(u"Disk"), reader); }).Contains(kFakeFailure));
  // The first row was recorded before the throw, and no row may follow it.
  EXPECT_EQ(reader.numbers, (Numbers{0}));
}

TEST_P(Query, UnitReaderStartsEachReportAfresh) {
  struct Picky : UnitReaderBase {
    using UnitReaderBase::UnitReaderBase;
    void Read(const Por::View::Unit& row) override {
      // Fails after 0 and 1 have been collected. If they survived, the next report on this reader
      // would return 3 units instead of 1.
      if (NumberOf(row) == 2) throw Common::Error(kFakeFailure);
      Collect(row);
    }
  };
  Add(u"Disk", 3);
  Add(u"Plan", 1);

  EXPECT_EQ(UnitReader(Office(), &factory).ReadSync(kSite, All(u"Disk")).size(), 3u);

  Picky picky(Office(), &factory);
  EXPECT_TRUE(ThrownBy([&] { return picky.ReadSync(kSite, All(u"Disk")); }).Contains(kFakeFailure));
  EXPECT_EQ(picky.ReadSync(kSite, All(u"Plan")).size(), 1u);
}

TEST_P(Query, ManyThreadsAskAtOnce) {
  Add(u"Disk", 5);
  // A jthread joins when destroyed, so leaving the test waits for all threads before the fixture
  // and its store go away.
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([this] {
      for (int round = 0; round < 50; ++round) EXPECT_EQ(Sync().Count(kSite, All(u"Disk")), 5u);
    });
  }
}

TEST_P(Query, FacadeJobKeepsItsReaderAndServices) {
  Add(u"Disk", 2);
  auto services = MakeSharedServiceHolder(Office(), nullptr, nullptr);
  auto reader = std::make_shared<NumberReader>();
  const std::weak_ptr weakServices = services;
  const std::weak_ptr weakReader = reader;
  ResultRecorder result;

  // Exchange leaves the local pointers empty for certain, and the action itself dies at the end of
  // the next statement. From then on only the job can keep the reader and the services alive.
  auto action = ActionFacade::Report(std::exchange(services, {}), kSite, All(u"Disk"),
                                     std::exchange(reader, {}));
  auto job = std::exchange(action, {})->Execute(result);

  ASSERT_SUCCESS(result.Wait());
  // Completion alone does not release them; dropping the job does.
  ASSERT_FALSE(weakServices.expired() || weakReader.expired());
  EXPECT_EQ(weakReader.lock()->numbers, (Numbers{0, 1}));
  job.reset();
  EXPECT_TRUE(weakServices.expired() && weakReader.expired());
}

TEST_P(Query, FacadeWithoutAReaderDiscardsTheRows) {
  Add(u"Disk", 2);
  const auto services = MakeSharedServiceHolder(Office(), nullptr, nullptr);
  EXPECT_SUCCESS(
      Async::PerformAndWait(*ActionFacade::Report(services, kSite, All(u"Disk"), nullptr)));
}

TEST_P(Query, CountPromiseCanBeKeptAndRepeated) {
  // The facade is a temporary and is gone before the first run, so the operation has to hold what
  // it needs.
  const auto operation = PromiseFacade(Office(), nullptr, &factory).ReadCount(kSite, All(u"Disk"));
  unsigned int count = 99;
  // The first round adds nothing and must overwrite 99 with 0. The second adds two objects and
  // must query again instead of repeating the first answer.
  for (const unsigned int expected : {0u, 2u}) {
    Add(u"Disk", expected);
    EXPECT_SUCCESS(Async::PerformAndWait(std::bind_front(operation, std::ref(count))));
    EXPECT_EQ(count, expected);
  }
}

TEST_P(Query, CancelledReportIsWholeOrSaysSo) {
  Add(u"Disk", 20);
  for (int round = 0; round < 50; ++round) {
    const auto reader = std::make_shared<NumberReader>();
    const auto services = MakeSharedServiceHolder(Office(), nullptr, nullptr);
    const Common::Error result =
        RunAndCancel(*ActionFacade::Report(services, kSite, All(u"Disk"), reader));
    // Fewer than 20 rows are acceptable only together with a cancellation; success promises the
    // whole report.
    EXPECT_TRUE(result.IsSuccess() ? reader->numbers.size() == 20
                                   : result.Contains(Async::kCancelled));
  }
}

TEST_P(Query, MissingServiceIsNamed) {
  const auto bare = MakeSharedServiceHolder(nullptr, nullptr, nullptr);
  const Por::Construction::UnitFactory* const noFactory = nullptr;
  // The actions and promises here are only created, not run, so the check happens at creation.
  // Several cases also pass an empty view, yet the absent service is what gets reported.
  const std::pair<std::function<void()>, const char16_t*> cases[] = {
      {[&] { SynchronousDataStore(nullptr).Count(kSite, {}); }, u"PostOffice"},
      {[&] { ActionFacade::Report(bare, kSite, {}, nullptr); }, u"PostOffice"},
      {[&] { SynchronousDataStore(Office()).DeleteByPattern(kSite, *Nil()); }, u"ObjectRegistry"},
      {[&] { PromiseFacade(Office(), nullptr, &factory).Register(Nil().Copy()); },
       u"ObjectRegistry"},
      {[&] { SynchronousDataStore(Office(), noFactory).ReadSingle(kSite, {}); }, u"UnitFactory"},
  };
  for (const auto& [action, name] : cases) {
    const Common::Error error = ThrownBy(action);
    EXPECT_TRUE(HasCode(error, kServiceMissing));
    EXPECT_NE(error.GetText().find(name), Common::String::npos);
  }
}

TEST(Readers, HandleStandsForTheUnitItAddresses) {
  NumberReader numbers;
  // The call goes through the base because the override in NumberReader hides any other Read
  // overload.
  ReportReader& reader = numbers;
  const Por::Unit handle(Composite({{"N", 7u}}).Copy());

  reader.Read(handle);
  // An empty handle has no unit to pass on, so it throws and leaves the recorded numbers
  // unchanged.
  EXPECT_TRUE(ThrownBy([&] { reader.Read(Por::Unit()); }).IsFailure());

  EXPECT_EQ(numbers.numbers, (Numbers{7}));
}

}  // namespace
}  // namespace Dml
