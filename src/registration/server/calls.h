// The requests that the management server is sent.
//
// A refusal is a failed result whose text ends with the server's body, and so is, with status 500,
// a body that is no JSON. A missing member reads as empty; one of an unusable type throws
// std::runtime_error. A failed exchange throws the transport's Common::Error.
#pragma once

#include <map>
#include <string>

#include "agent/credentials/credential_store.h"
#include "agent/ostrel_client.h"
#include "net/transport.h"
#include "registration/outcome.h"
#include "runtime/service_holder.h"

namespace AgentRestApi {

using AccountServer::Client::ServiceAccountClient;
using Form = std::map<std::string, std::string>;

// The agent types.
inline constexpr char kBackupAgent[] = "zqm";
inline constexpr char kStorageNodeAgent[] = "vkt";

struct AgentCredentials {
  std::string id;
  std::string secret;
};

struct TenantInfo {
  Common::String Id;
  Common::String Path;  // From the root down, as "/root/parent/id/".
  Common::String Name;
  Common::String OwnerLogin;
};

std::string FormEncode(const Form& form);

// Gives the URL of the cloud server that keeps the account. `server`, the transport's, is logged.
// The lookup follows no redirect to another origin.
CallResult GetRegionalServer(Http::Transport& transport, const Http::ServerAddress& server,
                             const Common::String& login);

// Gives a refresh token.
CallResult FetchRefreshToken(Http::Transport& transport, const Common::String& login,
                             const Common::String& password);

// These give an access token. Without a login, the first sends no credentials at all.
CallResult GetTokenByPassword(Http::Transport& transport, const std::string& path,
                              const Common::String& login, const Common::String& password);
CallResult GetTokenByAgentCredentials(Http::Transport& transport, const std::string& path,
                                      const AgentCredentials& agent);
CallResult GetTokenByClientCredentials(Http::Transport& transport, const std::string& path,
                                       const ServiceAccountClient& client);
CallResult ExchangeClientSecretToToken(Http::Transport& transport, const std::string& path,
                                       const std::string& form);

// Gives the id of the tenant in which this machine's agent is registered.
CallResult GetTenantOfAgent(Http::Transport& transport, const std::string& agentsPath,
                            const std::string& token);

// The next three fill their last arguments, and only on success.

CallResult RegisterClient(Http::Transport& transport, const std::string& clientsPath,
                          const std::string& agentType, const Common::String& tenantId,
                          const std::string& token, bool transient,
                          const Runtime::ServiceHolder& services, ServiceAccountClient& client,
                          Common::String& clientTenantId);

CallResult FetchTenantInfo(Http::Transport& transport, const std::string& tenantsPath,
                           const std::string& token, const Common::String& tenantId,
                           TenantInfo& tenant);

CallResult RegisterAgentOnVDL(Http::Transport& transport, const std::string& agentsPath,
                              const std::string& agentType, const std::string& token,
                              const std::string& zmqPublicKey, const Common::String& tenantId,
                              const Runtime::ServiceHolder& services,
                              OstrelClient::ZmqCommunication& gateway);

// These delete this machine's records.
CallResult DeleteAgent(Http::Transport& transport, const std::string& agentsPath,
                       const std::string& token);
CallResult DeleteStorageNode(Http::Transport& transport, const std::string& token);
CallResult DeleteClient(Http::Transport& transport, const std::string& clientsPath,
                        const std::string& token);

}  // namespace AgentRestApi
