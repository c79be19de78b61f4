#include "plugin/entry.h"

#include <optional>

#include <gmock/gmock.h>

#include "http/server.h"
#include "runtime/errors.h"
#include "runtime/loader_provider_client.h"
#include "tests/support/capture.h"
#include "tests/support/environment.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"
#include "tests/support/rest/mock_agent_core.h"

namespace {

using testing::HasSubstr;

class Plugin : public testing::Test, Core::AddonRegistrar, public Http::Server::HandlerRegistry {
 protected:
  Plugin() { LoadAddons(this); }

  void Register(std::unique_ptr<Core::Addon>&& addon) override { addon_ = std::move(addon); }
  void Register(const Http::Server::RegexPath& path, std::uint32_t,
                std::unique_ptr<Http::Server::RequestHandler>&& handler) override {
    routes_.emplace_back(MethodToString(path.method) + ' ' + path.expression, std::move(handler));
  }

  void Build() {
    Common::DynamicCast<Http::ServerModelBuilder>(*addon_)->Build(*this, components_);
  }

  Host::ComponentTable components_;
  std::unique_ptr<Core::Addon> addon_;
  std::vector<std::pair<std::string, std::unique_ptr<Http::Server::RequestHandler>>> routes_;
};

TEST_F(Plugin, OffersTheBuilderByName) {
  EXPECT_EQ(addon_->GetName(), "UnnamedAddon");
  EXPECT_EQ(addon_->GetVersion(), 1u);
  EXPECT_EQ(addon_->Cast("PN4Http18ServerModelBuilderE"),
            dynamic_cast<Http::ServerModelBuilder*>(addon_.get()));
  EXPECT_EQ(addon_->Cast("PN12OstrelClient6ClientE"), nullptr);
}

TEST_F(Plugin, KeepsTheLastLoaderProviderAndReportsAChange) {
  struct Provider final : Core::AddonLoaderProvider {
    std::shared_ptr<Core::AddonsLoader> GetLoader(const Common::String&,
                                                  const std::string&) override {
      return nullptr;
    }
  } first, second;
  const Testing::AssertionCapture assertions;
  EXPECT_TRUE(Testing::HasCode(
      AddonLoaderProviderClient::GetInstance().GetLoader({}, {})->LoadModule(u"any"),
      Runtime::kNullAddonLoader));
  for (Provider* const provider : {&first, &first, &second}) {
    addon_->Initialize({provider, Common::kLogInfo});
    EXPECT_EQ(&AddonLoaderProviderClient::GetInstance(), provider);
  }
  EXPECT_THAT(assertions.Reports(),
              ElementsAre(HasSubstr("is not set"), HasSubstr("set more than once")));
  AddonLoaderProviderClient::SetInstance(nullptr);
}

TEST_F(Plugin, RegistersNoRouteWithoutTheAgentCore) {
  EXPECT_ERROR(Build(), Runtime::kComponentNotFound);
  components_.Add<Core::Addon>(Runtime::ComponentId::AgentCoreClient, *addon_);
  EXPECT_ERROR(Build(), Runtime::kComponentBadCast);
  EXPECT_TRUE(routes_.empty());
}

TEST_F(Plugin, ServerlessModeHasLocalRegistrationRoutesWithoutTokenInPlaceOfTheHooks) {
  testing::StrictMock<Testing::MockAgentCore> agentCore;
  components_.Add<OstrelClient::Client>(Runtime::ComponentId::AgentCoreClient, agentCore);
  const std::vector<std::string> hooks = {"GET /registration/pre$", "POST /registration/post$",
                                          "GET /unregistration/pre$", "POST /unregistration/post$"};
  const std::vector<std::string> own = {"GET /api/zqm/registration/?$",
                                        "POST /api/zqm/registration/?$",
                                        "DELETE /api/zqm/registration/?$"};
  const std::pair<const char*, bool> cases[] = {{nullptr, false}, {"", false},  {"0", false},
                                                {"1", true},      {"00", true}, {"false", true}};
  // The routes that do not depend on the mode; tests/e2e compares them all with the document.
  std::optional<std::vector<std::string>> common;
  for (const auto& [value, serverless] : cases) {
    SCOPED_TRACE(value != nullptr ? value : "unset");
    const Testing::ScopedEnvironment mode("OSL_SERVERLESS", value);
    routes_.clear();
    Build();
    std::vector<std::string> found;
    std::vector<std::string> others;
    for (const auto& [name, handler] : routes_) {
      if (name.find("registration/") == std::string::npos) {
        others.push_back(name);
        continue;
      }
      found.push_back(name);
      const auto answer = Testing::Call(*handler, {.headers = {{"X-Remote-IP", "10.0.0.1"}}});
      EXPECT_EQ(answer.status, serverless ? 403 : 401) << name;
    }
    EXPECT_EQ(found, serverless ? own : hooks);
    EXPECT_FALSE(others.empty());
    EXPECT_EQ(others, common.value_or(others));
    common = others;
  }
}

// The caller is remote, so one whose scope passes meets the loopback rule and no handler runs.
TEST_F(Plugin, EveryApiRouteIsLocalAndTakesTheScopesOfItsKind) {
  const Testing::ScopedEnvironment withAgentCore("OSL_SERVERLESS", nullptr);
  testing::NiceMock<Testing::MockAgentCore> agentCore;
  components_.Add<OstrelClient::Client>(Runtime::ComponentId::AgentCoreClient, agentCore);
  Build();
  ASSERT_FALSE(routes_.empty());

  const struct {
    const char* service;
    const char* role;
    bool reads, writes, administers;
  } scopes[] = {
      {"protection", "readwrite", true, true, false},
      {"", "agent", true, true, false},
      {"protection", "readonly", true, false, false},
      {"agent_resources", "read", true, false, false},
      {"policy_manager", "admin", false, false, true},
  };
  for (const auto& scope : scopes) {
    ON_CALL(agentCore, ValidateToken).WillByDefault([&](auto&, auto& onScope) {
      onScope("tenant", scope.service, "", scope.role);
      return Common::Error();
    });
    for (const auto& [name, handler] : routes_) {
      if (name.find(" /api/zqm/") == std::string::npos) continue;
      const bool allowed = name.starts_with("GET")     ? scope.reads
                           : name.starts_with("PATCH") ? scope.administers
                                                       : scope.writes;
      const auto answer = Testing::Call(
          *handler, {.headers = {{"Authorization", "Bearer x"}, {"X-Remote-IP", "10.0.0.1"}}});
      EXPECT_EQ(answer.status, 403) << name;
      EXPECT_EQ(answer.body, allowed ? "" : "Forbidden") << name << " as " << scope.role;
    }
  }
}

}  // namespace
