#include "rest/information/agent_configuration.h"

#include "dml/synchronous_data_store.h"
#include "por/errors.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;

auto Fields(const AgentConfigurationReader& reader) {
  return std::tuple(reader.managementServerBuild, reader.managementServerType,
                    reader.webServerAddress, reader.webServerPort);
}

TEST(AgentConfiguration, TheLastStoredObjectAloneGivesTheFields) {
  TestStore host;
  const auto readAfterStoring = [&host](const Tree& object, const char16_t* type) {
    host.store.Put(*object.With("Is", type));
    AgentConfigurationReader reader;
    Dml::SynchronousDataStore(&host.front)
        .Report(Common::LineTag::Here(), MakeAgentConfigurationQuery(), reader);
    return Fields(reader);
  };
  const Tree whole = Composite({{"ID", 1u},
                                {"ManagementServer", Composite({{"Build", u"15"}, {"Type", 1u}})},
                                {"WebServer", Composite({{"Address", u"web"}, {"Port", 443u}})}});
  EXPECT_EQ(readAfterStoring(whole, u"Other"),
            std::tuple("", AgentConfigurationReader::kNoServerType, "",
                       AgentConfigurationReader::kPortNotRead));
  EXPECT_EQ(readAfterStoring(whole, u"Agent::Configuration"), std::tuple("15", 1u, "web", 443u));
  EXPECT_EQ(readAfterStoring(Composite({{"ID", 2u}}), u"Agent::Configuration"),
            std::tuple("", AgentConfigurationReader::kNoServerType, "", 0u));
}

TEST(AgentConfiguration, AFieldOfAnotherKindFails) {
  for (const char* name : {"Build", "Type"}) {
    const Tree row = Composite({{"ManagementServer", Composite({{name, 1ull}})}});
    EXPECT_ERROR(AgentConfigurationReader().Read(*row), Por::kConversionFailed) << name;
  }
}

}  // namespace
}  // namespace ZqmRestApi
