#pragma once

#include <optional>
#include <string>

#include "agent/ostrel_client.h"
#include "host/components/token_authority.h"
#include "host/components/verified_tokens.h"
#include "host/state/secrets.h"
#include "runtime/service_holder.h"

namespace Host {

// Empty where `url` names a management server as a preset registration takes it; otherwise why
// not, in words that hide a password in it.
std::string WhyNotAServerUrl(const std::string& url);

// An agent core that checks tokens and keeps a registration of its own, across restarts.
//
// To register, it gets an access token from the management server and creates the agent record with
// it. It has no client of its own, so it goes on using that token. It calls none of the hooks.
// It keeps the tokens that it has verified (VerifiedTokens), so that a token is judged once,
// however many checks ask about it. Thread-safe: its other members are fixed at construction, and
// its state lies in the secrets and the settings, which are thread-safe.
class AgentCore final : public OstrelClient::Client {
 public:
  using Parameters = const OstrelClient::RegistrationParameters&;
  using Text = const std::string&;

  struct Registration {
    std::string url;
    Http::ServerAddress server;
    bool cloud = false;
    std::string token;
    std::string tenantId;
    std::string agentKey;
    OstrelClient::ZmqCommunication gateway;
  };

  // While it has no registration, it counts as registered with `presetUrl`, unless that is empty:
  // on premises and without a token. Its requests go through the services' transport. The tokens
  // must outlive it.
  AgentCore(StateFolder& state, Secrets& secrets, const TokenAuthority& tokens,
            const Runtime::ServiceHolder& services, const std::string& presetUrl);

  // Throws while it is not registered.
  Registration GetRegistration() const;

  Common::Error ValidateToken(Text token, const OstrelClient::ScopeCallback& onScope) override;
  // Until when the token is accepted, as ValidateToken judges it now: from that instant on, it is
  // refused. Nothing when it is refused now.
  std::optional<Common::DateTime> AcceptedUntil(Text token);

  std::string GetId() override;
  bool IsRegistered() override { return Find().has_value(); }
  std::string GetRegistrationServer() override { return Find().value_or(Registration()).url; }
  OstrelClient::ZmqCommunication GetZmqCommunication() override {
    return GetRegistration().gateway;
  }
  OstrelClient::ProxySettings GetProxySettings() override;
  bool GetConsoleFlag() override { return Find().value_or(Registration()).cloud; }

  void RegisterWithCredentials(Parameters parameters, Text login, Text password, Text zmqPublicKey,
                               Text deploymentTag) override;
  void RegisterWithToken(Parameters parameters, Text token, Text zmqPublicKey,
                         Text deploymentTag) override;
  void RegisterWithRefreshToken(Parameters parameters, Text refreshToken, Text clientId, Text uid,
                                Text zmqPublicKey, Text deploymentTag) override;
  void RefreshRegistration() override;
  std::string PrepareUnregistration(Text) override { return GetRegistration().url; }
  void Unregister(Text prepared) override;

  Http::TransportResult SendRequest(Text method, const Http::TransportRequest& request,
                                    const RemoteCallOptions& options, void* reserved) override;

 private:
  std::optional<Registration> Find() const;
  void CreateAgentRecord(Registration registration);

  const Settings& settings_;
  Secrets& secrets_;
  const Runtime::ServiceHolder services_;
  const TokenAuthority& tokens_;
  VerifiedTokens verified_;
  const std::optional<Registration> preset_;
};

}  // namespace Host
