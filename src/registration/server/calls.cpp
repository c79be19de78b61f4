#include "registration/server/calls.h"

#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "json/strict.h"
#include "net/server_address.h"
#include "registration/local/machine.h"
#include "registration/local/settings.h"
#include "registration/server/split_url.h"
#include "uri/utils.h"

namespace AgentRestApi {
namespace {

using namespace Http::TransportText;
using Common::ConvertToUtf8;
using Common::ToUtf16String;
using Http::kAuthorizationHeader;
using Http::kContentTypeHeader;
using Http::kJsonContentType;
using Http::TransportRequest;
using Http::TransportResult;
using StrictJson::Member;

constexpr char kRefreshTokenPath[] = "/api/idp/v1/token";
constexpr char kStorageNodesPath[] = "/api/vault_manager/v1/storage_nodes";
// The name by which the identity provider knows this program. It is no secret.
constexpr char kPublicClientId[] = "gwpaxtDzrky";

TransportRequest FormRequest(const std::string& path, const std::string& form) {
  return {
      .path = path, .headers = {{kContentTypeHeader, kForm}}, .body = {form.begin(), form.end()}};
}

TransportRequest BearerRequest(const std::string& path, const std::string& token) {
  return {.path = path, .headers = {{kAuthorizationHeader, "Bearer " + token}}};
}

TransportRequest JsonRequest(const std::string& path, const std::string& token,
                             const Json::Value& body) {
  TransportRequest request = BearerRequest(path, token);
  request.headers[kContentTypeHeader] = kJsonContentType;
  const std::string text = StrictJson::WriteCompact(body);
  request.body.assign(text.begin(), text.end());
  return request;
}

std::string MachinePath(const std::string& collection) {
  return collection + '/' + GetMachineIdText();
}

std::string BodyOf(const TransportResult& answer) {
  return {answer.body.begin(), answer.body.end()};
}

std::string TextOf(const Json::Value& object, std::string_view name) {
  return StrictJson::AsString(Member(object, name));
}

CallResult CheckStatus(const TransportResult& answer, const char* refusal) {
  CallResult result{.status = static_cast<std::uint16_t>(answer.code)};
  if (!result.Failed()) return {};
  result.text = refusal + BodyOf(answer);
  return result;
}

CallResult ReadDocument(const TransportResult& answer, const char* refusal, Json::Value& document) {
  CallResult result = CheckStatus(answer, refusal);
  if (result.Failed() || StrictJson::Parse(BodyOf(answer), document)) return result;
  return {Http::Status::kInternalServerError, "Json parsing failed. Body: " + BodyOf(answer)};
}

CallResult ReadText(const TransportResult& answer, const char* refusal, const char* member) {
  Json::Value document;
  CallResult result = ReadDocument(answer, refusal, document);
  if (!result.Failed()) result.text = TextOf(document, member);
  return result;
}

const char* AgentKindOf(const std::string& agentType) {
  if (agentType == kBackupAgent) return "zqm";
  return agentType == kStorageNodeAgent ? "storageNode" : "";
}

// The server lists the ancestors from the parent up.
std::string MakeTenantPath(const Json::Value& ancestors, const std::string& id) {
  std::string path;
  for (Json::ArrayIndex left = ancestors.isArray() ? ancestors.size() : 0; left > 0; --left) {
    path += '/' + StrictJson::AsString(ancestors[left - 1]);
  }
  return path + '/' + id + '/';
}

}  // namespace

std::string FormEncode(const Form& form) {
  Common::QueryMap query;
  for (const auto& [key, value] : form) query[ToUtf16String(key)] = ToUtf16String(value);
  return ConvertToUtf8(Common::MakeQueryString(query));
}

CallResult GetRegionalServer(Http::Transport& transport, const Http::ServerAddress& server,
                             const Common::String& login) {
  ZQM_LOG_INFO("%s status: running, msg: resolving regional server address using server '%s:%u'",
               kRegistrationLog, Common::HidePassword(server.address).c_str(), server.port);
  // The answer says where the password goes next.
  return ReadText(transport.Get({.path = kAccountsPath,
                                 .query = {{"login", ConvertToUtf8(login)}},
                                 .staysInOrigin = true}),
                  "Resolving of regional server address is failed. Body: ", "server_url");
}

CallResult FetchRefreshToken(Http::Transport& transport, const Common::String& login,
                             const Common::String& password) {
  const std::string form = FormEncode({{"client_id", kPublicClientId},
                                       {"grant_type", "password"},
                                       {"password", ConvertToUtf8(password)},
                                       {"username", ConvertToUtf8(login)}});
  return ReadText(transport.Post(FormRequest(kRefreshTokenPath, form)),
                  "Getting refresh token failed: ", "refresh_token");
}

CallResult GetTokenByPassword(Http::Transport& transport, const std::string& path,
                              const Common::String& login, const Common::String& password) {
  Form form{{"grant_type", "password"}};
  if (!login.empty()) {
    form["username"] = ConvertToUtf8(login);
    form["password"] = ConvertToUtf8(password);
  }
  TransportRequest request = FormRequest(path, FormEncode(form));
  if (std::string origin = GetTextSetting("account_server/header_origin"); !origin.empty()) {
    request.headers["Origin"] = std::move(origin);
  }
  return ReadText(transport.Post(request), "Getting token failed: ", "access_token");
}

CallResult GetTokenByAgentCredentials(Http::Transport& transport, const std::string& path,
                                      const AgentCredentials& agent) {
  return ExchangeClientSecretToToken(transport, path,
                                     FormEncode({{"agent_id", agent.id},
                                                 {"agent_secret", agent.secret},
                                                 {"grant_type", "agent_credentials"}}));
}

CallResult GetTokenByClientCredentials(Http::Transport& transport, const std::string& path,
                                       const ServiceAccountClient& client) {
  return ExchangeClientSecretToToken(transport, path,
                                     FormEncode({{"client_id", client.ClientId},
                                                 {"client_secret", client.ClientSecret},
                                                 {"grant_type", "client_credentials"}}));
}

CallResult ExchangeClientSecretToToken(Http::Transport& transport, const std::string& path,
                                       const std::string& form) {
  TransportRequest request = FormRequest(path, form);
  request.headers["X-Requested-With"] = "XMLHttpRequest";
  return ReadText(transport.Post(request),
                  "Exchange client secret to token failed with body: ", "access_token");
}

CallResult GetTenantOfAgent(Http::Transport& transport, const std::string& agentsPath,
                            const std::string& token) {
  Json::Value document;
  CallResult result =
      ReadDocument(transport.Get(BearerRequest(MachinePath(agentsPath) + "/tenant", token)),
                   "Get tenant of agent in VDL failed. Body: ", document);
  if (!result.Failed()) result.text = TextOf(Member(document, "tenant"), "id");
  return result;
}

CallResult RegisterClient(Http::Transport& transport, const std::string& clientsPath,
                          const std::string& agentType, const Common::String& tenantId,
                          const std::string& token, bool transient,
                          const Runtime::ServiceHolder& services, ServiceAccountClient& client,
                          Common::String& clientTenantId) {
  Json::Value body;
  body["client_id"] = GetMachineIdText();
  body["type"] = "agent";
  body["tenant_id"] = ConvertToUtf8(tenantId);
  body["data"]["agent_type"] = AgentKindOf(agentType);
  body["data"]["hostname"] = GetMachineName(services);
  body["data"]["is_transient"] = transient;
  body["token_endpoint_auth_method"] = "client_secret_basic";
  TransportRequest request = JsonRequest(clientsPath, token, body);
  request.headers["X-Apigw-Tenant-Id"] = ConvertToUtf8(tenantId);

  const TransportResult answer = transport.Post(request);
  const char* const refusal =
      answer.code == Http::Status::kUnauthorized || answer.code == Http::Status::kForbidden
          ? "Failed to register the client on the management server because the specified "
            "credentials or registration token are incorrect: "
          : "Registration of client failed: ";
  Json::Value document;
  CallResult result = ReadDocument(answer, refusal, document);
  if (result.Failed()) return result;
  client.ClientId = TextOf(document, "client_id");
  client.ClientSecret = TextOf(document, "client_secret");
  client.RegistrationToken = TextOf(document, "registration_access_token");
  clientTenantId = ToUtf16String(TextOf(document, "tenant_id"));
  return result;
}

CallResult FetchTenantInfo(Http::Transport& transport, const std::string& tenantsPath,
                           const std::string& token, const Common::String& tenantId,
                           TenantInfo& tenant) {
  const std::string id = ConvertToUtf8(tenantId);
  TransportRequest request = BearerRequest(tenantsPath + '/' + id, token);
  if (token.empty()) request.headers.clear();
  request.query = {{"embed_owner_login", "true"}, {"embed_path", "true"}};
  Json::Value document;
  CallResult result =
      ReadDocument(transport.Get(request), "Getting tenant info is failed. Body: ", document);
  if (result.Failed()) return result;
  tenant.Id = tenantId;
  tenant.Path = ToUtf16String(MakeTenantPath(Member(document, "path"), id));
  tenant.Name = ToUtf16String(TextOf(document, "name"));
  tenant.OwnerLogin = ToUtf16String(TextOf(document, "owner_login"));
  return result;
}

CallResult RegisterAgentOnVDL(Http::Transport& transport, const std::string& agentsPath,
                              const std::string& agentType, const std::string& token,
                              const std::string& zmqPublicKey, const Common::String& tenantId,
                              const Runtime::ServiceHolder& services,
                              OstrelClient::ZmqCommunication& gateway) {
  const std::string type = agentType == kBackupAgent ? "agent" : agentType;
  Json::Value body;
  body["id"] = GetMachineIdText();
  body["name"] = GetMachineName(services);
  body["type"] = type;
  body["communication"]["zmq"]["pubKey"] = zmqPublicKey;
  if (!tenantId.empty()) body["tenantId"] = ConvertToUtf8(tenantId);
  ZQM_LOG_INFO("%s status: running, RegisterAgentOnVDL: type='%s'.", kRegistrationLog,
               type.c_str());

  const TransportResult answer = transport.Post(JsonRequest(agentsPath, token, body));
  Json::Value document;
  CallResult result = ReadDocument(answer, "Registration of agent in VDL failed. Body: ", document);
  if (result.Failed()) return result;
  ZQM_LOG_INFO("%s status: running, vdl zmq communication: '%s'.", kRegistrationLog,
               BodyOf(answer).c_str());
  const Json::Value& zmq = Member(Member(document, "communication"), "zmq");
  Http::SimpleUri uri;
  SplitUrl(uri, TextOf(zmq, "gateway"));
  gateway.PublicKey = TextOf(zmq, "pubKey");
  gateway.Host = uri.GetAuthority().host;
  gateway.Port = uri.GetAuthority().port;
  return result;
}

CallResult DeleteAgent(Http::Transport& transport, const std::string& agentsPath,
                       const std::string& token) {
  return CheckStatus(transport.Delete(BearerRequest(MachinePath(agentsPath) + "?force=1", token)),
                     "Unregistration of agent in VDL failed. Body: ");
}

CallResult DeleteStorageNode(Http::Transport& transport, const std::string& token) {
  return CheckStatus(transport.Delete(BearerRequest(MachinePath(kStorageNodesPath), token)),
                     "Unregistration of StorageNode in PXN failed. Body: ");
}

CallResult DeleteClient(Http::Transport& transport, const std::string& clientsPath,
                        const std::string& token) {
  return CheckStatus(transport.Delete(BearerRequest(MachinePath(clientsPath), token)),
                     "Unregistration of client failed: ");
}

}  // namespace AgentRestApi
