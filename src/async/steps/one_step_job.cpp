#include "async/steps/one_step_job.h"

namespace Async {

void OneStepJob::Start(Action& action, ActionHandler& outer) {
  outer_ = &outer;
  control_.Perform(action, handler_, this);
}

Common::Error OneStepJob::StepCompleted(const Common::Error& result) {
  return result.IsFailure() ? result : Completed();
}

void OneStepJob::OnActionCompleted(const Common::Error& result) {
  Common::Error answer;
  try {
    answer = StepCompleted(result);
  } catch (const Common::Error& thrown) {
    // The job control would only trace it, and the outer handler would wait for ever.
    answer = thrown;
  }
  outer_->Completed(answer);
}

}  // namespace Async
