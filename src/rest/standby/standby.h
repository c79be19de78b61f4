#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Takes and answers {"standby": boolean}. Standby is entered only when no add-on reports an issue;
// the task engine is told the outcome either way.
Http::HandlerFunction ChangeStandbyState;

}  // namespace ZqmRestApi
