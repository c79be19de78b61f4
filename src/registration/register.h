#pragma once

#include <memory>
#include <string>

#include "http/message/request.h"
#include "registration/outcome.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

// Registers this machine with a management server, directly or through the agent core, and answers
// 200 without a body. While another registration runs in the process, it answers 409 at once.
//
// Nothing is rolled back; the next attempt removes what a failed one left at the server. Throws
// only for a bad request body, and for an answer of the server that has an unusable shape.
ResponsePtr RegisterThreadSafe(std::unique_ptr<Http::Request> request, const std::string& agentType,
                               const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
