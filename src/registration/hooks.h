// What the agent core calls before and after it registers or unregisters the machine by itself.
// They read neither the request nor the agent type. A Common::Error is answered, not thrown.
#pragma once

#include <memory>
#include <string>

#include "http/message/request.h"
#include "registration/outcome.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

using Hook = ResponsePtr(std::unique_ptr<Http::Request> request, const std::string& agentType,
                         const Runtime::ServiceHolder& services);

// Answers with the ZeroMQ public key to register with.
Hook PreRegisterHook;
// Takes over the agent core's gateway and has the machine's record synchronised.
Hook PostRegisterHook;

Hook PreUnregisterHook;
// Makes the machine forget its registration.
Hook PostUnregisterHook;

}  // namespace AgentRestApi
