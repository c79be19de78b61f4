#pragma once

#include "async/core/action.h"

namespace Async {

// Accepts actions to run, from any thread; they run on the executor's own.
class ActionExecutor {
 public:
  virtual ~ActionExecutor() = default;
  virtual void Submit(std::shared_ptr<Action> action) = 0;
};

}  // namespace Async
