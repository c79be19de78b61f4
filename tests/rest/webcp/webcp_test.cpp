#include "rest/webcp/webcp.h"

#include <filesystem>
#include <fstream>

#include "common/system/process.h"
#include "common/text/base64.h"
#include "common/text/utf8.h"
#include "registry/registry.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"
#include "tests/support/rest/mock_agent_core.h"

namespace ZqmRestApi {
namespace {

using namespace Common::Registry;
using testing::_;
using testing::Return;

constexpr char16_t kMachineKey[] = uR"(Software\Brenvik\Ormindel\Settings\MachineManager)";
constexpr char16_t kSettingsKey[] = uR"(Software\Brenvik\Ormindel\Settings\Webcp)";
const std::string kInstance = "bbbbbbbb-0000-4000-8000-000000000002";

std::string Encode(std::string_view text) {
  return Common::EncodeBase64WithTable(std::vector<std::uint8_t>(text.begin(), text.end()),
                                       Common::kBase64Url, false);
}

struct WebCp : testing::Test {
  WebCp() {
    components.Add<OstrelClient::Client>(Runtime::ComponentId::AgentCoreClient, agentCore);
    SetInstanceId(u"BBBBBBBB-0000-4000-8000-000000000002");
  }

  static void SetInstanceId(const Common::RegValue::Data& id) {
    EXPECT_SUCCESS(CreateValue(HKEY_LOCAL_MACHINE, kMachineKey, u"InstanceID", id));
  }
  static std::string Stored(const char16_t* name) {
    Common::String text = u"(none)";
    static_cast<void>(RegistryReadValue(HKEY_LOCAL_MACHINE, kSettingsKey, name, text));
    return Common::ConvertToUtf8(text);
  }

