#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Lists the recovery points of the resource whose item key is in the path. One slice that cannot be
// converted fails the request.
Http::HandlerFunction GetRecoveryPoints;

}  // namespace ZqmRestApi
