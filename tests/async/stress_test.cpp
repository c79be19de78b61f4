// Races completions, cancel requests and handlers that destroy their job. The seed fixes what each
// round does, and the sanitizers judge the interleavings. Another seed: --gtest_random_seed=N.

#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "async/sequence/action_sequence.h"
#include "async/sequence/asynchronizer.h"
#include "async/sequence/cyclic_runner.h"
#include "async/sequence/journal.h"
#include "async/sync/gateway.h"
#include "async/sync/lazy_barrier.h"
#include "async/sync/semaphore.h"
#include "tests/async/fixtures.h"

namespace Async {
namespace {

// One call of Stress plays up to 4 * 300 = 1200 rounds.
constexpr int kThreads = 4;
constexpr int kRoundsPerThread = 300;

// One job from start to result, with the choices and the bookkeeping of its actions.
class Round {
 public:
  explicit Round(unsigned seed) : random_(seed) {}

  // The generator has no lock, so choices are drawn on the round's own thread while actions are
  // being built or cancelled, not inside running actions. This also keeps them independent of the
  // interleaving.
  unsigned Below(unsigned bound) { return random_() % bound; }

  // Completes in place, on another thread, or there but before Execute returns; may fail or throw.
  std::unique_ptr<Action> NewAction(std::function<void()> effect = [] {}) {
    // Drawn once per action, so an action that is executed repeatedly keeps its timing and its
    // fate. Of 24 fates, 0 throws, 1 fails and the other 22 succeed.
    const unsigned timing = Below(3);
    const unsigned fate = Below(24);
    return MakeAction([=, this](ActionHandler& handler) -> std::shared_ptr<Job> {
      // Thrown before the body is set up, so `effect` does not run and a NextAction is not counted
      // in ran_.
      if (fate == 0) throw Fail();
      const auto body = [=, this] {
        EXPECT_FALSE(over_) << "An action ran after the job's result.";
        effect();
        return fate == 1 ? Fail() : Error();
      };
      if (timing < 2) return RunAs(kTimings[timing], body, handler);
      // The temporary thread is joined at the end of this statement, so the handler has been
      // completed elsewhere before Execute returns. No job remains to be cancelled, hence the
      // null.
      std::jthread([&] { handler.Completed(body()); });
      return nullptr;
    });
  }

  // An action that also checks its place in the order.
  std::unique_ptr<Action> NextAction() {
    return NewAction([this, place = made_++] {
      // Places are numbered at creation. After place 1 nextPlace_ is 2, so 0 or 1 would now be
      // reported, while 3 passes because an action that throws leaves a gap. A gap in a successful
      // job is caught by comparing ran_ with made_.
      EXPECT_GE(place, nextPlace_);
      nextPlace_ = place + 1;
      ++ran_;
    });
  }

  // Starts the job, perhaps cancels it and waits for the one result, whose handler drops the job.
  Error Run(const std::function<std::shared_ptr<Job>(ActionHandler&)>& start) {
    std::mutex mutex;
    std::shared_ptr<Job> job;
    ResultRecorder done([&] {
      // Declared before the lock, hence destroyed after it: the job goes away inside its own
      // completion handler, but with the mutex already released.
      std::shared_ptr<Job> dropped;
      const std::scoped_lock lock(mutex);
      over_ = true;
      dropped.swap(job);
    });

    const unsigned cancels = Below(3);
    std::shared_ptr<Job> handle = start(done);
    // The result may have arrived during `start`. The handler has then already emptied `job`, and
    // storing the handle now would leave it a job that it no longer drops.
    if (const std::scoped_lock lock(mutex); !over_) job = handle;
    // The handle is null when `start` left nothing to cancel. Two requests for one job are among
    // the choices, and both may come after the result.
    for (unsigned i = 0; handle && i < cancels; ++i) {
      for (unsigned spins = Below(20); spins != 0; --spins) std::this_thread::yield();
      handle->Cancel();
    }
    // Gives up this thread's share before waiting, so that the handler can hold the last one and
    // destroy the job.
    handle.reset();

    const Error result = done.Wait();
    if (result.IsSuccess()) {
      // Success requires that no action failed and that everything made by NextAction ran. With
      // NewAction alone both counters stay 0.
      EXPECT_FALSE(failed_);
      EXPECT_EQ(ran_, made_);
    } else {
      // A failure must have a cause in this round: a simulated failure that really occurred, or a
      // cancel that was really requested. A cancel that comes too late may still leave a success.
      EXPECT_TRUE((failed_ && result.Contains(kFakeFailure)) ||
                  (cancels != 0 && result.Contains(kCancelled)))
          << testing::PrintToString(result);
    }
    return result;
  }

