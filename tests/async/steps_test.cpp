/*
 * Runs small jobs made of steps and compares their result codes, the order of their actions and
 * the stack they use. RunJob starts a job type and returns its final Error. ScriptJob, JudgedJob
 * and DeclaredJob let a test supply what a handler answers or which step comes next. Where a test
 * loops over kTimings, the same codes must come out whether the action completes in place or not.
 * Codes are listed from the outermost error to its innermost reason.
 */
#include <algorithm>
#include <thread>

#include "async/sequence/action_sequence.h"
#include "async/sequence/cyclic_runner.h"
#include "async/steps/method_composition.h"
#include "async/steps/one_step_job.h"
#include "tests/async/fixtures.h"

namespace Async {
namespace {

// Performs one action, then runs a script as that step's handler.
class ScriptJob final : public JobComposition<ScriptJob> {
 public:
  using Script = std::function<Error(ScriptJob&)>;
  enum class Failures { EndTheJob, GoToStep, GoToFailureHandler };

  ScriptJob(Action& first, Script script, Failures failures = Failures::EndTheJob)
      : first_(first), script_(std::move(script)), failures_(failures) {}

  // Recover can be installed in two places: for the whole job through Initialize, or for this one
  // step through PerformStep. Run takes no Error, so a failed step cannot be delivered to it.
  void Start(ActionHandler& handler) {
    Initialize(handler, failures_ == Failures::GoToFailureHandler ? &ScriptJob::Recover : Method());
    PerformStep(first_,
                failures_ == Failures::GoToStep ? Method(&ScriptJob::Recover) : &ScriptJob::Run);
  }

  using JobComposition::GetStepControl;
  using JobComposition::PerformStep;
  // Public so that a script can name it as the handler of a further step; the same script is then
  // called once more.
  Error Run() { return script_(*this); }

 private:
  // Puts kOtherFailure in front of the step's codes, which shows in the result that this handler
  // ran.
  Error Recover(const Error& failure) { return Error(kOtherFailure).WithReason(failure); }

