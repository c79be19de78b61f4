#pragma once

#include "async/control/job_control.h"

namespace Async {

// The base of a job that runs one action and then judges its outcome. The job describes that
// action, so a failure reaches StepCompleted as the cause of kJobContext.
// Start is called once, on the starting thread; the result is delivered on the thread on which the
// action completes, and Cancel may come from any thread.
class OneStepJob : public BaseJob {
 public:
  void Start(Action& action, ActionHandler& outer);
  void Start(ActionFunction auto&& function, ActionHandler& outer) {
    ActionRefAdaptor action(function);
    Start(action, outer);
  }

  void Cancel() override { control_.Cancel(); }

 protected:
  // The job's result after a successful action.
  virtual Common::Error Completed() { return Common::SuccessError; }

  // The job's result: by default a failure as it is, else the answer of Completed. A Common::Error
  // thrown by either is the result too.
  virtual Common::Error StepCompleted(const Common::Error& result);

 private:
  void OnActionCompleted(const Common::Error& result);

  ActionHandler* outer_ = nullptr;
  MethodHandler<OneStepJob> handler_{*this, &OneStepJob::OnActionCompleted};
  JobControl control_;
};

}  // namespace Async
