// What a registration leaves on the machine beside its settings, and how that is taken back.
// Failures are thrown as Common::Error, and the steps before them stay done.
#pragma once

#include <string>
#include <vector>

#include "agent/configuration/records.h"
#include "agent/credentials/credential_store.h"
#include "agent/ostrel_client.h"
#include "registration/components.h"
#include "runtime/service_holder.h"

namespace Configuration::RegistrationUtils {

// Replaces the uplink of the agent configuration.
void StoreZmqConfiguration(const OstrelClient::ZmqCommunication& endpoint,
                           const std::vector<std::string>& furtherAddresses,
                           const Runtime::ServiceHolder& services, const char* logPrefix);

void EnsureTenantProfile(const Common::String& tenantName, const Common::String& tenantPath,
                         const Runtime::ServiceHolder& services, const char* logPrefix);

// Records a cloud server in the registry, for online backup, and in the agent configuration.
void StoreServerConfiguration(const Http::ServerAddress& server, const Common::String& login,
                              const Runtime::ServiceHolder& services, const char* logPrefix);

// Removes the settings, the uplink, the configuration objects and the credentials, in this order.
void RemoveStoredRegistration(const Runtime::ServiceHolder& services, const char* logPrefix);

}  // namespace Configuration::RegistrationUtils

namespace AgentRestApi {

inline ZQM::Registration::AgentRegistration& GetAgentRegistration(
    const Runtime::ServiceHolder& services) {
  return *services.GetComponent<ZQM::Registration::AgentRegistration>(
      Runtime::ComponentId::AgentRegistration);
}

// Empty while no client is stored.
AccountServer::Client::ServiceAccountClient LoadStoredClient(
    const Runtime::ServiceHolder& services);

// The agent's ZeroMQ keys. A configuration without a public key gets the service's pair first.
Msp::Agent::Dto::ZmqConfig EnsureZmqConfiguration(const Runtime::ServiceHolder& services);

// When the setting "jvr" asks for it, points the agent core's forward proxy at the gateway.
void PinGatewayIfEnabled(const OstrelClient::ZmqCommunication& gateway);

}  // namespace AgentRestApi
