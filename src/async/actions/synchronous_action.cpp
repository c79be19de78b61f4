#include "async/actions/synchronous_action.h"

#include "async/core/operation_description.h"
#include "async/errors.h"
#include "async/messages.h"

namespace Async {

std::shared_ptr<Job> SynchronousAction::Execute(ActionHandler& handler) {
  // The error is about the work, so it names the function that does it.
  const TextDescription description(kSynchronousActionFailed, ActionErrorKey, ActionStdExceptionKey,
                                    ActionUnknownExceptionKey,
                                    Common::LineTag::Here(__FILE__, "Perform"));
  const auto work = [this] {
    const Common::Error result = Perform();
    return result.IsFailure() ? ApplyErrorContext(result) : result;
  };
  SafeCallAndComplete(work, description, handler);
  return nullptr;
}

void SubmitComputation(ActionExecutor& executor, std::function<void()> computation,
                       std::shared_ptr<const void> holder) {
  executor.Submit(MakeSilentAction(std::move(computation), std::move(holder)));
}

}  // namespace Async
