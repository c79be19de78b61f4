#include "rest/information/about.h"

#include <gtest/gtest.h>

#include "agent/configuration/accessor.h"
#include "por/typed_json/json_to_unit.h"
#include "tests/support/rest/call.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using Msp::Agent::Dto::Configuration;
using Testing::ParseJson;

struct About : testing::Test, Msp::Agent::ConfigurationAccessor {
  About() {
    host.components.Add<ConfigurationAccessor>(Runtime::ComponentId::AgentConfiguration, *this);
  }

  Configuration GetConfiguration() override { return configuration; }
  void SetConfiguration(Configuration) override { ADD_FAILURE(); }

  void Put(const std::string& type, const std::string& members) {
    host.store.Put(
        Por::Util::ConvertJsonToUnit(ParseJson(R"({"__tp": 16, "__tr": {"Is": ")" + type +
                                               R"("}, "__vl": {"ID": "one", )" + members + "}}"))
            .GetUnit());
  }
  void PutAgents(const std::string& agents) {
    Put("MachineManagement::ThisMachine", R"("Info": {"Agents": )" + agents + "}");
  }
  Testing::Answer Call(Http::HandlerFunction* handler) {
    return Testing::Call(handler, host.components);
  }

  Configuration configuration{Por::GetFactory()};
  Testing::TestStore host;
};

TEST_F(About, TheServerIsShownOnlyOnceThereIsAnUplink) {
  EXPECT_EQ(Call(GetProductId).body, "UNKNOWN");
  Put("Agent::Configuration",
      R"("ManagementServer": {"Build": "7", "Type": {"__tp": 6, "__vl": 1}})");
  EXPECT_EQ(Call(GetProductId).body, "QDF");
  EXPECT_EQ(Call(GetAboutInformation).json, ParseJson(R"({"agents": [], "product": "UNKNOWN",
      "vdl": {"id": "00000000-0000-0000-0000-000000000000", "version": "", "host": "", "ip": "",
              "port": -1}})"));

  configuration.GetUplink().GetAddress().SetAddress("127.1");
  configuration.GetUplink().GetAddress().SetPort(7780);
  // On a busy machine even a numeric address may miss the time limit.
  Json::Value about;
  for (int i = 0; i < 20 && about["vdl"]["ip"].asString().empty(); ++i)
    about = Call(GetAboutInformation).json;
  EXPECT_EQ(about, ParseJson(R"({"agents": [], "product": "QDF", "vdl": {
      "id": "00000000-0000-0000-0000-000000000000", "version": "7", "host": "127.1",
      "ip": "127.0.0.1", "port": 7780}})"));
}

TEST_F(About, AgentsAreListedByTheirCapabilities) {
  PutAgents(R"([{"Name": "no id"}, {"Id": "other", "Capabilities": {"__tp": 6, "__vl": 2}},
                {"Id": "a", "Version": "2", "Capabilities": {"__tp": 6, "__vl": 1}}])");
  EXPECT_EQ(Call(GetAboutInformation).json["agents"],
            ParseJson(R"([{"id": "a", "name": "", "version": "2"}])"));

  PutAgents(R"([{"Id": "no capabilities"}])");
  const auto answer = Call(GetAboutInformation);
  EXPECT_EQ(answer.json["message"], "ZqmRestApi::GetAboutInformation fail");
  EXPECT_NE(answer.Codes().find("0x00fa0018"), std::string::npos);
}

TEST_F(About, AMachineWithoutAgentsStillShowsItsIdAtTheServer) {
  Put("MachineManagement::ThisMachine", R"("Info": {"CentralizedInfo": {"VdlID":
      {"__tp": 12, "__vl": "0B781614-5AED-4A10-9B79-0A607CB7EEAE"}}})");
  const auto answer = Call(GetAboutInformation);
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json["agents"], Json::Value(Json::arrayValue));
  EXPECT_EQ(answer.json["vdl"]["id"], "0B781614-5AED-4A10-9B79-0A607CB7EEAE");
}

TEST_F(About, TheAccountShowsTheUserNameAlone) {
  EXPECT_EQ(Call(GetAccount).json, ParseJson(R"({"userName": ""})"));
  configuration.SetAuthentication({u"Zoë", u"secret"});
  EXPECT_EQ(Call(GetAccount).json, ParseJson(R"({"userName": "Zoë"})"));
}

}  // namespace
}  // namespace ZqmRestApi
