#pragma once

#include "async/core/action.h"

namespace Async {

// Executes the action again and again while it succeeds. The handler gets the first failure, which
// after Cancel is the cancellation, and never success.
std::shared_ptr<Job> RunCyclically(std::shared_ptr<Action> action, ActionHandler& handler);

}  // namespace Async
