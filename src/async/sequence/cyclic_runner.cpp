/*
 * Repeats one action until it fails. Start enters the processing loop, Process performs the
 * action, and Completed either requests another round or hands the failure to the outer handler,
 * which ends the job.
 */
#include "async/sequence/cyclic_runner.h"

#include "async/control/job_control.h"
#include "async/control/tail_recursion.h"
#include "async/messages.h"

namespace Async {
namespace {

class CyclicRunner final : public BaseJob,
                           public std::enable_shared_from_this<CyclicRunner>,
                           private ActionHandler,
                           private TailRecursionController {
 public:
  explicit CyclicRunner(std::shared_ptr<Action> action) : action_(std::move(action)) {}

  void Start(ActionHandler& handler) {
    handler_ = &handler;
    RunProcessing();
  }

  WorkDescription Describe() const override { return WorkDescription(CyclicJobKey); }
  void Cancel() override { control_.Cancel(); }

 private:
  std::shared_ptr<void> GetLifeHolder() override { return shared_from_this(); }
  void Process() override { control_.Perform(*action_, *this, this); }

  void Completed(const Common::Error& result) override {
    // Stop codes get no special treatment here and arrive as failures, unlike in a sequence.
    if (result.IsFailure()) return handler_->Completed(result);
    // Performing the action directly from here would nest the rounds of an action that completes
    // in place.
    RequestProcessing();
  }

  // The same object is executed in every round, so it must bear repeated execution.
  const std::shared_ptr<Action> action_;
  ActionHandler* handler_ = nullptr;
  JobControl control_;
};

}  // namespace

std::shared_ptr<Job> RunCyclically(std::shared_ptr<Action> action, ActionHandler& handler) {
  return StartJob<CyclicRunner>(handler, std::move(action));
}

}  // namespace Async
