#include "rest/standby/standby.h"

#include <gmock/gmock.h>

#include "host/components/addon_set.h"
#include "rest/standby/standby_addon.h"
#include "runtime/loader_provider_client.h"
#include "runtime/task_engine.h"
#include "tests/support/capture.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

using StandbyModeManagement::StandbyModeAddon;
using StandbyModeManagement::StandbyModeIssues;

struct Addon final : Core::AddOnImplBase<StandbyModeAddon> {
  void EnterStandbyMode(const Runtime::ServiceHolder&) override { ++entered; }
  StandbyModeIssues GetStandbyModeIssues() override { return issues; }

  int entered = 0;
  StandbyModeIssues issues;
};

struct OtherAddon final : Core::AddOnImplBase<Core::AddonController> {};

struct MockBrain : Duv::Brain {
  MOCK_METHOD(std::shared_ptr<Async::Job>, ExecuteCommand,
              (Duv::CommandRoute, Common::Guid&, Async::ActionHandler&), (override));
  MOCK_METHOD(void, SetStandbyMode, (bool), (override));
};

struct Standby : testing::Test {
  Standby() {
    components.Add<Duv::Brain>(Runtime::ComponentId::Brain, brain);
    AddonLoaderProviderClient::SetInstance(&provider);
  }
  ~Standby() override {
    const Testing::AssertionCapture expected;
    AddonLoaderProviderClient::SetInstance(nullptr);
  }

  Addon& AddAddon() {
    auto addon = std::make_unique<Addon>();
    Addon& added = *addon;

    provider.Addons().Register(std::move(addon));
    return added;
  }
  void ExpectOutcome(const char* body, bool standby) {
    EXPECT_CALL(brain, SetStandbyMode(standby));
    EXPECT_EQ(Testing::Call(ChangeStandbyState, components, {.body = body}).json["standby"],
              standby)
        << body;
  }

  testing::StrictMock<MockBrain> brain;
  Host::ComponentTable components;
  Host::AddonProvider provider;
};

TEST_F(Standby, AddonsAreAskedOnlyToEnterIt) {
  provider.Addons().Register(std::make_unique<OtherAddon>());
  const Addon& addon = AddAddon();
  ExpectOutcome("{}", false);
  ExpectOutcome(R"({"standby": false})", false);
  EXPECT_EQ(Testing::Call(ChangeStandbyState, components, {.body = "true"}).status, 400);
  EXPECT_EQ(addon.entered, 0);
  ExpectOutcome(R"({"standby": "false"})", true);
  EXPECT_EQ(addon.entered, 1);
}

TEST_F(Standby, AnyIssuePreventsItAndIsLogged) {
  AddAddon().issues = {u"One.", u"Two."};
  AddAddon().issues = {u"Three."};
  AddAddon();
  const Testing::LogCapture log(Common::kLogWarning);
  ExpectOutcome(R"({"standby": true})", false);
  EXPECT_THAT(log.Text(), testing::HasSubstr("the standby mode:\nOne.Two.Three."));
}

}  // namespace
}  // namespace ZqmRestApi