  Error Fail() {
    // Set before the error exists, so a result that carries kFakeFailure finds the flag set.
    failed_ = true;
    return Error(kFakeFailure);
  }

 private:
  std::mt19937 random_;
  std::atomic<bool> over_ = false;
  std::atomic<bool> failed_ = false;
  // Not atomic: ordered actions that overlap are a race to be reported.
  int made_ = 0;
  int ran_ = 0;
  int nextPlace_ = 0;
};

void Stress(const std::function<void(Round&)>& play) {
  // Destroying the threads joins them, so Stress returns after the last round and callers may
  // capture their locals by reference.
  std::deque<std::jthread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&play, thread] {
      // HasFailure covers the whole test, so a failure in one thread also keeps the others from
      // starting new rounds.
      for (int i = 0; i < kRoundsPerThread && !testing::Test::HasFailure(); ++i) {
        // Gives each round its own seed: with a random seed of 7, thread 2 and round 5 it is (7 *
        // 4 + 2) * 300 + 5 = 9005. Neighbouring random seeds do not overlap, since 7 covers 8400
        // to 9599.
        const unsigned seed =
            (GTEST_FLAG_GET(random_seed) * kThreads + thread) * kRoundsPerThread + i;
        SCOPED_TRACE(seed);
        Round round(seed);
        play(round);
      }
    });
  }
}

// Failed starts are traced, which would flood the output.
class AsyncStress : public testing::Test {
  const LogCapture quiet_;
};

// Exposes a bare job control as a job.
class ControlJob final : public BaseJob {
 public:
  explicit ControlJob(Action& action) : action_(action) {}
  void Start(ActionHandler& handler) { control_.Perform(action_, handler); }
  void Cancel() override { control_.Cancel(); }

 private:
  Action& action_;
  JobControl control_;
};

Error RunControlled(Round& round, Action& action) {
  return round.Run([&](ActionHandler& handler) { return StartJob<ControlJob>(handler, action); });
}

TEST_F(AsyncStress, JobControl) {
  // The temporary action lives until RunControlled returns, which is after the result, so the
  // job's reference to it stays valid.
  Stress([](Round& round) { RunControlled(round, *round.NextAction()); });
}

TEST_F(AsyncStress, StepsRunInOrderAndNoneAfterTheResult) {
  Stress([](Round& round) {
    std::deque<std::unique_ptr<Action>> actions(1 + round.Below(6));
    for (auto& action : actions) action = round.NextAction();
    std::size_t next = 0;
    // Each repetition forwards to the next action in the list. RepeatJob is given the size of the
    // list, so the index stays within it. `next` is a plain integer because steps must not
    // overlap.
    const auto step = MakeAction([&](ActionHandler& h) { return actions[next++]->Execute(h); });
    round.Run([&](ActionHandler& h) { return StartJob<RepeatJob>(h, *step, actions.size()); });
  });
}

TEST_F(AsyncStress, CyclicRunner) {
  Stress([](Round& round) {
    const auto action = round.NewAction();
    int left = round.Below(6);
    auto run = MakeAction([&](ActionHandler& handler) {
      // When `left` is used up, a simulated failure ends the cycle: with left = 2 the action runs
      // at most twice and the third run fails.
      return left-- > 0 ? action->Execute(handler) : CompleteImmediately(round.Fail(), handler);
    });
    round.Run([&](ActionHandler& handler) { return RunCyclically(std::move(run), handler); });
  });
}

TEST_F(AsyncStress, NestedSequences) {
  Stress([](Round& round) {
    Journal journal;
    for (unsigned count = round.Below(7); count != 0; --count) {
      journal.Submit(round.NextAction());
      if (round.Below(3) == 0) journal.FinishIf(AlwaysFalse());
    }
    ResultRecorder milestone;
    // Requested before the journal runs; this second observer must get the same codes as the
    // handler of the journal itself.
    const auto waiting = journal.GetResultAction()->Execute(milestone);
    const Error result = round.Run([&](ActionHandler& h) { return journal.Execute(h); });
    EXPECT_EQ(CodesOf(milestone.Wait()), CodesOf(result));
  });
}

