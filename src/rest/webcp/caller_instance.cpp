#include "rest/webcp/caller_instance.h"

#include <algorithm>
#include <optional>

#include "agent/ostrel_client.h"
#include "common/text/utf8.h"
#include "http/access/link_constraints.h"
#include "http/status.h"
#include "json/strict.h"
#include "jwt/api.h"
#include "registry/registry.h"
#include "rest/messages.h"
#include "uri/utils.h"

namespace ZqmRestApi {
namespace {

using Common::Error;

constexpr Common::ErrorCode kNotRegistered{Http::Status::kNotFound};
constexpr Common::ErrorCode kClientUnknown{Http::Status::kInternalServerError};

std::optional<std::string> FindResourceIdInScope(const Network::JWT::Token& token) {
  constexpr std::string_view kMarker = "resource_id=";
  constexpr std::size_t kGuidLength = 36;
  const auto scope = std::ranges::find_if(token.scope, [](const auto& entry) {
    return Http::ScopeEntry{entry.rn, entry.role} == Http::kPolicyAdministration;
  });
  if (scope == token.scope.end()) return std::nullopt;
  const std::string resource = Common::ConvertToUtf8(scope->rs);
  const std::size_t marker = resource.find(kMarker);
  if (marker == std::string::npos) return std::nullopt;
  return resource.substr(marker + kMarker.size(), kGuidLength);
}

Error FetchClientInfo(OstrelClient::Client& agentCore, const Common::String& subject,
                      std::string& info) {
  Error failure(kClientUnknown, "Failed to get client info from Account Server");
  // These would name another resource of the server, escaped or not.
  const std::string segment =
      Common::ConvertToUtf8(Common::EncodeSymbols(subject, Common::AllowNone));
  if (segment.empty() || segment == "." || segment == "..") return failure;

  Http::TransportRequest call;
  call.path = "/api/2/clients/" + segment;
  try {
    const Http::TransportResult result = agentCore.SendRequest("GET", call, {}, nullptr);
    if (result.code != Http::Status::kOk) return failure;
    info.assign(result.body.begin(), result.body.end());
    return {};
  } catch (const Error& cause) {
    return std::move(failure).WithReason(cause);
  }
}

// From {"data": {"client_name": "Instance ID: <id>"}}.
Error ReadResourceIdOfClient(const std::string& info, std::string& id) {
  constexpr std::string_view kLabel = "Instance ID:";
  constexpr std::size_t kIdOffset = kLabel.size() + 1;

  Json::Value json;
  if (!StrictJson::Parse(info, json))
    return {kClientUnknown, "Failed to parse client info from Account Server"};
  if (!json.isObject() || !json["data"].isObject() || !json["data"]["client_name"].isString())
    return {kClientUnknown, "Client info from Account Server does not contain client_name"};

  const std::string name = StrictJson::AsString(json["data"]["client_name"]);
  if (!name.starts_with(kLabel) || name.size() <= kIdOffset)
    return {kClientUnknown, "Invalid client_name in client data"};
  id = name.substr(kIdOffset);
  return {};
}

}  // namespace

Common::String GetProductKeyPath(Common::StringView name) {
  return Common::String(Common::Localized(ProductRootPathKey)).append(u"\\").append(name);
}

Error GetInstanceId(Common::String& id) {
  return Common::Registry::RegistryReadValue(Common::Registry::HKEY_LOCAL_MACHINE,
                                             GetProductKeyPath(u"MachineManager"), u"InstanceID",
                                             id);
}

Error GetResourceIdFromRequest(const Http::Request& request, const Runtime::ServiceHolder& services,
                               std::string& id) {
  std::string refusal;
  std::string bearer;
  const std::uint16_t status = Http::LinkConstraints::ExtractJwtParts(request, refusal, bearer);
  if (status != Http::Status::kOk)
    return {Common::ErrorCode(status), Common::ToUtf16String(refusal)};

  std::unique_ptr<Network::JWT::Token> token;
  try {
    token = Network::JWT::Decode(bearer, {}, {});
  } catch (const Error& error) {
    return error;
  }
  if (auto inScope = FindResourceIdInScope(*token)) {
    id = std::move(*inScope);
    return {};
  }

  OstrelClient::Client& agentCore = OstrelClient::GetClient(services);
  if (!agentCore.IsRegistered()) return {kNotRegistered, "Agent is not registered."};
  std::string info;
  const Error error = FetchClientInfo(agentCore, token->sub, info);
  return error.IsFailure() ? error : ReadResourceIdOfClient(info, id);
}

}  // namespace ZqmRestApi