  // Only a reference: the action must outlive the job. A temporary in a RunJob call does, because
  // RunJob returns after the result.
  Action& first_;
  const Script script_;
  const Failures failures_;
};

template <typename T, typename... Arguments>
Error RunJob(Arguments&&... arguments) {
  // The arguments are passed on as lvalues, so constructor parameters such as Action& bind to the
  // caller's objects. Capturing them by reference is enough since the call waits for the result.
  return PerformAndWait([&](ActionHandler& handler) { return StartJob<T>(handler, arguments...); });
}

TEST(Steps, HandlerAnswerEndsTheJob) {
  const std::pair<ScriptJob::Script, Codes> cases[] = {
      {[](ScriptJob&) { return Error(); }, {}},
      {[](ScriptJob&) { return GetStepsFinishedError(); }, {}},
      {[](ScriptJob&) { return Error(kFakeFailure); }, {kFakeFailure}},
      {[](ScriptJob&) -> Error { throw Error(kFakeFailure); }, {kErrorThrown, kFakeFailure}},
      {[](ScriptJob& job) { return job.GetStepControl().Succeed(), Error(); }, {}},
      {[](ScriptJob& job) {
         // Starting a step takes precedence over the success returned below: the job goes on and
         // ends with the failure of this step, which gets kJobContext in front.
         job.PerformStep(*MakeImmediateResultAction(Error(kFakeFailure)));
         return Error();
       },
       {kJobContext, kFakeFailure}},
  };
  for (const Timing timing : kTimings) {
    for (const auto& [script, codes] : cases) {
      EXPECT_EQ(CodesOf(RunJob<ScriptJob>(*MakeFakeAction(timing), script)), codes);
    }
  }
}

TEST(Steps, FailedStepReachesOnlyHandlersThatAcceptIt) {
  using enum ScriptJob::Failures;
  // If this script were called, kDefaultResult would turn up in the codes, so the lists below also
  // prove that it was not.
  const ScriptJob::Script never = [](ScriptJob&) { return Error(kDefaultResult); };
  for (const Timing timing : kTimings) {
    const auto failing = MakeFakeAction(timing, [] { return Error(kFakeFailure); });
    EXPECT_THAT(CodesOf(RunJob<ScriptJob>(*failing, never, EndTheJob)),
                ElementsAre(kJobContext, kFakeFailure));
    for (const auto failures : {GoToStep, GoToFailureHandler}) {
      // Recover supplies kOtherFailure, and the failure it received follows as the reason.
      EXPECT_THAT(CodesOf(RunJob<ScriptJob>(*failing, never, failures)),
                  ElementsAre(kOtherFailure, kJobContext, kFakeFailure));
    }
  }
}

TEST(Steps, FailureAfterStartingAStepIsReportedAndNotDelivered) {
  const AssertionCapture assertions;
  // The script has already started a second step when it returns its failure. That step has no
  // handler of its own, so its success ends the job, and the returned error only shows up as an
  // assertion report.
  EXPECT_SUCCESS(RunJob<ScriptJob>(*MakeSuccessAction(), [](ScriptJob& job) {
    job.PerformStep(*MakeSuccessAction());
    return Error(kFakeFailure);
  }));
  EXPECT_THAT(assertions.Reports(), ElementsAre(HasSubstr("Logic broken")));
}

TEST(Steps, IgnoredCancelStopsTheNextStep) {
  ManualAction action(ManualAction::OnCancel::Ignore);
  ResultRecorder done;
  const auto job = StartJob<RepeatJob>(done, action, 2);
  job->Cancel();
  action.Complete();
  // Two repetitions were asked for. The first one ignores the cancel and completes successfully,
  // yet the job remembers the request: it ends as cancelled and the count stays at 1.
  EXPECT_THAT(CodesOf(done.Result()), ElementsAre(kCancelled));
  EXPECT_EQ(action.CountExecutions(), 1);
}

// The first pass starts a step that completes in place, which makes the second pass due, and then
// stays until that pass has run. Returns whether it ran on another thread.
bool IsDuePassForked(const std::function<void(WaitingHandler&, ResultRecorder&)>& stay) {
  WaitingHandler waiting;
  ResultRecorder recorder;
  int passes = 0;
  std::thread::id second;
  EXPECT_SUCCESS(RunJob<ScriptJob>(*MakeSuccessAction(), [&](ScriptJob& job) {
    if (++passes == 1) {
      // This step completes while the first pass is still on the stack. Unless the second pass
      // runs before the first one returns, the wait in `stay` has nothing to end it.
      job.PerformStep(*MakeSuccessAction(), &ScriptJob::Run);
      stay(waiting, recorder);
    } else {
      second = std::this_thread::get_id();
      waiting.Completed({});
      recorder.Completed({});
    }
    return Error();
  }));
  EXPECT_EQ(passes, 2);
  return second != std::this_thread::get_id();
}

TEST(Steps, DuePassIsForkedWhenItsThreadBlocksOrLingers) {
  const auto block = [](WaitingHandler& waiting, ResultRecorder&) { waiting.Wait(); };
  EXPECT_TRUE(IsDuePassForked(block));
  // The recorder runs no synchronization callbacks, so only the tick can help.
  EXPECT_TRUE(IsDuePassForked([](WaitingHandler&, ResultRecorder& recorder) { recorder.Wait(); }));

  Host::StopAsyncService();
  const NoAsyncService noService;
  // Only the second pass completes `waiting`. When it is reported on this thread, it must have run
  // from within the blocking wait.
  EXPECT_FALSE(IsDuePassForked(block));
}

// Completes in place and notes how far the stack has grown between its runs.
class DepthProbe final : public Action {
 public:
  explicit DepthProbe(int failingRun = 0) : failingRun_(failingRun) {}

  std::shared_ptr<Job> Execute(ActionHandler& handler) override {
    // The address of this call's frame serves as the measure of stack depth.
    const auto frame = reinterpret_cast<std::intptr_t>(__builtin_frame_address(0));
    // A stalled machine may let a tick move the loop to another stack.
    if (std::exchange(thread_, std::this_thread::get_id()) != std::this_thread::get_id()) {
      // A default thread id equals that of no running thread, so the first run comes here too and
      // sets the base; its growth is 0.
      base_ = frame;
    }
    // Assumes a stack that grows towards lower addresses: with a base of 0x7000 and a frame at
    // 0x6000 the growth is 0x1000, or 4096 bytes. The maximum is kept when the base moves.
    growth = std::max(growth, base_ - frame);
    // Runs count from 1, so the default failingRun_ of 0 matches none of them and the probe keeps
    // succeeding.
    return CompleteImmediately(++runs == failingRun_ ? Error(kFakeFailure) : Error(), handler);
  }

  int runs = 0;
  std::intptr_t growth = 0;

 private:
  const int failingRun_;
  std::thread::id thread_;
  std::intptr_t base_ = 0;
};

// 16384 bytes. Even a single byte left behind per run would exceed it in the shortest test here,
// which makes 20'000 runs.
constexpr std::intptr_t kFewFrames = 16 * 1024;

TEST(StackDepth, IsConstantOverAMillionStepsInPlace) {
  DepthProbe probe;
  EXPECT_SUCCESS(RunJob<RepeatJob>(probe, 1'000'000));
  EXPECT_EQ(probe.runs, 1'000'000);
  EXPECT_LT(probe.growth, kFewFrames);
}

TEST(StackDepth, IsConstantInSequencesAndCycles) {
  constexpr int kRuns = 20'000;
  const auto listed = std::make_shared<DepthProbe>();
  ActionSequence sequence;
  // The same probe is submitted each time, so all runs are measured against one base.
  for (int i = 0; i < kRuns; ++i) sequence.Submit(listed);
  EXPECT_SUCCESS(PerformAndWait(sequence));

  // A cycle goes on while its action succeeds, so the probe has to fail to end it; that failure on
  // run 20'000 is the expected result.
  const auto cycled = std::make_shared<DepthProbe>(kRuns);
  const Error end = PerformAndWait([&](ActionHandler& h) { return RunCyclically(cycled, h); });
  EXPECT_THAT(CodesOf(end), ElementsAre(kJobContext, kFakeFailure));

  for (const auto& probe : {listed, cycled}) {
    EXPECT_EQ(probe->runs, kRuns);
    EXPECT_LT(probe->growth, kFewFrames);
  }
}

class JudgedJob final : public OneStepJob {
 public:
  JudgedJob(Action& action, bool throws) : action_(action), throws_(throws) {}
  void Start(ActionHandler& handler) { OneStepJob::Start(action_, handler); }

