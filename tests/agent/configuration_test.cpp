/*
 * Checks the agent's configuration in three layers: the typed view over a unit, the copy the host
 * stores, and single settings read by key. Typed getters and setters work directly on the unit, so
 * a test can look at either side. The stored form is split, with the secrets left out of the
 * object that others can query.
 */
#include "agent/host_settings.h"
#include "host/components/stored_configuration.h"
#include "por/errors.h"
#include "por/handle/unit.h"
#include "por/handle/value_getter.h"
#include "por/ops/traits.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Msp::Agent::Dto {
namespace {

using Common::String;
using Por::Util::GetValue;

TEST(AgentConfiguration, ViewsWriteThroughAndSettersKeepTraits) {
  Configuration configuration(Por::GetFactory());
  // Shares the branch with the configuration, so it sees what the setters write.
  const Por::Unit unit(configuration.GetBranchPtr());
  for (const String type : {u"Configuration::Option", u"CopyableToMedia"}) {
    EXPECT_TRUE(Por::Util::HasTraitWithValue(unit.GetUnit(), "Is", type));
  }
  EXPECT_FALSE(configuration.HasZmq());
  // Asking for the view creates the "Zmq" branch, which is why HasZmq is false before this line
  // and true after it.
  EXPECT_FALSE(configuration.GetZmq().HasZmqPublicKey());
  EXPECT_TRUE(configuration.HasZmq());

  configuration.GetUplink().GetAddress().SetPort(443);
  configuration.GetUplink().GetAddress().SetAlternatives({"a", "é"});
  EXPECT_EQ(GetValue<Por::DWord>(unit.Get(".Uplink.Address.Port")), 443U);
  EXPECT_EQ(GetValue<String>(unit.Get(".Uplink.Address.Alternatives.1")), u"é");

  // The trait is set before the value is replaced, to show that SetAgentID changes the value and
  // leaves the traits.
  Por::MarkAsPrimaryKey(unit.Get("AgentID"));
  configuration.SetAgentID("id");
  EXPECT_TRUE(unit.Get("AgentID").GetTrait("PrimaryKey").Exists());
  // With a number in its place, the text getter fails with kInvalidAccess and does not convert.
  unit.Get("AgentID").SetDWord(1);
  EXPECT_ERROR(configuration.GetAgentID(), Por::kInvalidAccess);
}

TEST(AgentConfiguration, HostKeepsItAndMirrorsItWithoutSecrets) {
  const Testing::TempDir folder;
  Host::StateFolder state(folder.Path());
  Host::Secrets secrets(state);
  Host::ObjectStore store(state.GetDatabase());
  Configuration written = Host::StoredConfiguration(secrets, store).GetConfiguration();
  written.SetAuthentication({u"user", u"hush"});
  written.GetZmq().SetZmqPrivateKey("hush");
  // Each StoredConfiguration here is a new temporary, so what is read back below comes from the
  // storage and not from an object's memory.
  Host::StoredConfiguration(secrets, store).SetConfiguration(written);

  EXPECT_EQ(Host::StoredConfiguration(secrets, store).GetConfiguration().GetAuthentication(),
            written.GetAuthentication());
  const auto objects = store.Report({});
  ASSERT_EQ(objects.size(), 1U);
  const Por::ConstUnit mirror(objects[0]);
  EXPECT_EQ(GetValue<String>(mirror.Get(".Authentication.UserName")), u"user");
  // The joined text is empty only if both secrets are.
  EXPECT_EQ(GetValue<String>(mirror.Get(".Authentication.Password")) +
                GetValue<String>(mirror.Get(".Zmq.ZmqPrivateKey")),
            u"");
}

TEST(HostSettings, MissingKeyLeavesTheDefault) {
  const Testing::TempDir folder;
  Host::StateFolder state(folder.Path());
  // The leading digits are read and the rest is ignored. 4294967297 is 2^32 + 1, which leaves 1 in
  // 32 bits.
  state.GetSettings().Set("port", "4294967297 and more");
  Host::SetSettingsSource(&state.GetSettings());
  std::uint32_t number = 7;
  EXPECT_FALSE(AgentRestApi::GetSetting("other", number));
  EXPECT_EQ(number, 7U);
  EXPECT_TRUE(AgentRestApi::GetSetting("port", number));
  EXPECT_EQ(number, 1U);
  // The source is a plain pointer to settings owned by the local state, so it is cleared before
  // that state is destroyed. The checks above do not leave the test, so this line is reached.
  Host::SetSettingsSource(nullptr);
}

}  // namespace
}  // namespace Msp::Agent::Dto
