#include "rest/management/default_plan.h"

#include "rest/management/links.h"
#include "rest/resources/machine.h"
#include "tests/support/rest/call.h"
#include "tests/support/rest/mock_agent_core.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using testing::_;
using testing::Return;

struct Management : testing::Test {
  Management() {
    host.components.Add<OstrelClient::Client>(Runtime::ComponentId::AgentCoreClient, agentCore);
  }

  Testing::Answer Apply(std::int64_t status, std::string_view reply, std::string query = {}) {
    EXPECT_CALL(agentCore, SendRequest("POST", _, _, nullptr))
        .WillOnce(testing::DoAll(
            testing::SaveArg<1>(&sent),
            Return(Http::TransportResult{.body = {reply.begin(), reply.end()}, .code = status})));
    return Testing::Call(ApplyDefaultBackupPlan, host.components, {.query = std::move(query)});
  }
  std::string SentBody() const { return {sent.body.begin(), sent.body.end()}; }

  testing::StrictMock<Testing::MockAgentCore> agentCore;
  Testing::TestStore host;
  Http::TransportRequest sent;
};

TEST_F(Management, TheLoginPageLiesBelowTheServerOnlyWithTheConsoleFlag) {
  EXPECT_CALL(agentCore, GetRegistrationServer).WillRepeatedly(Return("https://server/"));
  EXPECT_CALL(agentCore, GetConsoleFlag).WillOnce(Return(false)).WillOnce(Return(true));
  EXPECT_EQ(Testing::Call(GetRegistrationServerLink, host.components).body, "https://server/");
  EXPECT_EQ(Testing::Call(GetLoginPageLink, host.components).body, "https://server/");
  EXPECT_EQ(Testing::Call(GetLoginPageLink, host.components).body, "https://server//qn");
}

TEST_F(Management, ALinkShowsNoPasswordOfTheServersAddress) {
  EXPECT_CALL(agentCore, GetRegistrationServer).WillRepeatedly(Return("https://u:secret@server"));
  EXPECT_CALL(agentCore, GetConsoleFlag).WillOnce(Return(true));
  EXPECT_EQ(Testing::Call(GetRegistrationServerLink, host.components).body, "https://u:***@server");
  EXPECT_EQ(Testing::Call(GetLoginPageLink, host.components).body, "https://u:***@server/qn");
}

TEST_F(Management, TheDefaultPlanIsRequestedForTheMachinesInstance) {
  EXPECT_EQ(Apply(204, "").status, 200);
  EXPECT_EQ(sent.path, "/qn/api/vdl/resource_operations/apply_default_backup_plan");
  EXPECT_EQ(SentBody(), "{\"resourcesIds\":[\"00000000-0000-0000-0000-000000000000\"]}\n");
  EXPECT_FALSE(sent.headers.contains("Accept-Language"));

  const Common::Guid id = Common::GenerateGuid();
  const Por::Unit instance = MakeMachineInstancePattern();
  instance.Get("ID").SetGuid(id);
  host.store.Put(instance.GetUnit());
  EXPECT_EQ(Apply(200, "ignored", "language=de-DE").body, "null\n");
  EXPECT_THAT(SentBody(), testing::HasSubstr(Common::GuidToString(id)));
  EXPECT_EQ(sent.headers["Accept-Language"], "de-DE");
}

TEST_F(Management, ALanguageThatCouldEndItsHeaderIsNotSent) {
  for (const char* query : {"language=de\r\nX-Other: 1", "language=\x7f"}) {
    const auto answer = Testing::Call(ApplyDefaultBackupPlan, host.components, {.query = query});
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Codes(), "0x02900002");
  }
}

TEST_F(Management, ARefusalIsPassedOn) {
  const struct {
    int replyStatus;
    const char* reply;
    int status;
    const char* quotaCode = nullptr;
  } cases[] = {
      {403, R"({"reason": "resourceQuotaReached", "serCode": "0x1"})", 403, "0x1"},
      {403, R"({"reason": "resourceQuotaReached"})", 403, ""},
      {403, R"({"reason": "resourceQuotaReached", "serCode": 1})", 403},
      {409, R"({"reason": ["resourceQuotaReached"]})", 409},
      {500, "down", 500},
      {302, "[]", 302},
      {0, "", 502},
      {100, "", 502},
      {600, "", 502},
  };
  for (const auto& row : cases) {
    const auto answer = Apply(row.replyStatus, row.reply);
    EXPECT_EQ(answer.status, row.status) << row.reply;
    EXPECT_EQ(answer.json["domain"], row.quotaCode ? "applyDefualtBackupPlan" : "authn");
    EXPECT_EQ(answer.json["reason"], row.quotaCode ? "resourceQuotaReached" : row.reply);
    EXPECT_EQ(answer.json["serCode"], row.quotaCode ? row.quotaCode : "");
  }
}

}  // namespace
}  // namespace ZqmRestApi
