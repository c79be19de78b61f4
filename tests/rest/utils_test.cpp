#include "rest/utils.h"

#include "dml/synchronous_data_store.h"
#include "por/errors.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi::Utils {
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
  EXPECT_EQ(readAfterStoring(whole, u"Other"), std::tuple("", 0x7FFFFFFFu, "", 0xFFFFFFFFu));
  EXPECT_EQ(readAfterStoring(whole, u"Agent::Configuration"), std::tuple("15", 1u, "web", 443u));
  EXPECT_EQ(readAfterStoring(Composite({{"ID", 2u}}), u"Agent::Configuration"),
            std::tuple("", 0x7FFFFFFFu, "", 0u));
}

TEST(AgentConfiguration, AFieldOfAnotherKindFails) {
  for (const char* name : {"Build", "Type"}) {
    const Tree row = Composite({{"ManagementServer", Composite({{name, 1ull}})}});
    EXPECT_ERROR(AgentConfigurationReader().Read(*row), Por::kConversionFailed) << name;
  }
}

TEST(RestUtils, TextHelpersKeepEmptyPiecesAndOtherBytes) {
  EXPECT_TRUE(Split("", ',').empty());
  EXPECT_EQ(Split(",", ','), std::vector<std::string>(2));
  EXPECT_EQ(ToLower("AB-1\u00c9"), "ab-1\u00c9");
}

}  // namespace
}  // namespace ZqmRestApi::Utils
