#include "registration/unregister.h"

#include "agent/host_settings.h"
#include "common/diagnostics/log.h"
#include "http/http_format.h"
#include "json/strict.h"
#include "registration/local/registration_utils.h"
#include "registration/local/settings.h"
#include "registration/server/calls.h"
#include "registration/server/transports.h"

namespace AgentRestApi {
namespace {

using Runtime::ServiceHolder;
namespace Status = Http::Status;

constexpr const char* kLog = kUnregistrationLog;

struct DeletionTokens {
  std::string agent;
  std::string client;
};

ResponsePtr FinishLocally(const ServiceHolder& services) {
  UnregisterAgent(kLog, services);
  ZQM_LOG_INFO("%s status: success.", kLog);
  return Http::MakeEmptyResponse(Status::kNoContent);
}

// A server that does not know the client's credentials has removed the client already.
ResponsePtr AnswerClientRefusal(const CallResult& refusal, const ServiceHolder& services) {
  if (refusal.status != Status::kUnauthorized) return AnswerFailedCall(kLog, refusal);
  ZQM_LOG_WARNING("%s status: client already unregistered in HOJ. Unregister in ZQM.", kLog);
  return FinishLocally(services);
}

ResponsePtr DeleteAtServer(Http::Transport& transport, const ServerPaths& paths,
                           const DeletionTokens& tokens, const RegistrationRequest& request,
                           const ServiceHolder& services) {
  if (tokens.agent.empty() || tokens.client.empty()) {
    ZQM_LOG_WARNING(
        "%s status: registration token not found. Please, deregister machine in Quillane.", kLog);
    return AnswerResult({Status::kNotAcceptable,
                         "Registration token not found. Please, deregister machine in Quillane."});
  }
  ZQM_LOG_INFO("%s status: running, updateAgent: '%d'.", kLog, request.update);
  if (request.update || request.skip_vdl_registration) {
    ZQM_LOG_INFO(
        "%s status: skipping unregistration in VDL, requestInfo.Update: %d, "
        "requestInfo.SkipVdlRegistration: %d",
        kLog, request.update, request.skip_vdl_registration);
  } else {
    ZQM_LOG_INFO("%s status: unregistering in VDL", kLog);
    const CallResult agent = DeleteAgent(transport, paths.agents, tokens.agent);
    if (agent.Failed()) return AnswerFailedCall(kLog, agent);
  }
  if (request.agent_type == kStorageNodeAgent && !request.update) {
    ZQM_LOG_INFO("%s status: unregistering in PXN", kLog);
    const CallResult node = DeleteStorageNode(transport, tokens.agent);
    if (node.Failed()) LogResult(Common::kLogWarning, kLog, "failed", node);
  }
  const CallResult client = DeleteClient(transport, paths.clients, tokens.client);
  return client.Failed() ? AnswerClientRefusal(client, services) : FinishLocally(services);
}

ResponsePtr UnregisterOstrel(const ServiceHolder& services) {
  OstrelClient::Client& core = OstrelClient::GetClient(services);
  if (!core.IsRegistered()) {
    ZQM_LOG_WARNING("%s status: agent isn't registered.", kLog);
    return AnswerSuccess();
  }
  const std::string prepared = core.PrepareUnregistration({});
  UnregisterAgent(kLog, services);
  core.Unregister(prepared);
  ZQM_LOG_INFO("%s status: success.", kLog);
  return AnswerSuccess();
}

RegistrationVersion ReadRegistrationVersion(const ServiceHolder& services) {
  using enum RegistrationVersion;
  if (GetTextSetting(kAddressSetting).empty()) return None;
  const ServiceAccountClient client = LoadStoredClient(services);
  if (client.ClientSecret.empty()) return AddressOnly;
  return client.RegistrationToken.empty() ? ClientSecret : Current;
}

}  // namespace

RegistrationVersion GetRegistrationVersion(const ServiceHolder& services, const char* logPrefix) {
  const RegistrationVersion version = ReadRegistrationVersion(services);
  ZQM_LOG_INFO("%s status: running. Previous registration version is '%d'", logPrefix,
               static_cast<int>(version));
  return version;
}

ResponsePtr Unregister(std::unique_ptr<Http::Request> request, const std::string& agentType,
                       const ServiceHolder& services) try {
  constexpr char kSkip[] = "skip_vdl_registration";
  const bool throughOstrel = UsesOstrelRegistration(kLog);
  const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
  ValidateJsonType(body, kSkip, Json::booleanValue);
  if (throughOstrel) return UnregisterOstrel(services);
  return Unregister({.skip_vdl_registration = StrictJson::AsBool(StrictJson::Member(body, kSkip)),
                     .agent_type = agentType},
                    services, {});
} catch (const Common::Error& error) {
  LogFailure(kLog, error);
  return AnswerError(error);
}

ResponsePtr Unregister(const RegistrationRequest& request, const ServiceHolder& services,
                       Http::ServerAddress server) {
  const RegistrationVersion version = GetRegistrationVersion(services, kLog);
  // The stored server has the paths of its own environment, wherever the machine is moving to.
  const std::string stored = GetTextSetting(kEnvironmentSetting);
  const bool useStored = request.environment.empty() || (server.address.empty() && !stored.empty());
  const ServerPaths paths(useStored ? stored == kCloud : request.IsCloud());
  if (server.address.empty()) {
    server = {GetTextSetting(kAddressSetting), 0};
    GetSetting(kPortSetting, server.port);
  }
  if (server.address.empty()) {
    ZQM_LOG_WARNING("%s status: not registered. Nothing to do.", kLog);
    return AnswerResult({Status::kNotFound, "Agent is not registered."});
  }
  const auto transport = MakeServerTransport(server, services);
  if (version == RegistrationVersion::AddressOnly) return FinishLocally(services);

  DeletionTokens tokens{request.token, request.token};
  if (version != RegistrationVersion::None) {
    const ServiceAccountClient client = LoadStoredClient(services);
    const CallResult token = GetTokenByClientCredentials(*transport, paths.clientToken, client);
    if (token.Failed()) return AnswerClientRefusal(token, services);
    tokens.agent = token.text;
    if (version == RegistrationVersion::Current) tokens.client = client.RegistrationToken;
  }
  return DeleteAtServer(*transport, paths, tokens, request, services);
}

void UnregisterAgent(const char* logPrefix, const ServiceHolder& services) {
  if (HasComponent(services, Runtime::ComponentId::AgentRegistration)) {
    GetAgentRegistration(services).RemoveRegistration(logPrefix);
    return;
  }
  ZQM_LOG_INFO(
      "[%s] UnregisterAgent: ZQM agent registration component not found, using legacy method",
      logPrefix);
  Configuration::RegistrationUtils::RemoveStoredRegistration(services, logPrefix);
}

}  // namespace AgentRestApi
