#include "registration/register_direct.h"

#include <algorithm>

#include "agent/credentials/factory.h"
#include "agent/host_settings.h"
#include "common/diagnostics/log.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "net/server_address.h"
#include "registration/components.h"
#include "registration/errors.h"
#include "registration/local/registration_utils.h"
#include "registration/local/settings.h"
#include "registration/server/calls.h"
#include "registration/server/transports.h"
#include "registration/unregister.h"

namespace AgentRestApi {
namespace {

using namespace Configuration::RegistrationUtils;
using Common::FormatMessage;
namespace Status = Http::Status;

constexpr const char* kLog = kRegistrationLog;
constexpr char kVdlUnavailable[] = "failed, msg: VDL unavailable";

void LogProgress(const std::string& message) {
  ZQM_LOG_INFO("%s status: running, msg: %s", kLog, message.c_str());
}

// Empty when the address does not parse.
std::string HostOf(std::string address) {
  if (const std::size_t end = address.find("://"); end != std::string::npos) {
    std::transform(address.data(), address.data() + end, address.data(),
                   Common::ToAsciiLower<char>);
  }
  return Http::ParseServerAddress(address).host;
}

bool IsHttps(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  return Common::EqualsIgnoringAsciiCase(address.substr(0, kScheme.size()), kScheme);
}

// A pinned server speaks HTTPS only. The address is stored in this form too, since unregistration
// knows nothing of the pin and must not fall back to plain HTTP either.
void TakePinnedAddressAsHttps(RegistrationRequest& request) {
  if (!request.IsCloud() && !request.apigw_pinnedpubkey.empty() &&
      request.address.find("://") == std::string::npos) {
    request.address.insert(0, "https://");
  }
}

// One run. A step returns the answer when it ends the run, and null to go on.
class DirectRegistration {
 public:
  DirectRegistration(RegistrationRequest& request, const Runtime::ServiceHolder& services)
      : request_(request), services_(services) {}

  ResponsePtr Run() {
    // So that an update compares the address as it was stored.
    if (!request_.address.empty()) TakePinnedAddressAsHttps(request_);
    using Self = DirectRegistration;
    for (const auto step :
         {request_.update ? &Self::CheckUpdate : &Self::CheckForbiddenEnvironment, &Self::Connect,
          &Self::ResolveAccessToken, &Self::CheckTenantOfAgent, &Self::RemoveKnownClient,
          &Self::CreateClient, &Self::SetUpTenant, &Self::CreateAgentRecord}) {
      if (ResponsePtr answer = (this->*step)()) return answer;
    }
    Store();
    ZQM_LOG_INFO("%s status: success.", kLog);
    return AnswerSuccess();
  }

 private:
  ResponsePtr CheckUpdate();
  ResponsePtr CheckForbiddenEnvironment();
  ResponsePtr Connect();
  ResponsePtr MoveToRegionalServer(Http::TransportFactory& factory);
  ResponsePtr ResolveAccessToken();
  ResponsePtr CheckTenantOfAgent();
  ResponsePtr RemoveKnownClient();
  ResponsePtr CreateClient();
  ResponsePtr SetUpTenant();
  ResponsePtr GetTenantInfo();
  ResponsePtr CreateAgentRecord();
  void Store();

  // An update may take its environment from the settings, so the paths are not fixed at the start.
  ServerPaths Paths() const { return ServerPaths(request_.IsCloud()); }

