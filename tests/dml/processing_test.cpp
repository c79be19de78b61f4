/*
 * Checks the jobs that work through the objects of a view one after another, and the search built
 * for a single object. A manual processor holds each piece of work open until the test completes
 * it, which lets a test decide when an object succeeds, fails or is overtaken by a cancel. Numbers
 * are read only after the result has arrived, because the work may run on the store's thread.
 */
#include "dml/actions/async_report.h"
#include "dml/actions/object_processor.h"
#include "dml/actions/persist_actions.h"
#include "dml/errors.h"
#include "fixture.h"

namespace Dml {
namespace {

// Its work ends when the test says so.
struct ManualProcessor : ObjectProcessor {
  std::shared_ptr<Async::Job> ProcessObject(const Por::View::Unit& object,
                                            Async::ActionHandler& handler) override {
    // Noted on arrival, before the work completes, so an object whose work fails is in the list
    // too.
    numbers.push_back(NumberOf(object));
    return onObject.Execute(handler);
  }
  std::shared_ptr<Async::Job> ProcessNoObject(Async::ActionHandler& handler) override {
    return onNone.Execute(handler);
  }

  Numbers numbers;
  ManualAction onObject;
  ManualAction onNone;
};

class Processing : public StoreTest {
 protected:
  void Start(unsigned int objects) {
    Add(u"Disk", objects);
    job_ = ProcessObjects(kSite, All(u"Disk"), Office(), processor_, &factory, result_);
  }

  ManualProcessor processor_;
  ResultRecorder result_;
  // Declared last so that it is destroyed first, while the processor and the recorder it was given
  // still exist.
  std::shared_ptr<Async::Job> job_;
};
INSTANTIATE_TEST_SUITE_P(, Processing, testing::ValuesIn(kTimings), TimingName);

TEST_P(Processing, TakesOneObjectAtATimeInOrder) {
  Start(3);
  for (int done = 0; done < 3; ++done) {
    // An upper bound only: with the store on another thread, the next object may not have arrived
    // yet. More than done + 1 would mean two objects in work at once.
    EXPECT_LE(processor_.onObject.CountExecutions(), done + 1);
    processor_.onObject.Complete();
  }

  EXPECT_SUCCESS(result_.Wait());
  EXPECT_EQ(processor_.numbers, (Numbers{0, 1, 2}));
  EXPECT_EQ(processor_.onNone.CountExecutions(), 0);
}

TEST_P(Processing, EmptyViewEndsAsTheProcessorSays) {
  Start(0);
  processor_.onNone.Complete(Common::Error(kFakeFailure));

  // With no objects, the outcome of ProcessNoObject decides the job; its error arrives as the
  // cause inside the job's own context.
  EXPECT_EQ(CodesOf(result_.Wait()), (Codes{Async::kJobContext, kFakeFailure}));
  EXPECT_TRUE(processor_.numbers.empty());
}

TEST_P(Processing, FirstFailureSkipsTheRest) {
  Start(4);
  processor_.onObject.Complete();
  processor_.onObject.Complete(Common::Error(kFakeFailure));

  EXPECT_TRUE(result_.Wait().Contains(kFakeFailure));
  // Object 1 fails, so 2 and 3 are never handed over.
  EXPECT_EQ(processor_.numbers, (Numbers{0, 1}));
}

TEST_P(Processing, CancelEndsTheWorkThatIsLeft) {
  Start(4);
  processor_.onObject.Complete();
  // No further Complete follows, so the cancel alone has to end the job, even if object 1 is in
  // work.
  job_->Cancel();

  EXPECT_TRUE(result_.Wait().Contains(Async::kCancelled));
}

TEST_P(Processing, RefusedActionFailsTheReport) {
  // Acts as consumer and reader at once. Refusing the first offered action must end the report, so
  // Read is never reached and one offer is counted for three rows.
  struct Refuser : Async::ActionConsumer, AsyncReportReader {
    Common::Error Consume(std::unique_ptr<Async::Action>&) override {
      ++offers;
      return Common::Error(kFakeFailure);
    }
    std::shared_ptr<Async::Job> Read(const ViewSpec::SharedUnit&,
                                     Async::ActionHandler& handler) override {
      ADD_FAILURE();
      return Async::CompleteWithSuccess(handler);
    }
    int offers = 0;
  } refuser;
  Add(u"Disk", 3);
  AsyncReport report(kSite, All(u"Disk"), refuser, Office(), &factory);

  const auto job = report.Read(refuser, result_);

  EXPECT_EQ(CodesOf(result_.Wait()), (Codes{kConsumerFailed, kFakeFailure}));
  EXPECT_EQ(refuser.offers, 1);
}

TEST_P(Processing, SearchKeepsTheLastObjectOrLeavesTheTarget) {
  Add(u"Disk", 3);
  Por::Construction::UnitPtr found;
  // The order matters: the disks set the target to number 2, the last of three, and the search for
  // tapes finds nothing and must leave that unit in place.
  for (const char16_t* type : {u"Disk", u"Tape"}) {
    EXPECT_SUCCESS(Async::PerformAndWait([&](Async::ActionHandler& handler) {
      return PersistActions::FindPlainObject(kSite, All(type), &found, Office(), &factory, handler);
    }));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(NumberOf(*found), 2u);
  }
}

TEST_P(Processing, SearchSurvivesACancelAtAnyMoment) {
  Add(u"Disk", 10);
  for (int round = 0; round < 100; ++round) {
    // Fresh for each round, so that a unit found earlier cannot pass for this round's result.
    Por::Construction::UnitPtr found;
    const Common::Error result =
        RunAndCancel(*Async::MakeAction([&](Async::ActionHandler& handler) {
          return PersistActions::FindPlainObject(kSite, All(u"Disk"), &found, Office(), &factory,
                                                 handler);
        }));
    // Success must mean a complete search, ending on number 9 of 0 to 9; a partial find has to be
    // reported as cancelled.
    EXPECT_TRUE(result.IsSuccess() ? found && NumberOf(*found) == 9
                                   : result.Contains(Async::kCancelled));
  }
}

}  // namespace
}  // namespace Dml
