#pragma once

#include <atomic>

#include "async/control/job_control.h"
#include "async/control/tail_recursion.h"

namespace Async {

// What a composed job does once a step has completed.
class StepHandler {
 public:
  virtual ~StepHandler() = default;

  // Either starts the next step (or calls StepControl::Succeed), returns success and does not touch
  // the job again, or ends the job with what it returns; kStepsFinished then counts as success.
  // A Common::Error that it throws ends the job as the cause of kErrorThrown.
  virtual Common::Error Handle(const Common::Error& previous) = 0;

  // True for a handler that also runs after a failed step.
  virtual bool AcceptsResult() const = 0;
};

// Runs the steps of a composed job one at a time and reports the job's result exactly once. Steps
// that complete in place run in a loop. Always owned by a std::shared_ptr.
//
// Threads: a step may complete on any thread, and its handler runs there or on the thread that
// performed the step. A handler starts at most one next step and leaves the job alone after that,
// so no two threads touch the job at once; Cancel may come from any thread.
class StepControl final : public std::enable_shared_from_this<StepControl>,
                          private ActionHandler,
                          private TailRecursionController {
 public:
  // Once, before the first step. The failure handler, if any, gets the failures that no step's
  // handler accepts. The describer, if any, wraps every failed step in kJobContext.
  void Initialize(ActionHandler* finalHandler, StepHandler* failureHandler,
                  const DescriptiveEntity* describer);

  // Without a handler the step's result ends the job.
  void PerformStep(Action& action, StepHandler* handler);
  void PerformStep(ActionFunction auto&& function, StepHandler* handler) {
    ActionRefAdaptor action(function);
    PerformStep(action, handler);
  }

  // Ends the job with success.
  void Succeed() { Finish(Common::SuccessError); }

  // Cancels the running step or, failing that, the next one.
  void Cancel() { control_.Cancel(); }

 private:
  using Counter = std::atomic<std::int64_t>;

  void Completed(const Common::Error& result) override;
  std::shared_ptr<void> GetLifeHolder() override { return shared_from_this(); }
  void Process() override { Run(); }

  void Finish(const Common::Error& result);
  void Run();

  JobControl control_;
  ActionHandler* finalHandler_ = nullptr;
  StepHandler* failureHandler_ = nullptr;
  const DescriptiveEntity* describer_ = nullptr;
  Common::Error stepResult_;
  StepHandler* currentHandler_ = nullptr;
  // Counts passes, started steps and endings: it tells a pass whether its handler moved the job on.
  Counter stepCounter_ = 0;
};

namespace Detail {

// The result of a job whose last step handler gave this answer.
const Common::Error& ToJobResult(const Common::Error& answer);

}  // namespace Detail
}  // namespace Async
