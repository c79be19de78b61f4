#pragma once

#include "http/server.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// Registers every route of the API. OSL_SERVERLESS chooses between the registration routes and the
// agent core's hooks. Without the agent-core client it registers nothing and throws the lookup's
// error.
void RegisterRoutes(Http::Server::HandlerRegistry& registry,
                    const Runtime::ServiceHolder& services);

// Stops what the handlers keep between requests, such as the retry timer of the cancel routes. The
// service's components may go once it has returned.
void StopRoutes();

}  // namespace ZqmRestApi
