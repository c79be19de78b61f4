#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// {"enabled": bool}, read anew for each request.
Http::HandlerFunction IsEnhancedSecurityEnabled;

}  // namespace ZqmRestApi
