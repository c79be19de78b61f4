#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Lists the machines that can be protected, each with its state and a description of its host.
Http::HandlerFunction GetResources;

}  // namespace ZqmRestApi
