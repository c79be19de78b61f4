#pragma once

#include "registration/outcome.h"
#include "registration/request.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

// Registers by talking to the management server, and completes the request as it goes.
//
// A refusal of the server is passed on with its status. A Common::Error is answered with 503 or
// 500, and empties the registration settings, those of an earlier registration too.
ResponsePtr RegisterDirectly(RegistrationRequest& request, const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
