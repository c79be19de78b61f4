#include "registration/register_ostrel.h"

#include <algorithm>

#include "agent/configuration/accessor.h"
#include "common/diagnostics/log.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "http/error_response.h"
#include "net/server_address.h"
#include "registration/errors.h"
#include "registration/local/machine.h"
#include "registration/local/registration_utils.h"
#include "registration/local/settings.h"
#include "registration/server/calls.h"
#include "registration/server/transports.h"

namespace AgentRestApi {
namespace {

using Common::ConvertToUtf8;

constexpr char kLog[] = "[RestApi][AgentRegistration][Ostrel]";
constexpr char kUpdateLog[] = "[RestApi][AgentRegistration][Update][Ostrel]";

void ResolveRegionalServer(Http::ServerAddress& server, const RegistrationRequest& request,
                           const Runtime::ServiceHolder& services) {
  const CallResult regional =
      GetRegionalServer(*MakeServerTransport(server, services), server, request.login);
  if (regional.Failed()) {
    LogResult(Common::kLogError, kRegistrationLog, "failed", regional);
    throw regional.ToError();
  }
  server.address = regional.text;
}

void LogEarlierClient(const std::string& id) {
  if (id == kBackupAgent) {
    ZQM_LOG_WARNING(
        "%s status: In previous build ZQM was registered in ostrel, but now ostrel is not "
        "registered in account server. It's a fatal error for update, because it's required ostrel "
        "registration in account server again.",
        kUpdateLog);
  } else {
    ZQM_LOG_INFO(
        "%s status: It's detected update scenario from a build in which ostrel didn't used. "
        "client_id is '%s'",
        kUpdateLog, id.c_str());
  }
}

// One run.
class OstrelRegistration {
 public:
  OstrelRegistration(RegistrationRequest& request, const Runtime::ServiceHolder& services)
      : request_(request), services_(services), core_(OstrelClient::GetClient(services)) {}

  ResponsePtr Run() {
    if (!IsSameMachine()) {
      return Refuse(kUpdateLog, Http::Status::kBadRequest, kMachineIdMismatch,
                    "zqm and ostrel IDs are different");
    }
    if (!request_.update || !request_.address.empty()) return Register();
    const std::string server = core_.GetRegistrationServer();
    return server.empty() ? Upgrade() : Refresh(server);
  }

 private:
  bool IsSameMachine();
  ResponsePtr Refresh(const std::string& server);
  ResponsePtr Upgrade();
  CallResult GetTokenByStoredCredentials();
  ResponsePtr Register();
  void RegisterAgentCore(const Http::ServerAddress& server);

