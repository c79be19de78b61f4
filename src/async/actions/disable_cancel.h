#pragma once

#include "async/core/action.h"

namespace Async {

// The same action with a job that ignores Cancel. A failure arrives as the cause of kJobContext.
std::unique_ptr<Action> DisableCancel(std::unique_ptr<Action> inner);

}  // namespace Async
