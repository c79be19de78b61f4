// What the end-to-end tests cannot see or bring about: stored records, the state that earlier
// builds left, and failures of the service.

#include <functional>

#include <gmock/gmock.h>

#include "agent/credentials/factory.h"
#include "common/errors.h"
#include "host/components/registration_components.h"
#include "host/components/stored_configuration.h"
#include "host/components/stored_profiles.h"
#include "host/errors.h"
#include "json/strict.h"
#include "net/transport.h"
#include "por/handle/value_getter.h"
#include "por/query/constraints.h"
#include "por/typed_json/json_to_unit.h"
#include "registration/hooks.h"
#include "registration/local/machine.h"
#include "registration/local/registration_utils.h"
#include "registration/local/settings.h"
#include "registration/register_ostrel.h"
#include "registration/server/calls.h"
#include "registration/status.h"
#include "registration/unregister.h"
#include "tests/support/environment.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"
#include "tests/support/rest/mock_agent_core.h"
#include "tests/support/store/test_store.h"

namespace {

using namespace AgentRestApi;
using namespace Configuration::RegistrationUtils;
using Http::TransportRequest;
using Http::TransportResult;
using Runtime::ComponentId;
using testing::_;
using testing::ElementsAre;
using testing::Return;

const std::string kMachine = "0000000A-0000-4000-8000-00000000000B";

struct FakeSettings final : Host::SettingsSource {
  std::optional<std::string> Get(std::string_view key) const override {
    const auto found = values.find(std::string(key));
    return found != values.end() ? std::optional(found->second) : std::nullopt;
  }
  void Set(const std::string& key, const std::string& value) override {
    if (key == locked) throw Host::Failure("locked");
    values[key] = value;
  }

  std::map<std::string, std::string> values{{"machine_id", kMachine}};
  std::string locked;
};

// Records "<path> <body or authorization>". Unless it has a canned answer, it refuses storage
// nodes and grants all else.
struct FakeServer final : Http::TransportFactory, Http::TransportSettings {
  struct Transport final : Http::Transport {
    explicit Transport(FakeServer& owner) : server(owner) {}

    TransportResult Post(const TransportRequest& request) override {
      const std::string body(request.body.begin(), request.body.end());
      const auto authorization = request.headers.find("Authorization");
      server.requests.push_back(
          request.path + ' ' +
          (body.empty() && authorization != request.headers.end() ? authorization->second : body));
      if (server.canned) return *server.canned;
      const std::string_view answer = R"({"access_token": "granted"})";
      return {.body = {answer.begin(), answer.end()},
              .code = request.path.starts_with("/api/vault_manager") ? 500 : 200};
    }
    TransportResult Head(const TransportRequest& request) override { return Post(request); }
    TransportResult Get(const TransportRequest& request) override { return Post(request); }
    TransportResult Put(const TransportRequest& request) override { return Post(request); }
    TransportResult Delete(const TransportRequest& request) override { return Post(request); }
    TransportResult Patch(const TransportRequest& request) override { return Post(request); }
    TransportResult PostMultipart(const TransportRequest& request, const Http::FilePart&) override {
      return Post(request);
    }

    FakeServer& server;
  };

  using Made = std::unique_ptr<Http::Transport>;
  Made Create(const Http::ServerAddress&, const Http::BasicCredentials&) override {
    return std::make_unique<Transport>(*this);
  }
  Made Create(const Http::ServerAddress&, const Http::AuthorizationHeader&) override { return {}; }
  void Refresh() override {}

  void Answer(std::uint16_t code, std::string_view body) {
    canned = TransportResult{.body = {body.begin(), body.end()}, .code = code};
  }

