#include "async/actions/branching.h"

namespace Async {

Condition AlwaysTrue() {
  return [] { return true; };
}

Condition AlwaysFalse() {
  return [] { return false; };
}

Condition Not(const Condition& condition) { return std::not_fn(condition); }

std::shared_ptr<Job> BranchingAction::Execute(ActionHandler& handler) {
  // Copies, since the condition or the handler may destroy this action.
  const Condition condition = condition_;
  const std::shared_ptr<Action> first = first_;
  const std::shared_ptr<Action> second = second_;
  return Detail::ExecuteRequired((condition() ? first : second).get(), handler);
}

}  // namespace Async