 private:
  // Returns and throws different codes, so that the test can tell which way the answer came.
  Error Completed() override { return throws_ ? throw Error(kFakeFailure) : Error(kOtherFailure); }

  Action& action_;
  const bool throws_;
};

// A failed action bypasses Completed: its own codes arrive with kJobContext and without
// kOtherFailure. After a success, Completed alone decides, and what it throws arrives as the bare
// kFakeFailure.
TEST(OneStepJob, JudgesOnlyASuccessfulAction) {
  for (const Timing timing : kTimings) {
    const auto failing = MakeFakeAction(timing, [] { return Error(kFakeFailure); });
    EXPECT_THAT(CodesOf(RunJob<JudgedJob>(*failing, false)),
                ElementsAre(kJobContext, kFakeFailure));
    EXPECT_THAT(CodesOf(RunJob<JudgedJob>(*MakeFakeAction(timing), false)),
                ElementsAre(kOtherFailure));
    EXPECT_THAT(CodesOf(RunJob<JudgedJob>(*MakeFakeAction(timing), true)),
                ElementsAre(kFakeFailure));
  }
}

// Overrides the first and the third action; the second step is the test's.
class DeclaredJob final : public BaseMethodComposition<DeclaredJob> {
 public:
  // With skipFirst the job begins at SecondStep, so FirstAction is not run and '1' is missing from
  // the log. The log is held by reference and must outlive the job.
  DeclaredJob(std::string& log, Timing timing, std::function<Step()> second, bool skipFirst)
      : BaseMethodComposition(skipFirst ? &DeclaredJob::SecondStep : &DeclaredJob::FirstStep),
        log_(log),
        timing_(timing),
        second_(std::move(second)) {}

  using BaseMethodComposition::ThirdStep;

 private:
  std::shared_ptr<Job> FirstAction(ActionHandler& handler) override {
    return Mark(log_, '1', {}, timing_)->Execute(handler);
  }
  // The record is built when this step is reached, not when the job is constructed.
  Step SecondStep() override { return second_(); }
  std::shared_ptr<Job> ThirdAction(ActionHandler& handler) override {
    return Mark(log_, '3', {}, timing_)->Execute(handler);
  }

  std::string& log_;
  const Timing timing_;
  const std::function<Step()> second_;
};

TEST(MethodComposition, FollowsTheStepRecords) {
  using Step = DeclaredJob::Step;
  const auto third = &DeclaredJob::ThirdStep;
  std::string log;
  // A record without an action goes straight to `next`, and an empty one ends the job
  // successfully. A failing action stops the job before `next`: the third case logs "12" when the
  // first step runs, not "123". An error in the record wins over `next`, and a thrown error gives
  // the same codes as a returned one.
  const std::tuple<std::function<Step()>, std::string, Codes> cases[] = {
      {[&] { return Step{.next = third}; }, "3", {}},
      {[&] { return Step{.actionObject = Mark(log, '2'), .next = third}; }, "23", {}},
      {[&] { return Step{.actionObject = Mark(log, '2', Error(kFakeFailure)), .next = third}; },
       "2",
       {kJobContext, kFakeFailure}},
      {[] { return Step{}; }, "", {}},
      {[] { return Step{.error = GetStepsFinishedError()}; }, "", {}},
      {[&] { return Step{.next = third, .error = Error(kFakeFailure)}; }, "", {kFakeFailure}},
      {[]() -> Step { throw Error(kFakeFailure); }, "", {kFakeFailure}},
  };
  for (const auto& [second, marks, codes] : cases) {
    for (const Timing timing : kTimings) {
      for (const bool skipFirst : {false, true}) {
        // One log serves all the jobs, so marks of the previous one must go first.
        log.clear();
        EXPECT_EQ(CodesOf(RunJob<DeclaredJob>(log, timing, second, skipFirst)), codes);
        EXPECT_EQ(log, (skipFirst ? "" : "1") + marks);
      }
    }
  }
}

}  // namespace
}  // namespace Async
