#pragma once

#include "registration/outcome.h"
#include "registration/request.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

// Has the agent core register the machine, and takes over the gateway that it reports.
//
// An update without an address renews the agent core's registration or, if an earlier build
// registered without it, completes the request from what that build stored. Nothing is rolled back.
ResponsePtr RegisterOstrel(RegistrationRequest& request, const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