  std::vector<std::string> requests;
  std::optional<TransportResult> canned;
};

class Registration : public testing::Test {
 protected:
  Registration() {
    Host::SetSettingsSource(&settings_);
    auto& table = store_.components;
    table.Add<AccessManagement::ProfileView, AccessManagement::ProfileVault>(ComponentId::Profiles,
                                                                             profiles_);
    table.Add<Msp::Agent::ConfigurationAccessor>(ComponentId::AgentConfiguration, configuration_);
    table.Add<Msp::Agent::ZmqInfraAccessor>(ComponentId::AgentConfiguration, keys_);
    table.Add<Http::TransportFactory, Http::TransportSettings>(ComponentId::HttpTransport, server_);
    table.Add<MachineManagement::MachineManager>(ComponentId::MachineManager, machines_);
  }
  ~Registration() override { Host::SetSettingsSource(nullptr); }

  void AddAgentCore() {
    store_.components.Add<OstrelClient::Client>(ComponentId::AgentCoreClient, core_);
  }
  auto Credentials() const {
    return Core::CredentialStore::Factory(services_).CreateCredentialStore();
  }
  Por::Unit Stored(const char* path) {
    return Por::Unit(configuration_.GetConfiguration().CloneUnit()).Get(path);
  }
  Common::String StoredText(const char* path) {
    return Por::Util::GetValue<Common::String>(Stored(path));
  }
  Por::Unit Put(const char* type, const char* json) {
    Por::Unit object = Por::Util::ConvertJsonToUnit(Testing::ParseJson(json));
    object.Apply(Por::Is(type));
    store_.store.Put(object.GetUnit());
    return object;
  }

