#include "host/components/agent_core.h"

#include <algorithm>

#include "common/text/numbers.h"
#include "common/text/strings.h"
#include "host/components/setting_keys.h"
#include "host/errors.h"
#include "json/strict.h"
#include "net/curl/machine_settings.h"
#include "net/server_address.h"
#include "registration/errors.h"
#include "registration/server/calls.h"
#include "registration/server/transports.h"

namespace Host {
namespace {

using namespace AgentRestApi;
using Common::ToUtf16String;
using Http::Transport;
using Registration = AgentCore::Registration;

constexpr char kSecretName[] = "agent_core/registration";

const std::map<std::string_view, decltype(&Transport::Get)> kMethods = {
    {"HEAD", &Transport::Head}, {"GET", &Transport::Get},       {"POST", &Transport::Post},
    {"PUT", &Transport::Put},   {"DELETE", &Transport::Delete}, {"PATCH", &Transport::Patch},
};

// From "address:port".
Http::ServerAddress SplitPort(const std::string& url) {
  const std::size_t colon = url.rfind(':');
  return {url.substr(0, colon),
          static_cast<std::uint32_t>(Common::ParseDecimal(url.substr(colon + 1)))};
}

bool IsServerUrl(const Http::ParsedAddress& parsed) {
  return parsed.kind != Http::ParsedAddress::Kind::NoScheme && parsed.path.size() <= 1;
}

// Nobody has named a gateway, so it is the server itself.
std::optional<Registration> MakePreset(const std::string& url) {
  if (url.empty()) return std::nullopt;
  const Http::ParsedAddress parsed = Http::ParseServerAddress(url);
  if (!IsServerUrl(parsed)) throw Failure(WhyNotAServerUrl(url));
  const std::uint32_t defaultPort = parsed.kind == Http::ParsedAddress::Kind::Https ? 443 : 80;
  const std::uint32_t port = parsed.port != 0 ? parsed.port : defaultPort;
  return Registration{
      .url = url, .server = {parsed.base, port}, .gateway = {.Host = parsed.host, .Port = port}};
}

std::string Pack(const Registration& registration) {
  Json::Value json;
  json["url"] = registration.url;
  json["cloud"] = registration.cloud;
  json["token"] = registration.token;
  json["tenantId"] = registration.tenantId;
  json["agentKey"] = registration.agentKey;
  json["gatewayKey"] = registration.gateway.PublicKey;
  json["gatewayHost"] = registration.gateway.Host;
  json["gatewayPort"] = registration.gateway.Port;
  return StrictJson::WriteCompact(json);
}

Registration Unpack(const std::string& bytes) {
  Json::Value json;
  if (!StrictJson::Parse(bytes, json)) throw Failure("The agent core's registration is damaged.");
  const auto text = [&json](const char* name) { return StrictJson::AsString(json[name]); };
  return {.url = text("url"),
          .server = SplitPort(text("url")),
          .cloud = StrictJson::AsBool(json["cloud"]),
          .token = text("token"),
          .tenantId = text("tenantId"),
          .agentKey = text("agentKey"),
          .gateway = {text("gatewayKey"), text("gatewayHost"),
                      StrictJson::AsUInt(json["gatewayPort"])}};
}

// Reports a connection failure as the service's components do.
auto Talk(const Http::ServerAddress& server, const Runtime::ServiceHolder& services,
          const auto& exchange) try {
  return exchange(*MakeServerTransport(server, services));
} catch (const Common::Error& error) {
  if (!IsConnectionFailure(error)) throw;
  throw Common::Error(kHostCannotConnect, "The agent core cannot reach the management server.")
      .WithReason(error);
}

std::string ValueOf(CallResult result) {
  result.ThrowIfFailed();
  return std::move(result.text);
}

}  // namespace

std::string WhyNotAServerUrl(const std::string& url) {
  if (IsServerUrl(Http::ParseServerAddress(url))) return {};
  return "'" + Common::HidePassword(url) + "' is not http[s]://HOST[:PORT]";
}

AgentCore::AgentCore(StateFolder& state, Secrets& secrets, const TokenAuthority& tokens,
                     const Runtime::ServiceHolder& services, const std::string& presetUrl)
    : settings_(state.GetSettings()),
      secrets_(secrets),
      services_(services),
      tokens_(tokens),
      preset_(MakePreset(presetUrl)) {}

std::optional<Registration> AgentCore::Find() const {
  const auto bytes = secrets_.Get(kSecretName);
  return bytes ? Unpack(*bytes) : preset_;
}

Registration AgentCore::GetRegistration() const {
  if (auto registration = Find()) return *std::move(registration);
  throw Failure("The agent core has no management server.");
}

Common::Error AgentCore::ValidateToken(const std::string& token,
                                       const OstrelClient::ScopeCallback& onScope) try {
  const VerifiedTokens::Claims claims = verified_.Judge(token, tokens_);
  for (const Network::JWT::Utf8TokenScope& scope : claims->scope) {
    if (!onScope(scope.tid, scope.rn, scope.rs, scope.role)) break;
  }
  return {};
} catch (const Common::Error& error) {
  return error;
}

std::optional<Common::DateTime> AgentCore::AcceptedUntil(const std::string& token) try {
  return TokenAuthority::AcceptedUntil(*verified_.Judge(token, tokens_));
} catch (const Common::Error&) {
  return std::nullopt;
}

std::string AgentCore::GetId() {
  std::string id = settings_.Get(kMachineIdSetting).value_or("");
  std::ranges::transform(id, id.begin(), Common::ToAsciiLower<char>);
  return id;
}

OstrelClient::ProxySettings AgentCore::GetProxySettings() {
  OstrelClient::ProxySettings proxy;
  return Http::Curl::ReadHttpProxySettings(proxy) ? proxy : OstrelClient::ProxySettings();
}

void AgentCore::RegisterWithCredentials(Parameters parameters, Text login, Text password,
                                        Text zmqPublicKey, Text deploymentTag) {
  const CallResult token = Talk(SplitPort(parameters.Address), services_, [&](Transport& server) {
    return GetTokenByPassword(server, ServerPaths(parameters.Cloud).passwordToken,
                              ToUtf16String(login), ToUtf16String(password));
  });
  RegisterWithToken(parameters, ValueOf(token), zmqPublicKey, deploymentTag);
}

void AgentCore::RegisterWithRefreshToken(Parameters parameters, Text refreshToken, Text clientId,
                                         Text, Text zmqPublicKey, Text deploymentTag) {
  const CallResult token = Talk(SplitPort(parameters.Address), services_, [&](Transport& server) {
    return ExchangeClientSecretToToken(server, ServerPaths(parameters.Cloud).clientToken,
                                       FormEncode({{"client_id", clientId},
                                                   {"grant_type", "refresh_token"},
                                                   {"refresh_token", refreshToken}}));
  });
  RegisterWithToken(parameters, ValueOf(token), zmqPublicKey, deploymentTag);
}

void AgentCore::RegisterWithToken(Parameters parameters, Text token, Text zmqPublicKey, Text) {
  CreateAgentRecord({.url = parameters.Address,
                     .server = SplitPort(parameters.Address),
                     .cloud = parameters.Cloud,
                     .token = token,
                     .tenantId = parameters.TenantId,
                     .agentKey = zmqPublicKey});
}

// A preset registration has no record at the server, to renew here or to delete below.
void AgentCore::RefreshRegistration() {
  if (Registration current = GetRegistration(); !current.token.empty()) {
    CreateAgentRecord(std::move(current));
  }
}

void AgentCore::Unregister(Text) {
  const Registration current = GetRegistration();
  if (current.token.empty()) return;
  const CallResult result = Talk(current.server, services_, [&](Transport& server) {
    return DeleteAgent(server, ServerPaths(current.cloud).agents, current.token);
  });
  // With a token that the server has dropped, no later attempt would do better.
  if (result.status != Http::Status::kUnauthorized) result.ThrowIfFailed();
  secrets_.Erase(kSecretName);
}

void AgentCore::CreateAgentRecord(Registration registration) {
  Talk(registration.server, services_, [&](Transport& server) {
    return RegisterAgentOnVDL(server, ServerPaths(registration.cloud).agents, kBackupAgent,
                              registration.token, registration.agentKey,
                              ToUtf16String(registration.tenantId), services_,
                              registration.gateway);
  }).ThrowIfFailed();
  secrets_.Set(kSecretName, Pack(registration));
}

Http::TransportResult AgentCore::SendRequest(Text method, const Http::TransportRequest& request,
                                             const RemoteCallOptions&, void*) {
  const auto send = kMethods.find(method);
  if (send == kMethods.end()) throw Failure("The agent core cannot send a " + method + " request.");
  const Registration current = GetRegistration();
  Http::TransportRequest authorized = request;
  if (!current.token.empty()) {
    authorized.headers[Http::kAuthorizationHeader] = "Bearer " + current.token;
  }
  return Talk(current.server, services_,
              [&](Transport& server) { return (server.*send->second)(authorized); });
}

}  // namespace Host
