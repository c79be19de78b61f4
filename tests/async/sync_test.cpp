/*
 * Checks in which order waiting requests are served, and what cancelling, throwing or destroying
 * an object in the middle does to the others. Capture and Execution each bundle a request with its
 * recorder and its job. ManualAction ends one execution per call of Complete, so tests can look at
 * the state between two events. Where a grant may come on another thread, they wait for the result
 * instead of reading it at once.
 */
#include <deque>
#include <stdexcept>
#include <thread>

#include "async/sync/gateway.h"
#include "async/sync/lazy_barrier.h"
#include "async/sync/semaphore.h"
#include "async/sync/wait_completion_handler.h"
#include "tests/async/fixtures.h"

namespace Async {
namespace {

enum Mode { kExclusive, kShared };

struct Capture {
  // The callback captures `this` and the gateway is given the flag and the recorder, so a Capture
  // must stay where it was built. The tests keep them in a deque, whose emplace_back does not move
  // existing elements.
  Capture(Gateway& gateway, Mode mode, std::function<void(Capture&)> then = nullptr)
      : done([this, then] {
          if (then) then(*this);
        }) {
    // Done in the body, when the flag and the recorder exist: a free gateway may grant during this
    // call, and `then` runs before `job` is set.
    job =
        mode == kShared ? gateway.CaptureShared(flag, done) : gateway.CaptureExclusive(flag, done);
  }

