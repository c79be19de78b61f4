// What one step of a composed job costs when it completes in place, against one that is handed to a
// thread of the service. "switches" counts, per step, how often a thread of the process gave up its
// processor, and "moves" how often the job went on on another thread; in place both stay near 0.
// A wait for the metronome would show as 60 ms a step.

#include <sys/resource.h>

#include <thread>

#include <benchmark/benchmark.h>

#include "async/control/waiting.h"
#include "async/core/service.h"
#include "async/steps/job_composition.h"
#include "host/platform/async_service.h"

namespace {

constexpr int kStepsPerJob = 1000;

class StepsJob final : public Async::JobComposition<StepsJob> {
 public:
  StepsJob(Async::Action& step, std::int64_t& moves) : step_(step), moves_(moves) {}

  void Start(Async::ActionHandler& handler) {
    Initialize(handler);
    Next();
  }

 private:
  void Next() {
    if (std::exchange(thread_, std::this_thread::get_id()) != std::this_thread::get_id()) ++moves_;
    if (left_-- > 0) PerformStep(step_, &StepsJob::Next);
  }

  Async::Action& step_;
  std::int64_t& moves_;
  std::thread::id thread_ = std::this_thread::get_id();
  int left_ = kStepsPerJob;
};

long CountSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

void RunSteps(benchmark::State& state, Async::Action& step) {
  const long switchesBefore = CountSwitches();
  std::int64_t moves = 0;
  while (state.KeepRunningBatch(kStepsPerJob)) {
    Async::PerformAndWait([&](Async::ActionHandler& handler) {
      return Async::StartJob<StepsJob>(handler, step, moves);
    }).ThrowIfFailure();
  }
  state.counters["switches"] = {static_cast<double>(CountSwitches() - switchesBefore),
                                benchmark::Counter::kAvgIterations};
  state.counters["moves"] = {static_cast<double>(moves), benchmark::Counter::kAvgIterations};
  Host::StopAsyncService();
}

void StepInPlace(benchmark::State& state) { RunSteps(state, *Async::MakeSuccessAction()); }
BENCHMARK(StepInPlace)->UseRealTime();

void StepOnAnotherThread(benchmark::State& state) {
  const auto work = Async::MakeWork([] {});
  const auto execute = [&work](Async::ActionHandler& handler) {
    return Async::GetService()->Execute(*work, handler);
  };
  Async::ActionRefAdaptor step(execute);
  RunSteps(state, step);
}
BENCHMARK(StepOnAnotherThread)->UseRealTime();

}  // namespace
