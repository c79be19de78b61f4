#include "registration/local/registration_utils.h"

#include "agent/configuration/accessor.h"
#include "agent/credentials/factory.h"
#include "agent/forward_proxy.h"
#include "agent/host_settings.h"
#include "agent/ostrel_tool.h"
#include "common/diagnostics/log.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "dml/synchronous_data_store.h"
#include "net/server_address.h"
#include "platform/registry_keys.h"
#include "por/query/constraints.h"
#include "registration/components.h"
#include "registration/local/machine.h"
#include "registration/local/secret_store.h"
#include "registration/local/settings.h"
#include "registry/registry.h"
#include "runtime/profile/system_profile.h"

namespace Dto = Msp::Agent::Dto;
using Runtime::ComponentId;
using Runtime::ServiceHolder;

namespace Configuration::RegistrationUtils {
namespace {

constexpr char16_t kOnlineBackupRpcKey[] = u"" ZQM_PRODUCT_SETTINGS_KEY "\\OnlineBackup\\Cfg\\Rpc";

void ChangeConfiguration(const ServiceHolder& services, const auto& change) {
  Msp::Agent::ConfigurationAccessor& accessor = Msp::Agent::GetConfigurationAccessor(services);
  Dto::Configuration configuration = accessor.GetConfiguration();
  change(configuration);
  accessor.SetConfiguration(std::move(configuration));
}

void StoreOnlineBackupRpcAddress(const Http::ServerAddress& server, const char* logPrefix) {
  const std::string uri = Common::FormatMessage("{0}:{1}/api/1/rpc/", server.address, server.port);
  ZQM_LOG_INFO("%s store online backup rpc address: %s", logPrefix,
               Common::HidePassword(uri).c_str());
  CreateValue(Common::Registry::HKEY_LOCAL_MACHINE, kOnlineBackupRpcKey, u"Uri",
              Common::ToUtf16String(uri))
      .ThrowIfFailure();
}

void StoreMspConfiguration(const Http::ServerAddress& server, const Common::String& login,
                           const ServiceHolder& services, const char* logPrefix) {
  ZQM_LOG_INFO("%s store msp configuration.", logPrefix);
  ChangeConfiguration(services, [&](Dto::Configuration& configuration) {
    Dto::ServerAddress stored = configuration.GetRegistrationServer();
    stored.SetAddress(server.address);
    stored.SetPort(server.port);
    configuration.SetAuthentication({login, {}});
  });
}

void ClearZmqConfiguration(const ServiceHolder& services, const char* logPrefix) {
  ZQM_LOG_INFO("%s cleaning zmq config.", logPrefix);
  ChangeConfiguration(services, [&](Dto::Configuration& configuration) {
    configuration.SetUplink(Dto::UplinkInfo(*services.GetUnitFactory()));
    configuration.SetAuthentication({});
  });
}

void DeleteAgentConfiguration(const ServiceHolder& services, const char* logPrefix) {
  ZQM_LOG_INFO("%s deleting agent config.", logPrefix);
  Por::Unit pattern;
  pattern.Apply(Por::Is("Agent::Configuration"));
  Dml::SynchronousDataStore(services.GetPostOffice(), services.GetObjectRegistry())
      .DeleteByPattern(Common::LineTag::Here(), pattern.GetUnit());
}

// Tokens lie in the secure store, whichever store holds the client.
void RevokeCredentials(const ServiceHolder& services, const char* logPrefix) {
  ZQM_LOG_INFO("%s revoking secret.", logPrefix);
  const Core::CredentialStore::Factory factory(services);
  CreateSecureCredentialStore(factory)->RevokeTokens({}, {});
  factory.CreateCredentialStore()->RevokeClient({}, {});
}

}  // namespace

void StoreZmqConfiguration(const OstrelClient::ZmqCommunication& endpoint,
                           const std::vector<std::string>& furtherAddresses,
                           const ServiceHolder& services, const char* logPrefix) {
  ZQM_LOG_INFO("%s saving zmq.host='%s' zmq.port=%u zmq.public_key='%s'.", logPrefix,
               endpoint.Host.c_str(), endpoint.Port, endpoint.PublicKey.c_str());
  ChangeConfiguration(services, [&](Dto::Configuration& configuration) {
    configuration.SetAgentID(AgentRestApi::GetMachineIdText());
    Dto::UplinkInfo uplink(*services.GetUnitFactory());
    Dto::ServerAddress address = uplink.GetAddress();
    address.SetAddress(endpoint.Host);
    address.SetPort(endpoint.Port);
    if (!furtherAddresses.empty()) address.SetAlternatives(furtherAddresses);
    uplink.SetZmqPublicKey(endpoint.PublicKey);
    uplink.SetSessionType("vdl");
    uplink.SetIsSuspended(false);
    configuration.SetUplink(uplink);
  });
}

void EnsureTenantProfile(const Common::String& tenantName, const Common::String& tenantPath,
                         const ServiceHolder& services, const char* logPrefix) {
  ZQM_LOG_INFO("%s ensure tenant profile: '%s'.", logPrefix,
               Common::ConvertToUtf8(tenantName).c_str());
  services.GetComponent<AccessManagement::DelegatedProfileDispatcher>(ComponentId::Profiles)
      ->EnsureProfile(AccessManagement::Facade::MakeCallerInfo(Common::LineTag::Here()), tenantPath,
                      tenantName, AgentRestApi::GetMachineId())
      .ThrowIfFailure();
}

void StoreServerConfiguration(const Http::ServerAddress& server, const Common::String& login,
                              const ServiceHolder& services, const char* logPrefix) {
  StoreOnlineBackupRpcAddress(server, logPrefix);
  StoreMspConfiguration(server, login, services, logPrefix);
}

void RemoveStoredRegistration(const ServiceHolder& services, const char* logPrefix) {
  CleanupRegistrationSettings(logPrefix).ThrowIfFailure();
  ClearZmqConfiguration(services, logPrefix);
  DeleteAgentConfiguration(services, logPrefix);
  RevokeCredentials(services, logPrefix);
}

}  // namespace Configuration::RegistrationUtils

namespace AgentRestApi {

AccountServer::Client::ServiceAccountClient LoadStoredClient(const ServiceHolder& services) {
  return Core::CredentialStore::Factory(services).CreateCredentialStore()->LoadClient({}, {});
}

Dto::ZmqConfig EnsureZmqConfiguration(const ServiceHolder& services) {
  Dto::Configuration configuration = Msp::Agent::GetConfiguration(services);
  if (configuration.HasZmq() && configuration.GetZmq().HasZmqPublicKey()) {
    // A copy, since the child is only a view of the configuration.
    return Dto::ZmqConfig({configuration.GetZmq().CloneUnit(), *services.GetUnitFactory()});
  }
  const Msp::Agent::ZmqKeyPair pair =
      services.GetComponent<Msp::Agent::ZmqInfraAccessor>(ComponentId::AgentConfiguration)
          ->GetKeyPair();
  Dto::ZmqConfig keys(*services.GetUnitFactory());
  keys.SetZmqPublicKey(pair.publicKey);
  keys.SetZmqPrivateKey(ApplySystemSecretStore(pair.privateKey));
  configuration.SetZmq(keys);
  Msp::Agent::GetConfigurationAccessor(services).SetConfiguration(std::move(configuration));
  return keys;
}

void PinGatewayIfEnabled(const OstrelClient::ZmqCommunication& gateway) {
  if (bool enabled = false; GetSetting("jvr", enabled, true) && enabled) {
    WriteForwardProxyConfig(gateway.Host, gateway.Port);
    RestartOstrel();
  }
}

}  // namespace AgentRestApi
