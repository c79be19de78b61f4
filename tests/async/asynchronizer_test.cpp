#include "async/sequence/asynchronizer.h"

#include "tests/async/fixtures.h"

namespace Async {
namespace {

// The test plays the reader.
class Asynchronizer : public testing::Test, private ActionReader {
 protected:
  struct Reader final : ActionReader {
    explicit Reader(ActionReader& target) : test(target) {}
    std::shared_ptr<Job> Read(ActionConsumer& consumer, ActionHandler& handler) override {
      return test.Read(consumer, handler);
    }
    ActionReader& test;
  };

  Asynchronizer() {
    ActionReader& self = *this;
    job_ = AsynchronizeSequentially(std::make_unique<Reader>(self), done_);
  }

  Error Offer(std::unique_ptr<Action> action) { return consumer_->Consume(action); }

  ManualAction read_{ManualAction::OnCancel::Ignore};
  ManualAction stubborn_{ManualAction::OnCancel::Ignore};
  ActionConsumer* consumer_ = nullptr;
  std::string log_;
  ResultRecorder done_;
  std::shared_ptr<Job> job_;

 private:
  std::shared_ptr<Job> Read(ActionConsumer& consumer, ActionHandler& handler) override {
    consumer_ = &consumer;
    return read_.Execute(handler);
  }
};

TEST_F(Asynchronizer, SucceedsWithoutActions) {
  read_.Complete();
  EXPECT_SUCCESS(done_.Result());
}

TEST_F(Asynchronizer, RunsActionsOneAtATimeAndRefusesLateOnes) {
  EXPECT_SUCCESS(Offer(Mark(log_, 'a')));
  EXPECT_SUCCESS(Offer(stubborn_.Ref()));
  EXPECT_SUCCESS(Offer(Mark(log_, 'b', {}, Timing::OtherThread)));
  EXPECT_SUCCESS(Offer(Mark(log_, 'c')));
  read_.Complete();
  EXPECT_EQ(log_, "a");

  auto late = Mark(log_, '!');
  const Error refusal = consumer_->Consume(late);
  EXPECT_TRUE(HasCode(refusal, kActionRefused));
  EXPECT_EQ(refusal.GetNumber("TraceLevel"), 1);
  EXPECT_TRUE(late);

  stubborn_.Complete();
  EXPECT_SUCCESS(done_.Wait());
  EXPECT_EQ(log_, "abc");
}

TEST_F(Asynchronizer, ReadersFailureCancelsTheActionsAndWins) {
  Offer(stubborn_.Ref());
  Offer(Mark(log_, '!'));
  read_.Complete(Error(kFakeFailure));
  EXPECT_EQ(stubborn_.CountCancels(), 1);
  EXPECT_FALSE(done_.IsCompleted());
  stubborn_.Complete(Error(kOtherFailure));
  EXPECT_THAT(CodesOf(done_.Wait()), ElementsAre(kJobContext, kFakeFailure));
  EXPECT_EQ(log_, "");
}

TEST_F(Asynchronizer, FailedAdmissionEndsTheAcceptingAndWins) {
  const Error admission = Offer(Mark(log_, 'a', Error(kFakeFailure)));
  EXPECT_TRUE(admission.Contains(kFakeFailure));
  {
    const AssertionCapture assertions;
    EXPECT_TRUE(HasCode(Offer(Mark(log_, '!')), kActionRefused));
    EXPECT_THAT(assertions.Reports(), ElementsAre(HasSubstr("Top-level logic broken.")));
  }
  read_.Complete(Error(kOtherFailure));
  EXPECT_EQ(CodesOf(done_.Wait()), CodesOf(admission));
}

class PendingCancel : public Asynchronizer, public testing::WithParamInterface<bool> {};

TEST_P(PendingCancel, StillWaitsForTheStartedActions) {
  const bool readFails = GetParam();
  Offer(stubborn_.Ref());
  job_->Cancel();
  read_.Complete(readFails ? Error(kFakeFailure) : Error());
  EXPECT_EQ(stubborn_.CountCancels(), 1);
  EXPECT_FALSE(done_.IsCompleted());
  stubborn_.Complete();
  EXPECT_TRUE(done_.Wait().Contains(readFails ? kFakeFailure : kCancelled));
}

INSTANTIATE_TEST_SUITE_P(Asynchronizer, PendingCancel, testing::Bool());

}  // namespace
}  // namespace Async
