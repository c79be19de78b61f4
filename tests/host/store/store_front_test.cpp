/*
 * Runs subscriptions against a store in both completion modes, on a service thread and inside the
 * call. Subscribing first fills a Mirror with the objects of a view, and ReadNews then brings it
 * the later changes, which it merges into its own copies. The mirror can therefore be compared
 * with a fresh report of the store at the end. Each operation tells its end to a Result, on which
 * the test waits up to a deadline.
 */
#include "host/store/store_front.h"

#include <future>
#include <map>
#include <thread>

#include "async/errors.h"
#include "dml/operation/records.h"
#include "por/handle/data_accessor.h"
#include "por/merge/merge.h"
#include "por/ops/copy.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"
#include "tests/support/store/test_store.h"
#include "tests/support/wait.h"

namespace Host {
namespace {

using Common::LineTag;
using Por::View::Unit;
using Testing::Composite;
using Testing::Tree;

// Turns one completion into a value that a thread can wait for. It serves a single operation,
// because the promise is given away and the future is read once.
class Result final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override {
    // The promise moves into a temporary first, so set_value touches no member: the waiting thread
    // may wake and destroy this Result before set_value has returned.
    std::promise(std::move(promise_)).set_value(result);
  }
  Common::Error Wait() {
    // A completion that does not come ends as a failed test and not as a hang.
    if (future_.wait_for(Testing::kEventDeadline) != std::future_status::ready) {
      throw Testing::DeadlinePassed("the completion of the store's job");
    }
    return future_.get();
  }

 private:
  std::promise<Common::Error> promise_;
  // Members are initialised in the order of their declaration, so promise_ must stay above this
  // one.
  std::future<Common::Error> future_ = promise_.get_future();
};

// Follows a view by merging the differences that it is sent.
struct Mirror final : Dml::ReportReader, Dml::SubscriptionReader {
  static unsigned Id(const Unit& key) { return Por::Util::GetValue<unsigned>(key); }

  // The first reading and later news share one path, so onCreated runs for both.
  void Read(const Unit& row) override { Created(row); }
  void Created(const Unit& object) override {
    // emplace gives false for a key that is already held, so an object announced twice fails the
    // test.
    EXPECT_TRUE(
        objects
            .emplace(Id(KeyOf(object)), Por::Util::CopyUnit(object, Por::GetInMemoryUnitFactory()))
            .second);
    // Runs once the object is stored, so it counts even when the hook cancels or throws.
    if (onCreated) onCreated();
  }
  void Changed(const Unit& key, const Unit& difference) override {
    // at throws for an unknown key, so a change to an object that was not announced cannot pass
    // unseen.
    Object& object = objects.at(Id(key));
    object = Por::Util::Merge(*object, difference, Por::GetInMemoryUnitFactory());
  }
  void Deleted(const Unit& key) override { EXPECT_EQ(objects.erase(Id(key)), 1U); }

  std::map<unsigned, Object> objects;
  std::function<void()> onCreated;
};

class StoreFrontTest : public testing::TestWithParam<StoreFront::Completion> {
 protected:
  // The field's name follows the value: 4 is stored as Even, 5 as Odd. A step from one to the
  // other removes a field and adds another, and the difference has to carry both. With shown false
  // the object falls outside view_.
  static Tree Thing(unsigned id, unsigned value, bool shown = true) {
    return Composite({{"ID", id}, {"Shown", shown}, {value % 2 == 0 ? "Even" : "Odd", value}});
  }

  Common::Error Subscribe() {
    Result result;
    const auto job = test_.front.Subscribe(LineTag::Here(), view_, mirror_, subscription_, result);
    return result.Wait();
  }

  // Needs the subscription_ that a successful Subscribe leaves. Without news the job stays open
  // until some arrives.
  Common::Error ReadNews() {
    Result result;
    const auto job = subscription_->ReadNews(*mirror_, result);
    return result.Wait();
  }