TEST_F(AsyncStress, GatewayAdmitsOneWriterOrReadersOnlyAndSaysSoInItsResult) {
  Gateway gateway;
  // Deliberately not atomic: only the gateway's flag protects it, so two holders that should
  // exclude each other become a data race. `writes` uses relaxed order to avoid adding
  // synchronization that would hide such a race.
  int guarded = 0;
  std::atomic<int> writes = 0;
  Stress([&](Round& round) {
    const bool exclusive = round.Below(2) == 0;
    const bool releaseInHandler = round.Below(2) == 0;
    std::unique_ptr<Gateway::Flag> flag;
    const auto use = [&] {
      // There is no flag if the request failed or if the handler has already used it, so the
      // second call after Run does nothing then.
      if (!flag) return;
      EXPECT_EQ(guarded, writes.load(std::memory_order_relaxed));
      if (exclusive) guarded = writes.fetch_add(1, std::memory_order_relaxed) + 1;
      // Must follow the last access to `guarded`, because the next holder may enter at once.
      flag.reset();
    };
    ActionHandler* outer = nullptr;
    FunctionHandler granted([&](const Error& result) {
      EXPECT_EQ(result.IsSuccess(), flag != nullptr);
      if (releaseInHandler) use();
      // Comes last: Run may return as soon as it has the result, and the round's thread then
      // touches the flag itself.
      outer->Completed(result);
    });
    round.Run([&](ActionHandler& handler) {
      // Set before the request, since `granted` may be called from within the capture.
      outer = &handler;
      return exclusive ? gateway.CaptureExclusive(flag, granted)
                       : gateway.CaptureShared(flag, granted);
    });
    use();
  });
}

TEST_F(AsyncStress, BarrierEndsCleanlyReleasedOrDroppedAndRunsNothingLate) {
  Stress([](Round& round) {
    LazyBarrier barrier;
    for (unsigned count = round.Below(6); count != 0; --count) barrier.Wrap(*round.NewAction());
    // In about one round of four the barrier is destroyed without a release. Its destructor then
    // has to wait for the actions still running, because they use the round.
    if (round.Below(4) != 0) round.Run([&](ActionHandler& h) { return barrier.Release(h); });
  });
}

TEST_F(AsyncStress, Semaphore) {
  for (const int limit : {1, 2}) {
    // One semaphore is shared by all threads of a Stress call, so they compete for its one or two
    // slots.
    Semaphore semaphore(limit);
    std::atomic<int> running = 0;
    Stress([&](Round& round) {
      const auto bound = semaphore.Bind(round.NewAction([&] {
        // Counts this action in before comparing: with a limit of 2, a third action at the same
        // time would see 3. The yield lengthens the overlap.
        EXPECT_LE(++running, limit);
        std::this_thread::yield();
        --running;
      }));
      round.Run([&](ActionHandler& handler) { return bound->Execute(handler); });
    });
  }
}

struct ListReader final : ActionReader {
  std::shared_ptr<Job> Read(ActionConsumer& consumer, ActionHandler& handler) override {
    const auto produce = [this, &consumer] {
      // A refused action ends the loop by an exception, so the later ones are not offered. `end`
      // is returned only after all were accepted.
      for (auto& action : actions) consumer.Consume(action).ThrowIfFailure();
      return end;
    };
    return RunAs(timing, produce, handler);
  }

  Timing timing = Timing::InPlace;
  std::deque<std::unique_ptr<Action>> actions;
  Error end;
};

TEST_F(AsyncStress, Asynchronizer) {
  Stress([](Round& round) {
    auto reader = std::make_unique<ListReader>();
    reader->timing = kTimings[round.Below(2)];
    reader->actions.resize(round.Below(7));
    for (auto& action : reader->actions) action = round.NextAction();
    // Calling Fail also marks the round as failed, so Run accepts kFakeFailure as a cause although
    // no action produced it.
    if (round.Below(6) == 0) reader->end = round.Fail();
    round.Run([&](ActionHandler& h) { return AsynchronizeSequentially(std::move(reader), h); });
  });
}

}  // namespace
}  // namespace Async
