#include "registration/server/transports.h"

#include "agent/ostrel_client.h"
#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "file/path_utils.h"
#include "net/curl/global_options.h"
#include "net/curl/machine_settings.h"
#include "net/curl/transport_factory.h"
#include "net/server_address.h"
#include "registration/outcome.h"

namespace AgentRestApi {
namespace {

using Http::Curl::GlobalOptions;
using Runtime::ComponentId;

OstrelClient::ProxySettings FindProxy(const Runtime::ServiceHolder& services) {
  if (HasComponent(services, ComponentId::AgentCoreClient)) {
    return OstrelClient::GetClient(services).GetProxySettings();
  }
  OstrelClient::ProxySettings proxy;
  Http::Curl::ReadHttpProxySettings(proxy);
  return proxy;
}

void SetVerification(GlobalOptions& options, bool verify) {
  options.SetVerifyPeer(verify ? 1 : 0);
  options.SetVerifyHost(verify ? 2 : 0);
}

// Returns the mode as the log shows it.
std::string ApplyTrust(GlobalOptions& options, const RegistrationRequest& request) {
  switch (request.https_mode) {
    case HttpsMode::CaBundle:
      File::StatFile(Common::ToUtf16String(options.GetCaFile()));
      SetVerification(options, true);
      return "verify, CAfile: " + options.GetCaFile();
    case HttpsMode::SystemStore:
      options.SetCaFile({});
      options.SetCaProvider(Http::Curl::EnumSystemCACertificates);
      SetVerification(options, true);
      return "verify by System CertStore";
    case HttpsMode::PinnedKey:
      if (request.apigw_pinnedpubkey.empty()) break;
      options.SetCaFile({});
      options.SetPinnedPublicKey(request.apigw_pinnedpubkey);
      SetVerification(options, false);  // The pin is the check.
      return "pin=" + request.apigw_pinnedpubkey;
    case HttpsMode::Default:
      break;
  }
  return "machine settings";
}

}  // namespace

Http::TransportFactory& GetRefreshedTransportFactory(const Runtime::ServiceHolder& services) {
  services.GetComponent<Http::TransportSettings>(ComponentId::HttpTransport)->Refresh();
  return *services.GetComponent<Http::TransportFactory>(ComponentId::HttpTransport);
}

std::shared_ptr<Http::Transport> MakeServerTransport(const Http::ServerAddress& server,
                                                     const Runtime::ServiceHolder& services) {
  return GetRefreshedTransportFactory(services).Create(server, Http::BasicCredentials());
}

std::shared_ptr<Http::Transport> MakeOnPremiseTransport(const RegistrationRequest& request,
                                                        const Runtime::ServiceHolder& services) {
  const auto options = std::make_shared<GlobalOptions>();
  // A request that names its own trust, a pin or the system's store, reads none of the machine's
  // TLS settings, and so is not told which CA file they lack.
  const bool ownTrust =
      request.https_mode == HttpsMode::SystemStore ||
      (request.https_mode == HttpsMode::PinnedKey && !request.apigw_pinnedpubkey.empty());
  if (!ownTrust) Http::Curl::LoadTlsDefaults(*options);
  options->SetProxy(FindProxy(services));
  const std::string mode = ApplyTrust(*options, request);
  const Http::ServerAddress server = request.GetServer();
  auto transport = Http::Curl::TransportFactory(options).Create(server, Http::BasicCredentials());
  ZQM_LOG_INFO("%s status: running, registrationServer: %s:%u, https mode: %s", kRegistrationLog,
               Common::HidePassword(server.address).c_str(), server.port, mode.c_str());
  return transport;
}

}  // namespace AgentRestApi