  // Declared first and so destroyed last: subscription_ is gone before the store and its front.
  Testing::TestStore test_{GetParam()};
  const Dml::ViewSpec view_{Composite({{"Shown", true}}).Copy()};
  const std::shared_ptr<Mirror> mirror_ = std::make_shared<Mirror>();
  std::unique_ptr<Dml::Subscription> subscription_;
};
INSTANTIATE_TEST_SUITE_P(Completion, StoreFrontTest,
                         testing::Values(StoreFront::Completion::OnServiceThread,
                                         StoreFront::Completion::InsideTheCall));

TEST_P(StoreFrontTest, SubscriberEndsWithExactlyTheStoresObjects) {
  constexpr unsigned kLastId = 1000;
  // Starts before Subscribe, so writes can fall into the first reading as well as into the news.
  // As a jthread it is joined even when an ASSERT leaves the test early.
  const std::jthread writers([this] {
    std::vector<std::jthread> threads;
    for (unsigned seed = 1; seed <= 3; ++seed) {
      threads.emplace_back([this, seed] {
        for (unsigned step = 0; step < 60; ++step) {
          // All writers share the IDs 0 to 6 and so overwrite each other. Every fifth step hides
          // its object from the view, and every eleventh erases it. Seed 2 at step 4, for example,
          // puts the value 6 under ID 1.
          const Tree thing = Thing(step * seed % 7, step + seed, step % 5 != 0);
          test_.store.Change(
              [&](auto& changes) { step % 11 == 0 ? changes.Erase(*thing) : changes.Put(*thing); });
        }
      });
    }
    // Clearing the vector joins the writers, so the object with kLastId is the last change of all.
    // The reader takes its arrival as the sign that nothing more will come.
    threads.clear();
    test_.store.Put(*Thing(kLastId, 0));
  });
  ASSERT_SUCCESS(Subscribe());
  while (!mirror_->objects.contains(kLastId)) ASSERT_SUCCESS(ReadNews());

  const std::vector<Object> expected = test_.store.Report(view_);
  // With equal sizes, finding each expected object also proves that the mirror holds no other.
  ASSERT_EQ(mirror_->objects.size(), expected.size());
  for (const Object& object : expected) {
    EXPECT_TRUE(Testing::SameUnits(*mirror_->objects.at(Mirror::Id(KeyOf(*object))), *object));
  }
}

TEST_P(StoreFrontTest, WaitForNewsEndsByCancelOrWithTheSubscription) {
  ASSERT_SUCCESS(Subscribe());
  Result cancelled;
  subscription_->ReadNews(*mirror_, cancelled)->Cancel();
  EXPECT_TRUE(cancelled.Wait().Contains(Async::kCancelled));

  // Cancelled from inside the reader, a job leaves the rest of the news for the next.
  Result first;
  const auto job = subscription_->ReadNews(*mirror_, first);
  // Set after job exists and before any object is put, so the hook has a job to cancel. It runs
  // after the first of the two objects below.
  mirror_->onCreated = [&job] { job->Cancel(); };
  test_.store.Change([](auto& changes) {
    changes.Put(*Thing(1, 1));
    changes.Put(*Thing(2, 2));
  });
  EXPECT_TRUE(first.Wait().Contains(Async::kCancelled));
  EXPECT_EQ(mirror_->objects.size(), 1U);
  // The hook is still in place, but it cancels the first job, which is over, so this one reads on
  // to the second object.
  ASSERT_SUCCESS(ReadNews());
  EXPECT_EQ(mirror_->objects.size(), 2U);

  Result orphaned;
  subscription_->ReadNews(*mirror_, orphaned);
  // No news is waiting, so it is the end of the subscription that has to complete the read.
  subscription_.reset();
  EXPECT_TRUE(orphaned.Wait().Contains(Async::kCancelled));
}

TEST_P(StoreFrontTest, ReaderThatThrowsFailsTheJobAndLeavesTheSlotEmpty) {
  // The object is there before the subscription, so the hook throws during the first reading.
  test_.store.Put(*Thing(1, 1));
  mirror_->onCreated = [] { throw std::runtime_error("no"); };
  EXPECT_TRUE(Testing::HasCode(Subscribe(), Async::kStdExceptionThrown));
  EXPECT_EQ(subscription_, nullptr);
}

TEST_P(StoreFrontTest, OtherOperationsAreRefusedAndNotStored) {
  test_.store.Put(*Thing(1, 1));
  const Tree operation =
      Composite({{"Pattern", Testing::Nil()}}).With("Is", u"Dml::Operation::Definition");
  for (const char16_t* type :
       {u"Dml::Operation::CreateObject", u"Dml::Operation::DeleteByPattern"}) {
    Result result;
    test_.front.Register(*operation.With("Is", type), result);
    EXPECT_TRUE(result.Wait().IsFailure());
  }
  // A stored object would make this 2, and a deletion carried out would make it 0.
  EXPECT_EQ(test_.store.Report({}).size(), 1U);
}

}  // namespace
}  // namespace Host
