#pragma once

#include "agent/ostrel_client.h"
#include "host/components/token_authority.h"
#include "host/state/state_folder.h"

namespace Host {

// An agent core that has no management server. It checks tokens; it is not registered, and what
// needs a server or a registration fails.
class AgentCore final : public OstrelClient::Client {
 public:
  explicit AgentCore(StateFolder& state) : settings_(state.GetSettings()), tokens_(state.Path()) {}

  Common::Error ValidateToken(const std::string& token,
                              const OstrelClient::ScopeCallback& onScope) override;

  std::string GetId() override;
  bool IsRegistered() override { return false; }
  std::string GetRegistrationServer() override { return {}; }
  OstrelClient::ZmqCommunication GetZmqCommunication() override { ThrowNoServer(); }
  OstrelClient::ProxySettings GetProxySettings() override { return {}; }
  bool GetConsoleFlag() override { return false; }

  void RegisterWithCredentials(const OstrelClient::RegistrationParameters&, const std::string&,
                               const std::string&, const std::string&,
                               const std::string&) override {
    ThrowNoServer();
  }
  void RegisterWithToken(const OstrelClient::RegistrationParameters&, const std::string&,
                         const std::string&, const std::string&) override {
    ThrowNoServer();
  }
  void RegisterWithRefreshToken(const OstrelClient::RegistrationParameters&, const std::string&,
                                const std::string&, const std::string&, const std::string&,
                                const std::string&) override {
    ThrowNoServer();
  }
  void RefreshRegistration() override { ThrowNoServer(); }
  std::string PrepareUnregistration(const std::string&) override { ThrowNoServer(); }
  void Unregister(const std::string&) override { ThrowNoServer(); }
  Http::TransportResult SendRequest(const std::string&, const Http::TransportRequest&,
                                    const RemoteCallOptions&, void*) override {
    ThrowNoServer();
  }

 private:
  [[noreturn]] static void ThrowNoServer();

  const Settings& settings_;
  const TokenAuthority tokens_;
};

}  // namespace Host
