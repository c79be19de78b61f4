#include "async/control/synchronization_fork.h"

#include "async/control/result_accumulator.h"

namespace Async {
namespace {

constexpr unsigned kMetronomePeriod = 60;

// Owns itself and the work until the work has run.
class ForkJob final : private ActionHandler {
 public:
  static void Start(Service& service, std::unique_ptr<Work> work) {
    const auto job = std::make_shared<ForkJob>();
    job->work_ = std::move(work);
    job->self_ = job;
    job->control_.Perform(
        [&](ActionHandler& handler) { return service.Execute(*job->work_, handler); }, *job);
  }

 private:
  void Completed(const Common::Error& result) override {
    const std::shared_ptr<ForkJob> self = std::move(self_);
    GetDebugTracer().Accumulate(result);
  }

  std::unique_ptr<Work> work_;
  std::shared_ptr<ForkJob> self_;
  JobControl control_;
};

}  // namespace

bool SynchronizationFork::Run(Job*) {
  ++runs_;
  if (!IsRequired()) return false;
  ++forks_;
  std::unique_ptr<Work> work = CreateWork();
  if (work && !Execute(work)) GetDebugTracer().Accumulate(work->Execute());
  return false;
}

void SynchronizationFork::ListenTo() {
  if (Service* service = GetService()) {
    Start(service->GetMetronomeFactory()->GetMetronome(kMetronomePeriod));
  }
}

bool SynchronizationFork::Execute(std::unique_ptr<Work>& work) {
  Service* const service = GetService();
  if (service == nullptr) return false;
  ForkJob::Start(*service, std::move(work));
  return true;
}

}  // namespace Async