  // Members are destroyed in reverse order, so the job goes before the recorder and the flag.
  std::unique_ptr<Gateway::Flag> flag;
  ResultRecorder done;
  std::shared_ptr<Job> job;
};

TEST(Gateway, GrantsInOrderEvenAfterItIsGone) {
  std::deque<Capture> captures;
  {
    Gateway gateway;
    for (const Mode mode : {kShared, kShared, kExclusive, kShared, kShared, kExclusive}) {
      captures.emplace_back(gateway, mode);
    }
  }
  // Each string shows who holds a flag before the next release. The first two share; after one has
  // left, the exclusive request at index 2 still waits for the other, as ".x...." shows. The two
  // shared requests behind it are then let in together.
  for (const char* expected : {"xx....", ".x....", "..x...", "...xx.", "....x.", ".....x"}) {
    std::string held;
    for (const Capture& capture : captures) held += capture.flag ? 'x' : '.';
    ASSERT_EQ(held, expected);
    Capture& oldest = captures[held.find('x')];
    oldest.flag->Release();
    // Release has already passed the gateway on. Destroying the flag must not count as a second
    // release, or the last exclusive request would join the holder in "....x.".
    oldest.flag.reset();
  }
}

TEST(Gateway, CancelledRequestKeepsItsPlace) {
  Gateway gateway;
  Capture holder(gateway, kShared), cancelled(gateway, kExclusive), behind(gateway, kShared);
  cancelled.job->Cancel();
  // The holder already has its flag, so cancelling its finished request takes nothing away from
  // it.
  holder.job->Cancel();
  EXPECT_TRUE(HasCode(cancelled.done.Result(), kCancelled));
  // The cancelled request has been answered, but its exclusive place still separates two shared
  // requests that could otherwise hold the gateway together.
  EXPECT_FALSE(behind.flag);
  holder.flag.reset();
  EXPECT_TRUE(behind.flag);
  EXPECT_FALSE(cancelled.flag);
}

TEST(Gateway, GrantsThatReleaseThemselvesDoNotNest) {
  std::unique_ptr<Gateway::Flag> gate;
  // The gateway starts out held through `gate`, so all 1000 requests queue up first.
  Gateway gateway(gate);
  std::deque<Capture> captures;
  int granted = 0;
  for (int i = 0; i < 1000; ++i) {
    captures.emplace_back(gateway, kExclusive, [&granted, i](Capture& self) {
      self.flag.reset();
      // Checked after the release, which makes the next grant due. If grants nested, request 999
      // would be the first to get here and would compare 0 with 999.
      EXPECT_EQ(granted++, i);
    });
  }
  gate.reset();
  EXPECT_SUCCESS(captures.back().done.Wait());
}

TEST(Gateway, HandlerMayDestroyTheFlagThatIsBeingReleased) {
  Gateway gateway;
  Capture first(gateway, kExclusive);
  // Runs while Release of that very flag is still on the stack. Release must not touch the flag
  // afterwards, and the destruction must not let the third request in as well.
  Capture second(gateway, kExclusive, [&](Capture&) { first.flag.reset(); });
  Capture third(gateway, kExclusive);
  first.flag->Release();
  EXPECT_TRUE(second.flag);
  EXPECT_FALSE(third.flag);
  second.flag.reset();
}

TEST(Gateway, ThrowingHandlerHoldsUpNobody) {
  std::unique_ptr<Gateway::Flag> held, granted;
  Gateway gateway(held);
  FunctionHandler throwing([](const Error&) { throw Error(kFakeFailure); });
  const auto job = gateway.CaptureExclusive(granted, throwing);
  const Capture next(gateway, kExclusive);

  held.reset();
  // The flag is handed over before the handler is called, so it stays with its owner although the
  // handler threw, and the reset above returns normally.
  ASSERT_NE(granted, nullptr);
  granted.reset();
  EXPECT_TRUE(next.done.Result().IsSuccess());
}

TEST(Gateway, HandlerMayWaitForTheNextGrant) {
  for (const bool releaseElsewhere : {false, true}) {
    std::unique_ptr<Gateway::Flag> gate;
    Gateway gateway(gate);
    const auto mine = CurrentEnvironment();
    WaitingHandler nextGranted;
    Capture first(gateway, kExclusive, [&](Capture& self) {
      if (releaseElsewhere) {
        // The temporary thread is joined here, so the flag has been released elsewhere by the next
        // statement.
        std::jthread([&] { self.flag.reset(); });
        EXPECT_FALSE(self.flag);
      } else {
        self.flag.reset();
        // Waits inside the handler for the grant that its own release made due. If that grant were
        // put off until this handler returned, neither would ever happen.
        nextGranted.Wait();
      }
    });
    std::thread::id grantedOn;
    Capture second(gateway, kExclusive, [&](Capture&) {
      // The grant comes on another thread, yet the handler sees the environment in which the
      // request was made.
      EXPECT_EQ(CurrentEnvironment(), mine);
      grantedOn = std::this_thread::get_id();
      nextGranted.Completed({});
    });
    gate.reset();
    EXPECT_SUCCESS(second.done.Wait());
    EXPECT_NE(grantedOn, std::this_thread::get_id());
  }
}

TEST(LazyBarrier, ReleaseWaitsForEveryActionAndStartsAfresh) {
  LazyBarrier barrier;
  ManualAction action;
  ResultRecorder empty, failed, done;
  // With nothing to wait for, Release answers at once and returns no job.
  EXPECT_FALSE(barrier.Release(empty));
  EXPECT_SUCCESS(empty.Result());

  // The failure is returned by Wrap and reported again by the following Release, which also clears
  // it for the next batch.
  EXPECT_TRUE(barrier.Wrap(*MakeImmediateResultAction(Error(kFakeFailure))).IsFailure());
  barrier.Release(failed);
  EXPECT_THAT(CodesOf(failed.Result()), ElementsAre(kJobContext, kFakeFailure));

  for (int i = 0; i < 3; ++i) EXPECT_SUCCESS(barrier.Wrap(action));
  // One of three executions ends before the release and two after it; `done` is answered only by
  // the third.
  action.Complete();
  const auto job = barrier.Release(done);
  action.Complete();
  EXPECT_FALSE(done.IsCompleted());
  action.Complete();
  EXPECT_SUCCESS(done.Result());
}

TEST(LazyBarrier, FirstFailureCancelsTheRestAndStartsNothingMore) {
  LazyBarrier barrier;
  ManualAction action(ManualAction::OnCancel::Ignore);
  barrier.Wrap(action);
  barrier.Wrap(action);
  action.Complete(Error(kFakeFailure));
  // The failure of one execution makes the barrier cancel the other. That one ignores the request
  // and is still running.
  EXPECT_EQ(action.CountCancels(), 1);
  // Wrap now returns the first failure without executing the action, so the count stays at 2.
  EXPECT_TRUE(barrier.Wrap(action).Contains(kFakeFailure));
  EXPECT_EQ(action.CountExecutions(), 2);

  ResultRecorder done;
  const auto job = barrier.Release(done);
  // The last execution also fails, but only the first failure is reported.
  action.Complete(Error(kOtherFailure));
  EXPECT_THAT(CodesOf(done.Result()), ElementsAre(kJobContext, kFakeFailure));
}

TEST(LazyBarrier, CancelAnswersAfterTheLastAction) {
  ManualAction obliging, stubborn(ManualAction::OnCancel::Ignore);
  LazyBarrier barrier;
  ResultRecorder atOnce, later, released;
  barrier.Wrap(obliging);
  barrier.Cancel(atOnce);
  // The obliging action ends on the cancel request, so the answer is there at once and carries
  // kCancelled.
  EXPECT_TRUE(HasCode(atOnce.Result(), kCancelled));

  barrier.Wrap(stubborn);
  const auto cancelJob = barrier.Cancel(later);
  // A cancel still being answered does not close the barrier: this action is started too, which is
  // why two completions follow.
  barrier.Wrap(stubborn);
  const auto releaseJob = barrier.Release(released);
  releaseJob->Cancel();
  EXPECT_FALSE(later.IsCompleted() || released.IsCompleted());
  stubborn.Complete();
  stubborn.Complete();
  EXPECT_SUCCESS(later.Result());
  // Both actions ended successfully, so `later` succeeds, while the release reports kCancelled
  // because its own job was cancelled.
  EXPECT_TRUE(HasCode(released.Result(), kCancelled));
}

TEST(LazyBarrier, DestructorWaitsAlsoAfterAForeignException) {
  ManualAction action(ManualAction::OnCancel::Ignore);
  bool completing = false;
  // Lives outside the block, so joining this thread is not what holds the block up; only the
  // barrier's destructor can do that.
  std::jthread completer;
  {
    LazyBarrier barrier;
    barrier.Wrap(action);
    // A range_error is not an Error and passes through Wrap to the caller. The barrier must still
    // count its actions correctly, or its destructor would wait forever or too briefly.
    EXPECT_THROW(barrier.Wrap(*MakeFakeAction(Timing::InPlace,
                                              []() -> Error { throw std::range_error("x"); })),
                 std::range_error);
    completer = std::jthread([&] {
      completing = true;
      action.Complete();
    });
  }
  EXPECT_TRUE(completing);
  EXPECT_EQ(action.CountCancels(), 1);
}

struct Execution {
  // `done` is initialized before `job` because it is declared first, and Execute needs it. What
  // Bind returned is let go after Execute, even when the execution is still queued.
  Execution(Semaphore& semaphore, std::unique_ptr<Action> action, std::function<void()> then = {})
      : done(std::move(then)), job(semaphore.Bind(std::move(action))->Execute(done)) {}

