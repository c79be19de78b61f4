#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Takes {"state": "adding" or "updating", "subject": a backup manager's plan document} or
// {"state": "removing", "subject": {"id"}}. Blocks, with no time limit, until the task engine has
// done it, and then answers 204. A failure does not take back a command that was sent.
Http::HandlerFunction PutDeployment;

}  // namespace ZqmRestApi
