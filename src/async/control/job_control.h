#pragma once

#include <atomic>

#include "async/core/action.h"

namespace Async {

// Runs one action at a time and delivers exactly one result for it, in whatever order and on
// whichever threads the completion, a cancel request and the return from Execute arrive.
//
// Lock-free. The result is delivered only after Execute and Job::Cancel have returned. The handler
// may start the next run or destroy this object from inside its call; a Common::Error that it
// throws is traced. The run's job is released after the handler has returned.
class JobControl : private ActionHandler {
 public:
  JobControl();
  // Not during a run.
  ~JobControl() override;

  // Starts a run; none may be under way. With a describer, a failure that the action reports
  // arrives as the cause of kJobContext. A Common::Error thrown by Execute arrives as the cause of
  // kErrorThrown; any other exception leaves this call, and no result follows.
  void Perform(Action& action, ActionHandler& handler,
               const DescriptiveEntity* describer = nullptr);
  void Perform(ActionFunction auto&& function, ActionHandler& handler,
               const DescriptiveEntity* describer = nullptr) {
    ActionRefAdaptor action(function);
    Perform(action, handler, describer);
  }

  // From any thread at any time. A request that no result honours with kCancelled stays pending:
  // the next Perform delivers kCancelled without executing its action. That is how cancelling a
  // job of many steps also stops the later ones.
  void Cancel();

 private:
  enum class State : std::uint64_t;

  void Completed(const Common::Error& result) override;

  bool PreventiveCancel();
  void FailPerform(const Common::Error& error);
  void JobCreated(Job* job);
  Common::Error ApplyErrorContext(const Common::Error& result) const;
  void CancelJob(Job* job, State cancelling, State completedMeanwhile);
  void FinishCancelledRun(State from);
  void FinishRun(Common::Error result);
  bool Change(State from, State to);

  std::atomic<State> state_;
  ActionHandler* handler_ = nullptr;
  const DescriptiveEntity* describer_ = nullptr;
  Common::Error result_;
  std::shared_ptr<Job> job_;
};

}  // namespace Async
