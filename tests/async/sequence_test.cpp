#include <atomic>

#include "async/actions/branching.h"
#include "async/actions/disable_cancel.h"
#include "async/actions/synchronous_action.h"
#include "async/sequence/action_sequence.h"
#include "async/sequence/cyclic_runner.h"
#include "async/sequence/journal.h"
#include "tests/async/fixtures.h"

namespace Async {
namespace {

TEST(Adaptors, DataLivesAsLongAsTheHandleAndOutlivesTheJob) {
  for (const bool withJob : {true, false}) {
    ManualAction inner;
    ResultRecorder done;
    std::weak_ptr<Job> innerJob;
    bool released = false;
    std::shared_ptr<bool> data(&released, [&](bool* flag) { *flag = innerJob.expired(); });
    const auto start = [&](ActionHandler& handler) {
      const auto job = withJob ? inner.Execute(handler) : CompleteWithSuccess(handler);
      innerJob = job;
      return job;
    };
    auto job = MakeAction(start, std::move(data))->Execute(done);
    EXPECT_EQ(job, innerJob.lock());
    if (withJob) inner.Complete();
    EXPECT_FALSE(released);
    job.reset();
    EXPECT_TRUE(released);
  }
}

TEST(SynchronousAction, AddsContextToReturnedFailuresAndWrapsThrownOnes) {
  struct WithContext final : SynchronousAction {
    Error Perform() override { return result; }
    Error ApplyErrorContext(const Error& failure) override {
      return Error(kOtherFailure).WithReason(failure);
    }
    Error result;
  } action;
  EXPECT_SUCCESS(PerformAndWait(action));
  action.result = Error(kFakeFailure);
  EXPECT_THAT(CodesOf(PerformAndWait(action)), ElementsAre(kOtherFailure, kFakeFailure));

  EXPECT_SUCCESS(PerformAndWait(*MakeSilentAction([] { return Error(kFakeFailure); })));
  EXPECT_THAT(CodesOf(PerformAndWait(*MakeSilentAction([] { throw Error(kFakeFailure); }))),
              ElementsAre(kSynchronousActionFailed, kFakeFailure));
}

TEST(ActionSequence, EndsAtTheFirstFailureAndKnowsItsStopCodes) {
  const auto nested = [](Common::ErrorCode code) {
    return Error(kFakeFailure).WithReason(Error(code));
  };
  const std::tuple<Error, bool, std::string, Codes> cases[] = {
      {Error(), false, "abc", {}},
      {Error(kFakeFailure), false, "ab", {kJobContext, kFakeFailure}},
      {Error(kFakeFailure), true, "ab", {kJobContext, kFakeFailure}},
      {nested(kStopSequence), false, "ab", {}},
      {nested(kStopCycle), true, "ab", {}},
      {nested(kStopCycle), false, "ab", {kJobContext, kFakeFailure, kStopCycle}},
  };
  for (const Timing timing : kTimings) {
    for (const auto& [second, cyclic, marks, codes] : cases) {
      std::string log;
      ActionSequence sequence;
      sequence.Submit(Mark(log, 'a', {}, timing));
      sequence.Submit(nullptr);
      sequence.Submit(Mark(log, 'b', second, timing));
      sequence.Submit(Mark(log, 'c', {}, timing));
      ResultRecorder done;
      const auto job = ActionSequence::StartJob(sequence, cyclic, done);
      EXPECT_EQ(CodesOf(done.Wait()), codes);
      EXPECT_EQ(log, marks);
    }
  }
}

TEST(ActionSequence, PicksUpLateActionsUnlessCancelled) {
  for (const bool cancel : {false, true}) {
    ManualAction first(ManualAction::OnCancel::Ignore);
    std::string log;
    ActionSequence sequence;
    sequence.Submit(first.Ref());
    ResultRecorder done;
    const auto job = sequence.Execute(done);
    for (int i = 0; i < 100; ++i) sequence.Submit(Mark(log, 'x'));
    if (cancel) job->Cancel();
    first.Complete();
    EXPECT_EQ(done.Wait().Contains(kCancelled), cancel);
    EXPECT_EQ(log.size(), cancel ? 0U : 100U);
  }
}

TEST(CyclicRunner, RepeatsUntilCancelled) {
  ManualAction action;
  ResultRecorder done;
  const auto job = RunCyclically(action.Ref(), done);
  action.Complete();
  action.Complete();
  job->Cancel();
  EXPECT_THAT(CodesOf(done.Result()), ElementsAre(kJobContext, kCancelled));
  EXPECT_EQ(action.CountExecutions(), 3);
}

TEST(CyclicRunner, ReportsTheFirstFailureOnceInItsOwnContext) {
  for (const Timing timing : kTimings) {
    std::atomic<int> runs = 0;
    ResultRecorder done;
    const auto failThird = [&runs] { return ++runs == 3 ? Error(kFakeFailure) : Error(); };
    const auto job = RunCyclically(MakeFakeAction(timing, failThird), done);
    EXPECT_THAT(CodesOf(done.Wait()), ElementsAre(kJobContext, kFakeFailure));
    EXPECT_EQ(runs, 3);
  }
}

TEST(DisableCancel, InnerJobNeverHearsOfCancelAndReportsItsOwnResult) {
  for (const Error& result : {Error(), Error(kFakeFailure)}) {
    ManualAction inner;
    ResultRecorder done;
    const auto job = DisableCancel(inner.Ref())->Execute(done);
    ASSERT_TRUE(job);
    job->Cancel();
    EXPECT_FALSE(done.IsCompleted());
    inner.Complete(result);
    EXPECT_EQ(inner.CountCancels(), 0);
    const Codes expected = result.IsSuccess() ? Codes{} : Codes{kJobContext, kFakeFailure};
    EXPECT_EQ(CodesOf(done.Result()), expected);
  }
}

TEST(Conditions, NegationFollowsItsConditionAtEveryEvaluation) {
  EXPECT_FALSE(Not(AlwaysTrue())());
  EXPECT_TRUE(Not(Not(AlwaysTrue()))());
  EXPECT_TRUE(Not(AlwaysFalse())());
  bool answer = false;
  Condition condition = [&answer] { return answer; };
  const Condition negated = Not(condition);
  condition = AlwaysTrue();  // The negation keeps its own copy.
  EXPECT_TRUE(negated());
  answer = true;
  EXPECT_FALSE(negated());
  EXPECT_THROW(Not(Condition())(), std::bad_function_call);
}

TEST(Journal, EmptyOneSucceedsWithoutAJob) {
  ResultRecorder done;
  EXPECT_FALSE(CyclicJournal().Execute(done));
  EXPECT_SUCCESS(done.Result());
}

TEST(Journal, EvaluatesConditionsWhenItGetsThere) {
  const auto run = [](std::unique_ptr<Journal> journal, Timing timing, unsigned lastRound) {
    std::string log;
    const Future<unsigned> round;
    SubmitComputation(*journal, round, [round] { return *round + 1; });
    journal->SubmitIf([round] { return *round == 1; }, Mark(log, 'a', {}, timing), Mark(log, 'b'));
    journal->FinishIf(AlwaysFalse());
    journal->SubmitIf(Not(AlwaysTrue()), Mark(log, '!'));
    journal->FinishIf([=] { return *round == lastRound; });
    journal->Submit(Mark(log, 'c', {}, timing));

    ResultRecorder done;
    const auto job = journal->Execute(done);
    journal.reset();
    EXPECT_SUCCESS(done.Wait());
    return log;
  };
  for (const Timing timing : kTimings) {
    EXPECT_EQ(run(std::make_unique<Journal>(), timing, 1), "a");
    EXPECT_EQ(run(std::make_unique<Journal>(), timing, 3), "ac");
    EXPECT_EQ(run(std::make_unique<CyclicJournal>(), timing, 3), "acbcb");
  }
}

TEST(Journal, FuturesCarryValuesAndActionsToLaterSteps) {
  std::string log;
  const Future<char> letter;
  const Future<std::unique_ptr<Action>> later;
  Journal journal;
  journal.Submit(MakeActionInto(letter, [](char& out, ActionHandler& handler) {
    return RunAs(
        Timing::OtherThread, [&out] { return out = 'x', Error(); }, handler);
  }));
  journal.Submit(CreateActionFactoryExecutorAction([&log, letter] { return Mark(log, letter); }));
  SubmitComputation(journal, later, [&log] { return Mark(log, 'y'); });
  journal.Submit(later);
  journal.Submit(later);
  EXPECT_SUCCESS(PerformAndWait(journal));
  EXPECT_EQ(log, "xyy");
}

TEST(Journal, MilestonesFollowTheCallersHandler) {
  std::string log;
  ManualAction action;
  std::shared_ptr<Job> job;
  ResultRecorder done([&] { log += 'h', job.reset(); });
  ResultRecorder completion([&] { log += 'c'; });
  ResultRecorder result([&] { log += 'r'; });

  auto journal = std::make_unique<Journal>();
  journal->Submit(action.Ref());
  const auto resultJob = journal->GetResultAction()->Execute(result);
  const auto completionJob = journal->GetCompletionAction()->Execute(completion);
  job = journal->Execute(done);
  journal.reset();
  completionJob->Cancel();
  action.Complete(Error(kFakeFailure));

  EXPECT_EQ(log, "hcr");
  EXPECT_SUCCESS(completion.Result());
  EXPECT_THAT(CodesOf(result.Result()), ElementsAre(kJobContext, kFakeFailure));
}

}  // namespace
}  // namespace Async
