#include "async/core/action.h"

#include "async/errors.h"
#include "common/diagnostics/assert.h"

namespace Async {

std::shared_ptr<Job> CompleteImmediately(const Common::Error& result, ActionHandler& handler) {
  handler.Completed(result);
  return nullptr;
}

std::shared_ptr<Job> CompleteWithSuccess(ActionHandler& handler) {
  return CompleteImmediately(Common::SuccessError, handler);
}

std::shared_ptr<Job> ImmediateResultAction::Execute(ActionHandler& handler) {
  return CompleteImmediately(result_, handler);
}

std::unique_ptr<Action> MakeImmediateResultAction(const Common::Error& result) {
  return std::make_unique<ImmediateResultAction>(result);
}

std::unique_ptr<Action> MakeSuccessAction() {
  return MakeImmediateResultAction(Common::SuccessError);
}

std::shared_ptr<Job> Detail::ExecuteRequired(Action* action, ActionHandler& handler) {
  if (!ZQM_VERIFY(action != nullptr)) return CompleteImmediately(GetDefaultResultError(), handler);
  return action->Execute(handler);
}

}  // namespace Async