  ResultRecorder done;
  std::shared_ptr<Job> job;
};

TEST(Semaphore, AdmitsUpToItsLimitEvenAfterItIsGone) {
  // Pairs a limit with the number of actions that start at once; 0 means no limit, so all four
  // start.
  for (const auto& [limit, admitted] : {std::pair{0, 4}, {1, 1}, {2, 2}}) {
    ManualAction action;
    std::deque<Execution> executions;
    {
      Semaphore semaphore(limit);
      for (int i = 0; i < 4; ++i) executions.emplace_back(semaphore, action.Ref());
    }
    for (int i = 0; i < 4; ++i) {
      // Each completion lets one more in, though it is a failure and the semaphore is gone. A
      // limit of 2 gives the counts 2, 3, 4, 4.
      EXPECT_EQ(action.CountExecutions(), std::min(admitted + i, 4));
      action.Complete(Error(kFakeFailure));
      EXPECT_THAT(CodesOf(executions[i].done.Result()), ElementsAre(kJobContext, kFakeFailure));
    }
  }
}

TEST(Semaphore, SkipsCancelledJobsAndOutlastsAThrowingHandler) {
  SequentialSemaphore semaphore;
  ManualAction action;
  std::string log;
  FunctionHandler throwing([](const Error& result) { result.ThrowErrorCopy(); });
  const auto running = semaphore.Bind(action.Ref())->Execute(throwing);
  const Execution cancelled(semaphore, Mark(log, '!'));
  const auto mine = CurrentEnvironment();
  const Execution last(semaphore, Mark(log, 'a'), [&] { EXPECT_EQ(CurrentEnvironment(), mine); });

  cancelled.job->Cancel();
  EXPECT_THAT(CodesOf(cancelled.done.Result()), ElementsAre(kCancelled));
  // Cancelling on another thread makes the waiting action start there, after the handler has
  // thrown. Its own handler must still see `mine`. The thread is joined before the log is read.
  std::jthread([&] { running->Cancel(); });
  EXPECT_EQ(log, "a");
}

TEST(Semaphore, ForeignExceptionCostsNoSlotAndNoCompletion) {
  SequentialSemaphore semaphore;
  const auto throwing = [] {
    return MakeAction([](ActionHandler&) -> std::shared_ptr<Job> { throw std::range_error(""); });
  };
  ResultRecorder never;
  // An action that starts at once lets its exception reach the caller of Execute, and the handler
  // is not called. The slot is returned, as the start of `first` shows.
  EXPECT_THROW(semaphore.Bind(throwing())->Execute(never), std::range_error);
  EXPECT_FALSE(never.IsCompleted());

  ManualAction first;
  std::string log;
  const Execution running(semaphore, first.Ref());
  ASSERT_EQ(first.CountExecutions(), 1);
  const Execution queued(semaphore, throwing());
  const Execution last(semaphore, Mark(log, 'a'));
  first.Complete();
  // A queued action has no caller left to catch its exception, so the handler is told instead and
  // the next action still runs.
  EXPECT_THAT(CodesOf(queued.done.Result()), ElementsAre(kJobContext, kUnknownExceptionThrown));
  EXPECT_EQ(log, "a");
}

TEST(Semaphore, NewcomerDoesNotOvertakeWhileTheQueueIsAboutToBeServed) {
  SequentialSemaphore semaphore;
  ManualAction first;
  std::string log;
  std::deque<Execution> executions;
  // An action is destroyed after it has been counted out and before the next one is taken.
  std::shared_ptr<void> onDestruction(
      nullptr, [&](void*) { executions.emplace_back(semaphore, Mark(log, 'c')); });
  executions.emplace_back(semaphore, first.Ref());
  // The hook is moved in, so no owner stays outside this action. A shared_ptr to null still calls
  // its deleter when the last owner goes.
  executions.emplace_back(semaphore,
                          MakeAction([hook = std::move(onDestruction)](ActionHandler& h) {
                            return CompleteWithSuccess(h);
                          }));
  executions.emplace_back(semaphore, Mark(log, 'b'));
  first.Complete();
  // The hook submits 'c' while 'b' is still queued and the slot looks free; 'c' must line up
  // behind it, not start at once.
  EXPECT_EQ(log, "bc");
}

TEST(WaitCompletionHandler, WaitersGetTheSameAnswerHoweverLateTheyCome) {
  for (const bool propagate : {false, true}) {
    // Without propagation the waiters get a success although the handler was completed with a
    // failure.
    const Codes expected = propagate ? Codes{kFakeFailure} : Codes{};
    std::string log;
    ResultRecorder target([&] { log += 't'; }), cancelled;
    ResultRecorder first([&] { log += '1'; }), second([&] { log += '2'; });
    WaitCompletionHandler handler;
    handler.SetHandler(&target);
    handler.SetResultPropagation(propagate);
    {
      const auto firstJob = handler.CreateWaitAction()->Execute(first);
      // Cancelled while it stands between two others: it is answered with kCancelled, and neither
      // of them is affected.
      handler.CreateWaitAction()->Execute(cancelled)->Cancel();
      const auto secondJob = handler.CreateWaitAction()->Execute(second);
      EXPECT_TRUE(HasCode(cancelled.Result(), kCancelled));

      handler.Completed(Error(kFakeFailure));
      EXPECT_EQ(CodesOf(second.Wait()), expected);
      // The target comes before the waiters, which follow in the order in which they began to
      // wait.
      EXPECT_EQ(log, "t12");
      EXPECT_EQ(CodesOf(PerformAndWait(*handler.CreateWaitAction())), expected);
    }
    EXPECT_EQ(CodesOf(PerformAndWait(*handler.CreateWaitAction())), expected);
  }
}

}  // namespace
}  // namespace Async
