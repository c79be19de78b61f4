#pragma once

#include <functional>

#include "async/core/action.h"

namespace Async {

// Evaluated each time its branch is reached, not when the branch is built.
using Condition = std::function<bool()>;

Condition AlwaysTrue();
Condition AlwaysFalse();
Condition Not(const Condition& condition);

// Executes `first` when the condition holds, else `second`. Both must be set. The condition is
// evaluated on the thread that calls Execute.
class BranchingAction final : public Action {
 public:
  BranchingAction(Condition condition, std::shared_ptr<Action> first,
                  std::shared_ptr<Action> second)
      : condition_(std::move(condition)), first_(std::move(first)), second_(std::move(second)) {}

  std::shared_ptr<Job> Execute(ActionHandler& handler) override;

 private:
  const Condition condition_;
  const std::shared_ptr<Action> first_;
  const std::shared_ptr<Action> second_;
};

}  // namespace Async
