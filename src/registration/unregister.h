#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "registration/outcome.h"
#include "registration/request.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

// How much a registration has left on the machine, which tells the build that made it.
enum class RegistrationVersion : std::int32_t {
  None = 0,
  AddressOnly = 1,
  ClientSecret = 2,
  Current = 3,  // With the token that may delete the client.
};

// Logs it too. Throws Common::Error.
RegistrationVersion GetRegistrationVersion(const Runtime::ServiceHolder& services,
                                           const char* logPrefix);

// Answers the DELETE request: 204, or 200 when the agent core does the work.
ResponsePtr Unregister(std::unique_ptr<Http::Request> request, const std::string& agentType,
                       const Runtime::ServiceHolder& services);

// Removes the agent and the client at the server, or at the stored one for an empty address, and
// answers 204. The machine forgets the registration last, so a failed attempt can be repeated. The
// request's token serves where the machine has none. Throws Common::Error.
ResponsePtr Unregister(const RegistrationRequest& request, const Runtime::ServiceHolder& services,
                       Http::ServerAddress server);

// Makes the machine forget its registration; the server is not told. Throws Common::Error.
void UnregisterAgent(const char* logPrefix, const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
