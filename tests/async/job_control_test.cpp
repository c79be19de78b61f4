#include <optional>

#include "async/control/delegating_action_handler.h"
#include "async/control/metronome.h"
#include "async/control/synchronization_callback.h"
#include "async/core/operation_description.h"
#include "tests/async/fixtures.h"

namespace Async {
namespace {

struct Describer final : DescriptiveEntity {
  WorkDescription Describe() const override {
    failure.ThrowIfFailure();
    return WorkDescription(u"Counting sheep");
  }
  Error failure;
};

// What the next run delivers when its action would succeed.
Codes NextRun(JobControl& control) {
  ResultRecorder done;
  control.Perform(CompleteWithSuccess, done);
  return CodesOf(done.Result());
}

TEST(JobControl, DescriberWrapsOnlyReportedFailures) {
  Describer describer;
  const auto run = [&](auto&& action) {
    JobControl control;
    ResultRecorder done;
    control.Perform(action, done, &describer);
    return done.Result();
  };
  ImmediateResultAction failing{Error(kFakeFailure)};

  EXPECT_SUCCESS(run(CompleteWithSuccess));
  EXPECT_THAT(CodesOf(run(failing)), ElementsAre(kJobContext, kFakeFailure));
  EXPECT_EQ(run(failing).GetText(), u"Counting sheep");

  const Error thrown = run([](ActionHandler& handler) -> std::shared_ptr<Job> {
    handler.Completed({});
    throw Error(kFakeFailure);
  });
  EXPECT_THAT(CodesOf(thrown), ElementsAre(kErrorThrown, kFakeFailure));
  EXPECT_EQ(thrown.GetNumber("TraceLevel"), 1);
  EXPECT_STREQ(thrown.GetFieldNames(), "TraceLevel,$module");
  EXPECT_STREQ(thrown.GetLineTag().function, "DescribeException");

  describer.failure = Error(kOtherFailure);
  EXPECT_THAT(CodesOf(run(failing)), ElementsAre(kFakeFailure));
  EXPECT_THROW(run([](ActionHandler&) -> std::shared_ptr<Job> { throw std::range_error("x"); }),
               std::range_error);
}

TEST(JobControl, DeliversOnlyAfterExecuteAndCancelHaveReturned) {
  struct SelfCompletingJob final : BaseJob {
    void Cancel() override {
      handler->Completed(MakeCancelledError());
      EXPECT_FALSE(done->IsCompleted());
    }
    ActionHandler* handler = nullptr;
    ResultRecorder* done = nullptr;
  };

  enum class When { CompleteInExecute, CancelInExecute, CancelLater };
  for (const When when : {When::CompleteInExecute, When::CancelInExecute, When::CancelLater}) {
    JobControl control;
    std::weak_ptr<Job> weak;
    ResultRecorder done([&] { EXPECT_FALSE(weak.expired()); });
    control.Perform(
        [&](ActionHandler& handler) {
          const auto job = std::make_shared<SelfCompletingJob>();
          job->handler = &handler;
          job->done = &done;
          weak = job;
          if (when == When::CompleteInExecute) job->Cancel();
          if (when == When::CancelInExecute) control.Cancel();
          return job;
        },
        done);
    if (when == When::CancelLater) control.Cancel();
    EXPECT_THAT(CodesOf(done.Result()), ElementsAre(kCancelled));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(NextRun(control), Codes{});
  }
}

TEST(JobControl, CancelStaysPendingUntilAResultHonoursIt) {
  const std::pair<Error, Codes> cases[] = {
      {Error(), {kCancelled}},
      {Error(kFakeFailure), {kCancelled}},
      {Error(kFakeFailure).WithReason(MakeCancelledError()), {}},
  };
  for (const auto& [result, next] : cases) {
    ManualAction action(ManualAction::OnCancel::Ignore);
    JobControl control;
    ResultRecorder done;
    control.Perform(action, done);
    control.Cancel();
    control.Cancel();
    action.Complete(result);
    EXPECT_EQ(action.CountCancels(), 1);
    EXPECT_EQ(CodesOf(done.Result()), CodesOf(result));
    EXPECT_EQ(NextRun(control), next);
    EXPECT_EQ(NextRun(control), Codes{});
  }
}

TEST(JobControl, HandlerMayReuseOrDestroyItAndMayThrow) {
  const LogCapture log;
  ManualAction action;
  auto control = std::make_unique<JobControl>();
  FunctionHandler second([&](const Error&) {
    control.reset();
    throw Error(kFakeFailure, "nobody hears this");
  });
  FunctionHandler first([&](const Error&) { control->Perform(action, second); });
  control->Perform(action, first);
  action.Complete();
  action.Complete();
  EXPECT_FALSE(control);
  EXPECT_THAT(log.Text(), HasSubstr("nobody hears this"));
}

TEST(JobControl, ReportsBrokenRules) {
  const AssertionCapture assertions;
  EXPECT_SUCCESS(PerformAndWait([](ActionHandler& handler) {
    handler.Completed({});
    return CompleteWithSuccess(handler);
  }));
  ManualAction action;
  ResultRecorder never;
  JobControl().Perform(action, never);
  EXPECT_THAT(assertions.Reports(), ElementsAre(HasSubstr("Second Completed() called."),
                                                HasSubstr("Premature JobControl destruction.")));
}

TEST(OperationDescription, GivesAnErrorForEachKindOfException) {
  const TextDescription text(kOtherFailure, "error", "std: {0}", u"unknown");
  EXPECT_EQ(text.DescribeStdException(std::range_error("é")).GetText(), u"std: é");
  EXPECT_EQ(text.DescribeUnknownException().GetText(), u"unknown");

  struct Throwing final : OperationDescription {
    Error DescribeException(const Error&) const override { throw Error(kOtherFailure); }
    Error DescribeStdException(const std::exception&) const override { throw Error(kOtherFailure); }
    Error DescribeUnknownException() const override { throw Error(kOtherFailure); }
  } throwing;
  const auto fail = []() -> Error { throw Error(kFakeFailure); };
  EXPECT_THAT(CodesOf(SafeCall(fail, text)), ElementsAre(kOtherFailure, kFakeFailure));
  EXPECT_THAT(CodesOf(SafeCall(fail, throwing)), ElementsAre(kFakeFailure));
  EXPECT_TRUE(HasCode(SafeOperationDescription(throwing).DescribeUnknownException(), 0xFFF2));
}

TEST(DelegatingActionHandler, ForwardsWhatTranslateThrowsWithTheResultAsCause) {
  struct Throwing final : DelegatingActionHandler {
    Error Translate(const Error&) override { throw Error(kOtherFailure); }
  } handler;
  {
    const AssertionCapture assertions;
    handler.Completed({});
    EXPECT_THAT(assertions.Reports(), ElementsAre(HasSubstr("Invalid Delegating")));
  }
  ResultRecorder done;
  handler.SetHandler(&done);
  handler.Completed(Error(kFakeFailure));
  EXPECT_THAT(CodesOf(done.Result()), ElementsAre(kOtherFailure, kFakeFailure));
}

struct MarkingCallback final : ScopedSynchronizationCallback {
  MarkingCallback(std::string& target, char letter) : log(target), mark(letter) {}
  bool Run(Job*) override {
    log += mark;
    return stops;
  }
  std::string& log;
  const char mark;
  bool stops = false;
};

TEST(Waiting, RunsTheThreadsCallbacksNewestFirst) {
  for (const bool withService : {true, false}) {
    std::optional<NoAsyncService> noService;
    if (!withService) noService.emplace();
    std::string log;
    const auto wait = [&log] {
      Synchronizer synchronizer;
      synchronizer.Completed(Error(kFakeFailure));
      EXPECT_TRUE(HasCode(synchronizer.Wait(), kFakeFailure));
      return std::exchange(log, {});
    };
    {
      MarkingCallback older(log, 'a');
      {
        MarkingCallback newer(log, 'b');
        EXPECT_EQ(wait(), "ba");
        newer.stops = true;
        EXPECT_EQ(wait(), "b");
        newer.AdjustSuppression(1);
        EXPECT_EQ(wait(), "");
      }
      EXPECT_EQ(wait(), "") << "the suppression was handed back";
      older.AdjustSuppression(-1);
      EXPECT_EQ(log, "a") << "the missed request is made up for";
    }
    EXPECT_EQ(GetSynchronizationCallbackStorage()->GetTop(), nullptr);
  }
}

TEST(MetronomeListener, HearsOneTickUnlessStopped) {
  struct ManualMetronome final : Metronome {
    std::shared_ptr<Job> Wait(ActionHandler& handler) override { return waits.Execute(handler); }
    ManualAction waits;
  } metronome;
  struct Listener final : MetronomeListener {
    void OnTick() override { ++ticks; }
    int ticks = 0;
  };

  for (const int ticks : {0, 1}) {
    Listener listener;
    listener.Stop();
    EXPECT_TRUE(listener.Start(&metronome));
    if (ticks != 0) metronome.waits.Complete();
    listener.Stop();
    EXPECT_EQ(listener.ticks, ticks);

    const AssertionCapture assertions;
    EXPECT_FALSE(listener.Start(&metronome));
    EXPECT_THAT(assertions.Reports(), ElementsAre(HasSubstr("Metronome logic broken.")));
  }
}

}  // namespace
}  // namespace Async