  Testing::Answer Patch(std::string body, const std::string& resource = "resource_id=" + kInstance,
                        const std::string& subject = "client") {
    const std::string claims = R"({"sub": ")" + subject + R"(", "scope": [
        {"tid": "t", "rn": "protection", "role": "admin", "rs": "resource_id=)" +
                               kInstance + R"("},
        {"tid": "t", "rn": "policy_manager", "role": "admin", "rs": ")" +
                               resource + "\"}]}";
    const std::string token = Encode(R"({"alg": "HS256"})") + '.' + Encode(claims) + ".AAAA";
    return Testing::Call(
        PatchWebCp, components,
        {.body = std::move(body), .headers = {{"Authorization", "Bearer " + token}}});
  }
  void ExpectClientInfo(const std::string& path, int status, std::string_view reply) {
    EXPECT_CALL(agentCore,
                SendRequest("GET", testing::Field(&Http::TransportRequest::path, path), _, _))
        .WillOnce(
            Return(Http::TransportResult{.body = {reply.begin(), reply.end()}, .code = status}));
  }

  testing::StrictMock<Testing::MockAgentCore> agentCore;
  Host::ComponentTable components;
};

TEST_F(WebCp, SettingsAreWrittenAsText) {
  const auto answer = Patch(R"({"EnableWebcp": true, "RunBackupForAll": false, "MountMethod": "NBD",
                                "TempFolder": "/tmp/é"})",
                            "a&resource_id=" + kInstance + "&b");
  EXPECT_EQ(answer.status, 204) << answer.body;
  EXPECT_EQ(Stored(u"EnableWebcp"), "Yes");
  EXPECT_EQ(Stored(u"RunBackupForAll"), "No");
  EXPECT_EQ(Stored(u"MountMethod"), "NBD");
  EXPECT_EQ(Stored(u"TempFolder"), "/tmp/é");
  EXPECT_EQ(Stored(u"MountFolder"), "(none)");
}

TEST_F(WebCp, ARefusedRequestWritesNothing) {
  const auto expectRefusal = [&](const std::string& members, const char* message) {
    const auto answer = Patch(R"({"EnableBackupForAll": true, )" + members + "}");
    EXPECT_EQ(answer.status, 400) << members;
    EXPECT_EQ(answer.json["message"], message);
    EXPECT_EQ(Stored(u"EnableBackupForAll"), "(none)");
  };
  expectRefusal(R"("Other": 1)", "Unsupported key: \"Other\" ");
  expectRefusal(R"("EnableWebcp": "true")", "Invalid value type, expect bool");
  expectRefusal(R"("MountFolder": 1, "Other": 1)", "Invalid value type, expect string");
  expectRefusal(R"("MountMethod": "loop")", "Invalid mount method: \"loop\" ");

  const std::filesystem::path file = Common::SystemPath("/usr/lib/Brenvik/system_libs/config");
  create_directories(file.parent_path());
  std::ofstream(file) << "# export WEBCP_DEVICES_TYPE=nbd\nexport BRENVIK_MOUNT_DIR=/mnt\n";
  expectRefusal(R"("A": 1, "MountFolder": 1, "MountMethod": "nbd", "TempFolder": "/tmp")",
                "Conflicting keys: BRENVIK_MOUNT_DIR,WEBCP_DEVICES_TYPE");
}

TEST_F(WebCp, WhatTheCallerSentIsLoggedEscaped) {
  const Testing::LogCapture log;
  const auto answer = Patch(R"({"Other\r\n2026-12-28T00:00:00.000 E 1 forged\u001b[8m": 1})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_THAT(log.Text(), testing::StartsWith("[WebCP] PatchWebCp: unsupported key: Other\\r\\n"
                                              "2026-12-28T00:00:00.000 E 1 forged\\x1B[8m\n"));
}

TEST_F(WebCp, TheInstanceIsCheckedBeforeTheBody) {
  constexpr char kNotBound[] = "Client must be constrained to the host instance ID";
  const auto foreign = Patch("no JSON", "resource_id=another");
  EXPECT_EQ(foreign.status, 401);
  EXPECT_EQ(foreign.json["message"], kNotBound);

  SetInstanceId(u"");
  EXPECT_EQ(Patch("{}", "resource_id=").json["message"], kNotBound);

  SetInstanceId(1u);
  const auto unreadable = Patch("{}");
  EXPECT_EQ(unreadable.status, 500);
  EXPECT_EQ(unreadable.Codes(), "0x000001f4+0x00be0083");
}

TEST_F(WebCp, WithoutAResourceInTheTokenTheServerIsAsked) {
  EXPECT_CALL(agentCore, IsRegistered)
      .WillOnce(Return(false))
      .WillOnce(Return(false))
      .WillRepeatedly(Return(true));
  EXPECT_EQ(Patch("{}", "").json["message"], "Agent is not registered.");
  // The text before the NUL would name this instance; the entry names none.
  EXPECT_EQ(Patch("{}", "resource_id=" + kInstance + "\\u0000x").json["message"],
            "Agent is not registered.");

  const auto named = [](const std::string& name) {
    return R"({"data": {"client_name": ")" + name + "\"}}";
  };
  ExpectClientInfo("/api/2/clients/..%2fusers%3fa", 200, named("Instance ID: " + kInstance));
  EXPECT_EQ(Patch("{}", "", "../users?a").status, 204);

  constexpr char kNoInfo[] = "Failed to get client info from Account Server";
  EXPECT_EQ(Patch("{}", "", "..").json["message"], kNoInfo);
  const std::tuple<int, std::string, const char*> cases[] = {
      {404, named("Instance ID: " + kInstance), kNoInfo},
      {200, "{", "Failed to parse client info from Account Server"},
      {200, "[]", "Client info from Account Server does not contain client_name"},
      {200, R"({"data": 1})", "Client info from Account Server does not contain client_name"},
      {200, named("Instance ID:"), "Invalid client_name in client data"},
      {200, named("Instance Id: " + kInstance), "Invalid client_name in client data"},
  };
  for (const auto& [status, reply, message] : cases) {
    ExpectClientInfo("/api/2/clients/client", status, reply);
    const auto answer = Patch("{}", "");
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.json["message"], message) << reply;
  }
}

}  // namespace
}  // namespace ZqmRestApi