  RegistrationRequest& request_;
  const Runtime::ServiceHolder& services_;
  OstrelClient::Client& core_;
  // As the caller sent it. An upgrade goes by this, not by the environment that it finds stored.
  const bool receivedCloud_ = request_.IsCloud();
};

bool OstrelRegistration::IsSameMachine() {
  std::string ownId = GetMachineIdText();
  std::ranges::transform(ownId, ownId.begin(), Common::ToAsciiLower<char>);
  ZQM_LOG_INFO("%s Got ZQMCurrentMachineID: %s", kUpdateLog, ownId.c_str());
  const std::string coreId = core_.GetId();
  ZQM_LOG_INFO("%s Got ostrel ID: %s", kUpdateLog, coreId.c_str());
  return ownId == coreId;
}

ResponsePtr OstrelRegistration::Refresh(const std::string& server) {
  ZQM_LOG_INFO("%s Refreshing registration at server: %s", kUpdateLog,
               Common::HidePassword(server).c_str());
  core_.RefreshRegistration();
  ZQM_LOG_INFO("%s server: %s, status: The update finished with success.", kUpdateLog,
               Common::HidePassword(core_.GetRegistrationServer()).c_str());
  return AnswerSuccess();
}

ResponsePtr OstrelRegistration::Upgrade() {
  ZQM_LOG_INFO(
      "%s status: It's detected update scenario from the build in which ostrel didn't used.",
      kUpdateLog);
  CheckAndFixRegistrationInfo(request_.environment, services_);
  ReadRegistrationSettings(request_);
  if (request_.address.empty()) {
    ZQM_LOG_INFO("%s status: success, installed agent was not registered before.", kUpdateLog);
    return AnswerSuccess();
  }
  const CallResult token = GetTokenByStoredCredentials();
  if (token.Failed()) return AnswerFailedCall(kUpdateLog, token, "failed, msg: VDL unavailable");
  request_.token = token.text;
  ZQM_LOG_INFO("%s status: access token received.", kUpdateLog);
  return Register();
}

CallResult OstrelRegistration::GetTokenByStoredCredentials() {
  const auto transport = MakeServerTransport({request_.address, request_.port}, services_);
  const std::string path = ServerPaths(receivedCloud_).clientToken;
  const ServiceAccountClient client = LoadStoredClient(services_);
  if (!client.ClientId.empty() || !client.ClientSecret.empty()) {
    LogEarlierClient(client.ClientId);
    return GetTokenByClientCredentials(*transport, path, client);
  }
  ZQM_LOG_INFO("%s status: It's detected upgrade scenario from a build QDF6.1.", kUpdateLog);
  const auto configuration = Msp::Agent::GetConfiguration(services_);
  const AgentCredentials agent{configuration.GetAgentID(), configuration.GetAgentSecret()};
  LogEarlierClient(agent.id);
  return GetTokenByAgentCredentials(*transport, path, agent);
}

ResponsePtr OstrelRegistration::Register() {
  Http::ServerAddress server = request_.GetServer();
  if (request_.IsCloud() && !request_.login.empty()) {
    ResolveRegionalServer(server, request_, services_);
  }
  RegisterAgentCore(server);
  if (request_.skip_vdl_registration) {
    ZQM_LOG_INFO("%s status: skipping registration in VDL", kRegistrationLog);
  } else {
    const OstrelClient::ZmqCommunication gateway = core_.GetZmqCommunication();
    Configuration::RegistrationUtils::StoreZmqConfiguration(gateway, {}, services_, kLog);
    PinGatewayIfEnabled(gateway);
  }
  GetAgentRegistration(services_).CompleteRegistration(kLog);
  ZQM_LOG_INFO("%s status: success.", kLog);
  return AnswerSuccess();
}

void OstrelRegistration::RegisterAgentCore(const Http::ServerAddress& server) {
  const std::string key = EnsureZmqConfiguration(services_).GetZmqPublicKey();
  const std::string& tag = request_.deployment_tag;
  const OstrelClient::RegistrationParameters parameters{
      .Address = Common::FormatMessage("{0}:{1}", server.address, server.port),
      .TenantId = ConvertToUtf8(request_.tenant_id),
      .Cloud = receivedCloud_};
  if (!request_.token.empty()) {
    ZQM_LOG_INFO("%s status: registering via token.", kLog);
    core_.RegisterWithToken(parameters, request_.token, key, tag);
  } else if (!request_.refresh_token.empty() && !request_.client_id.empty()) {
    ZQM_LOG_INFO("%s status: registering via refresh token.", kLog);
    core_.RegisterWithRefreshToken(parameters, request_.refresh_token, request_.client_id,
                                   request_.uid, key, tag);
  } else {
    ZQM_LOG_INFO("%s status: registering via credentials.", kLog);
    core_.RegisterWithCredentials(parameters, ConvertToUtf8(request_.login),
                                  ConvertToUtf8(request_.password), key, tag);
  }
}

}  // namespace

ResponsePtr RegisterOstrel(RegistrationRequest& request,
                           const Runtime::ServiceHolder& services) try {
  return OstrelRegistration(request, services).Run();
} catch (const Common::Error& error) {
  LogFailure(kLog, error);
  return AnswerError(error, Http::ErrorToHttpStatus(error));
}

}  // namespace AgentRestApi