  RegistrationRequest& request_;
  const Runtime::ServiceHolder& services_;
  RegistrationVersion previous_ = RegistrationVersion::None;
  Http::ServerAddress server_;
  std::shared_ptr<Http::Transport> transport_;
  std::string refreshToken_;
  ServiceAccountClient client_;
  Common::String clientTenantId_;
  std::string clientToken_;  // The client's access token; the request holds the user's.
  TenantInfo tenant_;
};

ResponsePtr DirectRegistration::CheckUpdate() {
  if (request_.IsCloud() && request_.token.empty() && request_.refresh_token.empty() &&
      request_.login.empty()) {
    CheckAndFixRegistrationInfo(kCloud, services_);
    return AnswerSuccess();
  }
  ZQM_LOG_INFO("%s status: running, upgrade scenario detected.", kLog);
  previous_ = GetRegistrationVersion(services_, kLog);
  if (previous_ == RegistrationVersion::None && request_.address.empty()) {
    LogProgress("agent is not registered. Skip.");
    return AnswerSuccess();
  }
  if (previous_ == RegistrationVersion::Current &&
      (request_.address.empty() || request_.address == GetTextSetting(kAddressSetting))) {
    LogProgress("registration is actual. Nothing to do.");
    return AnswerSuccess();
  }
  if (request_.address.empty()) ReadRegistrationSettings(request_);
  return nullptr;
}

// Without a restriction, it is the empty environment that is forbidden.
ResponsePtr DirectRegistration::CheckForbiddenEnvironment() {
  std::string forbidden;
  if (GetSetting("registration/forbid_environment", forbidden)) {
    ZQM_LOG_WARNING(
        "%s status: running, msg: found restriction for registration in '%s' environment.", kLog,
        forbidden.c_str());
  }
  if (request_.environment != forbidden) return nullptr;
  return Refuse(kLog, Status::kForbidden, kInvalidRequest,
                FormatMessage("Environment '{0}' is forbidden.", forbidden));
}

ResponsePtr DirectRegistration::Connect() {
  LogProgress(FormatMessage("tring to register in '{0}' environment", request_.environment));
  if (!request_.IsCloud() && request_.environment != kOnPremise) {
    return Refuse(kLog, Status::kBadRequest, kInvalidRequest,
                  FormatMessage("Environment '{0}' is unknown.", request_.environment));
  }
  TakePinnedAddressAsHttps(request_);
  server_ = request_.GetServer();
  Http::TransportFactory& factory = GetRefreshedTransportFactory(services_);
  if (!request_.IsCloud()) {
    transport_ = MakeOnPremiseTransport(request_, services_);
    return nullptr;
  }
  transport_ = factory.Create(server_, Http::BasicCredentials());
  if (!request_.login.empty()) {
    if (ResponsePtr answer = MoveToRegionalServer(factory)) return answer;
  }
  ZQM_LOG_INFO("%s status: running, registrationServer: %s:%u", kLog,
               Common::HidePassword(server_.address).c_str(), server_.port);
  return nullptr;
}

ResponsePtr DirectRegistration::MoveToRegionalServer(Http::TransportFactory& factory) {
  const CallResult regional = GetRegionalServer(*transport_, server_, request_.login);
  if (regional.Failed()) return AnswerFailedCall(kLog, regional);
  // The login and the password go to the regional server next: never in the clear when the
  // caller asked for HTTPS.
  if (IsHttps(server_.address) && !IsHttps(regional.text)) {
    return AnswerFailedCall(
        kLog,
        {Status::kBadGateway,
         FormatMessage("The regional server '{0}' does not use HTTPS; nothing was sent to it.",
                       Common::HidePassword(regional.text))});
  }
  server_.address = regional.text;
  transport_ = factory.Create(server_, Http::BasicCredentials());

  const CallResult refresh = FetchRefreshToken(*transport_, request_.login, request_.password);
  if (refresh.Failed()) return AnswerFailedCall(kLog, refresh, "failed to get refresh token");
  refreshToken_ = refresh.text;
  return nullptr;
}

ResponsePtr DirectRegistration::ResolveAccessToken() {
  const std::string path = Paths().passwordToken;
  LogProgress(FormatMessage("resolving token using resource '{0}'", path));
  if (!request_.token.empty()) {
    LogProgress("using registration token from request");
    return nullptr;
  }
  if (request_.IsCloud() && request_.login.empty()) {
    return AnswerResult({Status::kBadRequest, R"(One of fields "login" or "token" is required.)"});
  }
  LogProgress(FormatMessage("resolving token for: '{0}'.", request_.login));
  const CallResult token = GetTokenByPassword(*transport_, path, request_.login, request_.password);
  if (token.Failed()) return AnswerFailedCall(kLog, token);
  request_.token = token.text;
  return nullptr;
}

// An upgraded agent stays in its tenant. For any other, this only shows that the server is up.
ResponsePtr DirectRegistration::CheckTenantOfAgent() {
  if (request_.IsCloud()) return nullptr;
  LogProgress("trying to get tenant id of agent from VDL.");
  const CallResult tenant = GetTenantOfAgent(*transport_, Paths().agents, request_.token);
  if (tenant.status >= 500 && tenant.status <= 599) {
    return AnswerFailedCall(kLog, tenant, kVdlUnavailable);
  }
  if (previous_ == RegistrationVersion::None) return nullptr;
  LogProgress("upgrade case, get tenant id of agent in VDL.");
  if (tenant.Failed()) return AnswerFailedCall(kLog, tenant);
  request_.tenant_id = Common::ToUtf16String(tenant.text);
  return nullptr;
}

ResponsePtr DirectRegistration::RemoveKnownClient() {
  client_ = LoadStoredClient(services_);
  if (client_.ClientSecret.empty()) return nullptr;
  LogProgress("client is known by credential store, trying to unregister");
  try {
    ResponsePtr answer = Unregister(request_, services_, {});
    const std::uint16_t status = answer->GetStatus();
    if (!Status::IsSuccess(status) && status != Status::kNotFound) return answer;
  } catch (const Common::Error& error) {
    if (!IsConnectionFailure(error)) {
      LogFailure(kUnregistrationLog, error);
      return AnswerError(error);
    }
    ZQM_LOG_WARNING(
        "%s status: running, msg: deregistration finished with connection error, previous VDL "
        "address is unavailable, continue.",
        kUnregistrationLog);
  }
  return nullptr;
}

ResponsePtr DirectRegistration::CreateClient() {
  LogProgress(FormatMessage("register client in tenant='{0}', transient: {1}", request_.tenant_id,
                            int{request_.transient}));
  const auto send = [this] {
    return RegisterClient(*transport_, Paths().clients, request_.agent_type, request_.tenant_id,
                          request_.token, request_.transient, services_, client_, clientTenantId_);
  };
  CallResult result = send();
  if (result.status == Status::kConflict) {
    ZQM_LOG_INFO(
        "%s status: Registration failed with code %u. Try to unregister by token in request.", kLog,
        result.status);
    if (Status::IsSuccess(Unregister(request_, services_, server_)->GetStatus())) result = send();
  }
  if (result.status == Status::kConflict) {
    LogResult(Common::kLogWarning, kLog, "manual unregister required", result);
    return AnswerResult(
        {Status::kConflict, "Agent is already registered. Please, deregister agent in Quillane."});
  }
  if (result.Failed()) return AnswerFailedCall(kLog, result);
  LogProgress(FormatMessage("client registered in tenant '{0}'", clientTenantId_));
  return nullptr;
}

ResponsePtr DirectRegistration::SetUpTenant() {
  const CallResult token = GetTokenByClientCredentials(*transport_, Paths().clientToken, client_);
  if (token.Failed()) return AnswerFailedCall(kLog, token, kVdlUnavailable);
  clientToken_ = token.text;
  if (ResponsePtr answer = GetTenantInfo()) return answer;
  EnsureTenantProfile(tenant_.Name, tenant_.Path, services_, kLog);
  return nullptr;
}

// No failure of this request empties the settings.
ResponsePtr DirectRegistration::GetTenantInfo() try {
  const CallResult result =
      FetchTenantInfo(*transport_, Paths().tenants, clientToken_, clientTenantId_, tenant_);
  if (!result.Failed()) return nullptr;
  ZQM_LOG_ERROR("%s GetTenantInfo failed. code=%u reason='%s'", kLog, result.status,
                result.text.c_str());
  return AnswerResult(result);
} catch (const Common::Error& error) {
  LogFailure(kLog, error);
  return AnswerError(error);
}

ResponsePtr DirectRegistration::CreateAgentRecord() {
  if (request_.skip_vdl_registration) {
    ZQM_LOG_INFO("%s status: skipping registration in VDL", kLog);
    return nullptr;
  }
  ZQM_LOG_INFO("%s status: registering agent in VDL", kLog);
  OstrelClient::ZmqCommunication gateway;
  const CallResult result = RegisterAgentOnVDL(
      *transport_, Paths().agents, request_.agent_type, clientToken_,
      EnsureZmqConfiguration(services_).GetZmqPublicKey(), clientTenantId_, services_, gateway);
  if (result.Failed()) return AnswerFailedCall(kLog, result);

  // An on-premise server may not know the name under which this machine reaches it.
  std::vector<std::string> furtherAddresses;
  if (std::string host = HostOf(server_.address); !host.empty()) {
    if (request_.IsCloud()) {
      furtherAddresses.push_back(std::move(host));
    } else {
      gateway.Host = std::move(host);
    }
  }
  PinGatewayIfEnabled(gateway);
  StoreZmqConfiguration(gateway, furtherAddresses, services_, kLog);
  return nullptr;
}

void DirectRegistration::Store() {
  StoreRegistrationSettings(server_.address, server_.port, request_.IsCloud(), services_, kLog);
  if (request_.IsCloud()) StoreServerConfiguration(server_, tenant_.OwnerLogin, services_, kLog);
  Core::CredentialStore::Factory(services_).CreateCredentialStore()->SaveClient({}, {}, client_);
  if (!refreshToken_.empty()) SaveRefreshToken(refreshToken_, services_);
  services_.GetComponent<Core::IdpTokenProviderComponent>(Runtime::ComponentId::IdpTokenProvider)
      ->Reset();
}

}  // namespace

ResponsePtr RegisterDirectly(RegistrationRequest& request,
                             const Runtime::ServiceHolder& services) try {
  return DirectRegistration(request, services).Run();
} catch (const Common::Error& error) {
  ZQM_LOG_CHAIN(Common::kLogError, nullptr, error, "%s status: failed,  reason: ", kLog);
  CleanupRegistrationSettings(kLog);  // It logs its own failures; the caller gets the first error.
  return AnswerError(error);
}

}  // namespace AgentRestApi
