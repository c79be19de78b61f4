#pragma once

#include "async/core/action.h"

namespace Async {

// Accepts actions to run.
class ActionExecutor {
 public:
  virtual ~ActionExecutor() = default;
  virtual void Submit(std::shared_ptr<Action> action) = 0;
};

}  // namespace Async
