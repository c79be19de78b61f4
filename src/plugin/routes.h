#pragma once

#include "http/server.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// Registers every route of the API. OSL_SERVERLESS chooses between the registration routes and the
// agent core's hooks. Without the agent-core client it registers nothing and throws the lookup's
// error.
void RegisterRoutes(Http::Server::HandlerRegistry& registry,
                    const Runtime::ServiceHolder& services);

}  // namespace ZqmRestApi
