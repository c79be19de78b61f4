// The two ways to the management server. Failures are thrown as Common::Error.
#pragma once

#include <memory>

#include "net/transport.h"
#include "registration/request.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

// The service's factory, brought up to date with the machine's settings.
Http::TransportFactory& GetRefreshedTransportFactory(const Runtime::ServiceHolder& services);

// A transport of that factory.
std::shared_ptr<Http::Transport> MakeServerTransport(const Http::ServerAddress& server,
                                                     const Runtime::ServiceHolder& services);

// The plug-in's own transport to the request's server, which it trusts as the request says.
std::shared_ptr<Http::Transport> MakeOnPremiseTransport(const RegistrationRequest& request,
                                                        const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