  const Testing::ScopedEnvironment secure_{"USE_SIMPLE_PERSISTENT_CREDENTIAL_STORE", nullptr};
  const Testing::TempDir folder_;
  Host::StateFolder state_{folder_.Path()};
  Host::Secrets secrets_{state_};
  Testing::TestStore store_;
  Host::StoredProfiles profiles_{secrets_};
  Host::StoredConfiguration configuration_{secrets_, store_.store};
  Host::StoredZmqKeys keys_{secrets_};
  Host::StoredMachineManager machines_{store_.store};
  FakeSettings settings_;
  FakeServer server_;
  testing::NiceMock<Testing::MockAgentCore> core_;
  const Runtime::ServiceHolder services_{&store_.components};
};

TEST_F(Registration, TheMachineIdFallsBackButNeverToTheNullGuid) {
  constexpr char kFallback[] =
      R"(Software\Brenvik\Ormindel\Settings\MachineManager\ZQMCurrentMachineID)";
  settings_.values["machine_id"] = "none";
  EXPECT_ERROR(GetMachineId(), Common::kOperationFailed);
  settings_.values[kFallback] = "none";
  EXPECT_ERROR(GetMachineId(), 0xE60005);
  settings_.values[kFallback] = "0000000a-0000-4000-8000-00000000000b";
  EXPECT_EQ(GetMachineIdText(), kMachine);
}

TEST_F(Registration, BesideAnAgentCoreOnlyAServerlessAgentWritesTheSettings) {
  const Testing::ScopedEnvironment off("OSL_SERVERLESS", "0");
  StoreRegistrationSettings("first", 0, true, services_, "");
  AddAgentCore();
  StoreRegistrationSettings("second", 1, false, services_, "");
  EXPECT_EQ(GetTextSetting(kAddressSetting) + GetTextSetting(kPortSetting), "first0");
}

TEST_F(Registration, ASettingThatCannotBeEmptiedFailsTheCleanUpAfterTheOthers) {
  WriteRegistrationSettings("h", 1, kCloud);
  Credentials()->SaveClient({}, {}, {.ClientId = "id", .ClientSecret = "secret"});
  settings_.locked = kAddressSetting;
  EXPECT_ERROR(UnregisterAgent("", services_), Common::kOperationFailed);
  EXPECT_EQ(GetTextSetting(kPortSetting) + GetTextSetting(kEnvironmentSetting), "");
  EXPECT_EQ(LoadStoredClient(services_).ClientSecret, "secret");
}

TEST_F(Registration, TheCleanUpTakesBackAllButTheKeys) {
  const std::string key = EnsureZmqConfiguration(services_).GetZmqPublicKey();
  StoreZmqConfiguration({"server-key", "gateway", 7771}, {"other"}, services_, "");
  StoreServerConfiguration({"https://h", 443}, u"owner", services_, "");
  SaveRefreshToken("refresh", services_);
  const Por::Unit agentConfiguration = Put("Agent::Configuration", R"({"ID": "one"})");
  const std::pair<const char*, std::string> texts[] = {
      {".AgentID", kMachine},
      {".Uplink.Address.Address", "gateway"},
      {".Uplink.ZmqPublicKey", "server-key"},
      {".Uplink.SessionType", "vdl"},
      {".Authentication.UserName", "owner"},
      {".Zmq.ZmqPrivateKey", "sealed:" + keys_.GetKeyPair().privateKey},
  };
  for (const auto& [path, text] : texts) EXPECT_EQ(Common::ConvertToUtf8(StoredText(path)), text);
  EXPECT_EQ(Stored(".Uplink.Address.Alternatives").GetArraySize(), 1u);

  UnregisterAgent("", services_);
  EXPECT_EQ(StoredText(".Uplink.Address.Address") + StoredText(".Authentication.UserName"), u"");
  EXPECT_EQ(Credentials()->LoadTokens({}, {}).RefreshToken, "");
  EXPECT_EQ(store_.store.FindFirst(agentConfiguration.GetUnit()), nullptr);
  secrets_.Erase("agent/zmq_keys");
  EXPECT_EQ(EnsureZmqConfiguration(services_).GetZmqPublicKey(), key);
}

TEST_F(Registration, AClientWithoutItsOwnTokenIsDeletedOnlyWithTheCallers) {
  WriteRegistrationSettings("h", 1, kCloud);
  Credentials()->SaveClient({}, {}, {.ClientId = "id", .ClientSecret = "secret"});
  EXPECT_EQ(Unregister(RegistrationRequest(), services_, {})->GetStatus(), 406);

  server_.requests.clear();
  EXPECT_EQ(Unregister({.token = "own", .agent_type = "vkt"}, services_, {})->GetStatus(), 204);
  EXPECT_THAT(
      server_.requests,
      ElementsAre(_, "/qn/api/resource_manager/v1/agents/" + kMachine + "?force=1 Bearer granted",
                  "/api/vault_manager/v1/storage_nodes/" + kMachine + " Bearer granted",
                  "/qn/api/account_server/v2/clients/" + kMachine + " Bearer own"));
}

TEST_F(Registration, TheAgentCoreOfThisMachineTakesOverAgentCredentials) {
  AddAgentCore();
  WriteRegistrationSettings("h", 0, kCloud);
  auto configuration = configuration_.GetConfiguration();
  configuration.SetAgentID("agent");
  configuration_.SetConfiguration(std::move(configuration));
  RegistrationRequest request{.update = true, .deployment_tag = "tag"};

  EXPECT_CALL(core_, GetId)
      .WillOnce(Return(kMachine))
      .WillOnce(Return("0000000a-0000-4000-8000-00000000000b"));
  EXPECT_EQ(RegisterOstrel(request, services_)->GetStatus(), 400);

  // The port follows the stored environment, the path and the flag the received one.
  EXPECT_CALL(core_, RegisterWithToken(testing::FieldsAre("h:443", "", false, true, ""), "granted",
                                       keys_.GetKeyPair().publicKey, "tag"))
      .WillOnce(testing::Throw(Common::Error(Common::ErrorCode(0x294005C))));
  EXPECT_EQ(RegisterOstrel(request, services_)->GetStatus(), 503);
  EXPECT_THAT(server_.requests,
              ElementsAre("/idp/token agent_id=agent&agent_secret=&grant_type=agent_credentials"));
}

// Older servers leave members out, and the server's own refusals must keep their status.
TEST_F(Registration, AnAnswerWithoutItsMembersCountsWithEmptyValues) {
  const auto transport = server_.Create({}, Http::BasicCredentials());
  const auto tenantOf = [&] { return GetTenantOfAgent(*transport, "/agents", "t"); };
  OstrelClient::ZmqCommunication gateway{"stale", "stale", 1};
  const auto agent = [&] {
    return RegisterAgentOnVDL(*transport, "/agents", "zqm", "t", "key", u"", services_, gateway);
  };
  TenantInfo tenant;
  const auto describe = [&] { return FetchTenantInfo(*transport, "/tenants", "", u"t", tenant); };
  const struct {
    std::function<CallResult()> call;
    std::uint16_t code;
    const char* body;
    std::uint32_t status;
    std::string text;
  } cases[] = {
      {tenantOf, 200, R"({"tenant": {}})", 200, ""},
      {tenantOf, 200, R"({"tenant": {"id": "t7"}})", 200, "t7"},
      {tenantOf, 404, "gone", 404, "Get tenant of agent in VDL failed. Body: gone"},
      {tenantOf, 200, "", 500, "Json parsing failed. Body: "},
      {agent, 201, "{}", 200, ""},
      {agent, 299, "<x>", 500, "Json parsing failed. Body: <x>"},
      {agent, 300, "moved", 300, "Registration of agent in VDL failed. Body: moved"},
      {describe, 200, R"({"name": "n"})", 200, ""},
      {describe, 404, "gone", 404, "Getting tenant info is failed. Body: gone"},
  };
  for (const auto& [call, code, body, status, text] : cases) {
    server_.Answer(code, body);
    const CallResult result = call();
    EXPECT_EQ(result.status, status) << body;
    EXPECT_EQ(result.text, text) << body;
  }
  EXPECT_EQ(gateway.PublicKey + gateway.Host + std::to_string(gateway.Port), "0");
  EXPECT_EQ(tenant.Path, u"/t/");
  EXPECT_EQ(tenant.Name + tenant.OwnerLogin, u"n");

  const std::pair<const char*, const char16_t*> paths[] = {{R"({"path": []})", u"/t/"},
                                                           {R"({"path": ["b", "a"]})", u"/a/b/t/"}};
  for (const auto& [body, path] : paths) {
    server_.Answer(200, body);
    EXPECT_FALSE(describe().Failed());
    EXPECT_EQ(tenant.Path, path) << body;
  }
  // Without a token the request has no Authorization header at all.
  EXPECT_EQ(server_.requests.back(), "/tenants/t ");
}

TEST_F(Registration, TheRepairTakesOnlyWhatACloudRegistrationLeftOut) {
  const auto repair = [this](const char* environment) {
    CheckAndFixRegistrationInfo(environment, services_);
    return GetTextSetting(kAddressSetting) + '|' + GetTextSetting(kPortSetting) + '|' +
           GetTextSetting(kEnvironmentSetting);
  };
  EXPECT_EQ(repair(kCloud), "||");  // No configuration is stored.
  auto configuration = configuration_.GetConfiguration();
  configuration.GetRegistrationServer().SetAddress("https://stored");
  configuration_.SetConfiguration(std::move(configuration));

  EXPECT_EQ(repair(kOnPremise), "||");
  WriteRegistrationSettings("https://new", 7, kCloud);
  EXPECT_EQ(repair(kCloud), "https://new|7|cloud");
  settings_.values.erase(kAddressSetting);
  EXPECT_EQ(repair(kCloud), "https://stored|7|cloud");

  settings_.values[kEnvironmentSetting] = "";
  configuration = configuration_.GetConfiguration();
  configuration.GetRegistrationServer().SetPort(8443);
  configuration_.SetConfiguration(std::move(configuration));
  settings_.locked = kEnvironmentSetting;
  EXPECT_ERROR(repair(kCloud), Common::kOperationFailed);
  EXPECT_EQ(GetTextSetting(kPortSetting), "8443");
}

TEST_F(Registration, TheRegistrationHookKeepsOneKeyAndReplacesOneWithoutItsPublicHalf) {
  auto configuration = configuration_.GetConfiguration();
  Msp::Agent::Dto::ZmqConfig half(*services_.GetUnitFactory());
  half.SetZmqPrivateKey("orphan");
  configuration.SetZmq(half);
  configuration_.SetConfiguration(std::move(configuration));

  const auto pre = +[](std::unique_ptr<Http::Request> request, const Runtime::ServiceHolder& with) {
    return PreRegisterHook(std::move(request), "zqm", with);
  };
  const Msp::Agent::ZmqKeyPair pair = keys_.GetKeyPair();
  EXPECT_EQ(Testing::Call(pre, store_.components).json["zmq_agent_public_key"], pair.publicKey);
  EXPECT_EQ(Common::ConvertToUtf8(StoredText(".Zmq.ZmqPrivateKey")), "sealed:" + pair.privateKey);
  // A new pair of the service would show if the hook made the key again.
  secrets_.Erase("agent/zmq_keys");
  EXPECT_EQ(Testing::Call(pre, store_.components).json["zmq_agent_public_key"], pair.publicKey);

  const auto post =
      +[](std::unique_ptr<Http::Request> request, const Runtime::ServiceHolder& with) {
        return PostUnregisterHook(std::move(request), "zqm", with);
      };
  WriteRegistrationSettings("h", 1, kCloud);
  settings_.locked = kPortSetting;
  const Testing::Answer failed = Testing::Call(post, store_.components);
  EXPECT_EQ(failed.status, 500);
  EXPECT_THAT(failed.body, testing::HasSubstr("locked"));
  EXPECT_EQ(GetTextSetting(kAddressSetting) + GetTextSetting(kEnvironmentSetting), "");
  settings_.locked.clear();
  const Testing::Answer done = Testing::Call(post, store_.components);
  EXPECT_EQ(done.status, 200);
  EXPECT_TRUE(done.json.isNull());
  EXPECT_EQ(done.body, "null\n");
}

TEST_F(Registration, TheStatusShowsTheNewestBuildAndTheAgentsThatTheServerKnows) {
  const auto status = [this] {
    return Testing::Call(GetRegistrationStatus, store_.components).json;
  };
  EXPECT_TRUE(status()["version"].isNull());
  EXPECT_EQ(status()["agents"], Json::Value(Json::arrayValue));

  Put("BuildVersion", R"({"ID": "a", "TimeStamp": {"__tp": 9, "__vl": 1}})");
  Put("BuildVersion", R"({"ID": "b", "TimeStamp": {"__tp": 9, "__vl": 3}})");
  Put("BuildVersion", R"({"ID": "c", "TimeStamp": {"__tp": 9, "__vl": 2}})");
  Put("MachineManagement::ThisMachine", R"({"Info": {"Agents": [
      {"Name": "local"}, {"Name": "", "VdlID": "1"}, {"Name": "known", "VdlID": "2"}]}})");
  EXPECT_EQ(StrictJson::WriteCompact(status()),
            R"({"address":"","agents":[{"id":"2","name":"known","version":""}],"id":")" + kMachine +
                R"(","port":0,"version":{"build":0,"installation_time":3,"major":0,"minor":0}})"
                "\n");

  Put("MachineManagement::ThisMachine", R"({"ID": "b", "Info": {"Agents": [{"Name": 5}]}})");
  const Testing::Answer refused = Testing::Call(GetRegistrationStatus, store_.components);
  EXPECT_EQ(refused.status, 500);
  EXPECT_THAT(refused.Codes(), testing::HasSubstr("0x00fa0018"));
  EXPECT_THAT(refused.body, testing::HasSubstr("Name"));
}

}  // namespace
