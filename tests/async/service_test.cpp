#include <atomic>
#include <deque>
#include <latch>
#include <thread>

#include "async/core/environment.h"
#include "tests/async/fixtures.h"

namespace Async {
namespace {

TEST(AsyncService, StartsAWorkAlthoughAllItsThreadsAreBlocked) {
  std::deque<ResultRecorder> results(24);
  std::latch allRunning(results.size());
  const auto work = MakeWork([&] { allRunning.arrive_and_wait(); });
  for (ResultRecorder& result : results) GetService()->Execute(*work, result);
  for (ResultRecorder& result : results) EXPECT_SUCCESS(result.Wait());
}

TEST(AsyncService, WhatAWorkThrowsIsItsResult) {
  const std::pair<std::function<void()>, std::uint32_t> cases[] = {
      {[] { throw Error(kFakeFailure); }, kFakeFailure},
      {[] { throw std::range_error("x"); }, kStdExceptionThrown},
      {[] { throw 1; }, kUnknownExceptionThrown},
  };
  for (const auto& [body, code] : cases) {
    const auto work = MakeWork(body);
    ResultRecorder done;
    GetService()->Execute(*work, done);
    EXPECT_TRUE(HasCode(done.Wait(), code));
  }
}

TEST(AsyncService, MetronomeWaitEndsByTickCancelOrStop) {
  MetronomeFactory& factory = *GetService()->GetMetronomeFactory();
  Metronome& hourly = *factory.GetMetronome(3'600'000);
  // The second round finds the service stopped.
  for (int round = 0; round < 2; ++round) {
    ResultRecorder ticked, cancelled, stopped;
    const auto tickedJob = factory.GetMetronome(1)->Wait(ticked);
    EXPECT_SUCCESS(ticked.Wait());
    tickedJob->Cancel();

    hourly.Wait(cancelled)->Cancel();
    EXPECT_TRUE(HasCode(cancelled.Result(), kCancelled));

    hourly.Wait(stopped);
    Host::StopAsyncService();
    EXPECT_TRUE(HasCode(stopped.Result(), kCancelled));
  }
}

TEST(AsyncService, StopWaitsForWorksThatWorksStart) {
  int left = 200;
  FunctionHandler ignore([](const Error&) {});
  std::unique_ptr<Work> work;
  work = MakeWork([&] {
    if (--left > 0) GetService()->Execute(*work, ignore);
  });
  GetService()->Execute(*work, ignore);
  Host::StopAsyncService();
  EXPECT_EQ(left, 0);
}

TEST(Environment, IsCarriedToTheCompletingThreadAndRestored) {
  const auto mine = CurrentEnvironment();
  std::shared_ptr<ThreadEnvironment> theirs;
  FunctionHandler delegate([&](const Error& result) {
    {
      const ThreadEnvironmentScope nested(GetService()->GetExecutor(), theirs);
      EXPECT_EQ(CurrentEnvironment(), theirs);
    }
    EXPECT_EQ(CurrentEnvironment(), mine);
    result.ThrowIfFailure();
  });
  EnvironmentPreservingHandler handler(delegate);
  std::jthread([&] {
    theirs = CurrentEnvironment();
    EXPECT_NE(theirs, mine);
    EXPECT_ERROR(handler.Completed(Error(kFakeFailure)), kFakeFailure);
    EXPECT_EQ(CurrentEnvironment(), theirs);
  });
}

}  // namespace
}  // namespace Async
