#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Switches remote management off, unless it is off already.
Http::HandlerFunction DeactivateDwip;

}  // namespace ZqmRestApi
