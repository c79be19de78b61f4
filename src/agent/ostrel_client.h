// The service's client of the local agent core, `ostrel`: ComponentId::AgentCoreClient.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/error/error.h"
#include "net/proxy_settings.h"
#include "net/transport_records.h"
#include "runtime/remote_call_options.h"
#include "runtime/service_holder.h"

namespace OstrelClient {

struct RegistrationParameters {
  std::string Address;   // The management server as "host:port".
  std::string TenantId;  // May be empty.
  bool Cloud = false;
  bool Flag = true;
  std::string Extra;
};

// The ZeroMQ endpoint of the registered agent.
struct ZmqCommunication {
  std::string PublicKey;
  std::string Host;
  std::uint32_t Port = 0;
};

// Receives one scope entry of a token. False ends the listing.
using ScopeCallback = std::function<bool(const std::string& tenantId, const std::string& service,
                                         const std::string& resource, const std::string& role)>;

// Thread-safe. Texts are UTF-8. Unless an operation returns its error, it throws Common::Error.
class Client {
 public:
  virtual ~Client() = default;

  // Fails unless the bearer token is genuine and current; else lists its scope entries in order.
  virtual Common::Error ValidateToken(const std::string& token, const ScopeCallback& onScope) = 0;

  // The agent core's machine id, in lower case.
  virtual std::string GetId() = 0;
  virtual bool IsRegistered() = 0;
  // Empty while not registered.
  virtual std::string GetRegistrationServer() = 0;
  virtual ZmqCommunication GetZmqCommunication() = 0;
  virtual ProxySettings GetProxySettings() = 0;
  // Decides the form of the link to the console's login page.
  virtual bool GetConsoleFlag() = 0;

  virtual void RegisterWithCredentials(const RegistrationParameters& parameters,
                                       const std::string& login, const std::string& password,
                                       const std::string& zmqPublicKey,
                                       const std::string& deploymentTag) = 0;
  virtual void RegisterWithToken(const RegistrationParameters& parameters, const std::string& token,
                                 const std::string& zmqPublicKey,
                                 const std::string& deploymentTag) = 0;
  virtual void RegisterWithRefreshToken(const RegistrationParameters& parameters,
                                        const std::string& refreshToken,
                                        const std::string& clientId, const std::string& uid,
                                        const std::string& zmqPublicKey,
                                        const std::string& deploymentTag) = 0;
  // Renews the registration at the same server.
  virtual void RefreshRegistration() = 0;
  // Called before the local clean-up. The result is the argument of Unregister.
  virtual std::string PrepareUnregistration(const std::string& hint) = 0;
  virtual void Unregister(const std::string& prepared) = 0;

  // Sends the request, on the agent's behalf, to the server that it is registered with.
  // `reserved` is always null.
  virtual Http::TransportResult SendRequest(const std::string& method,
                                            const Http::TransportRequest& request,
                                            const RemoteCallOptions& options, void* reserved) = 0;
};

// Throws the service holder's errors.
inline Client& GetClient(const Runtime::ServiceHolder& services) {
  return *services.GetComponent<Client>(Runtime::ComponentId::AgentCoreClient);
}

}  // namespace OstrelClient
