#include "runtime/profile/system_profile.h"

#include <functional>

#include <gmock/gmock.h>

#include "host/components/component_table.h"
#include "tests/support/errors.h"

namespace AccessManagement::Facade {
namespace {

using Common::Credentials;
using Common::Error;
using Common::Guid;
using Common::LineTag;
using Common::String;

constexpr Common::ErrorCode kKeeperFailure{0x7E570001};
// Only its last byte tells it from the null scope.
constexpr Guid kScope = Guid::Literal("00000000-0000-0000-0000-000000000001");

// Holds nothing. Notes the last call, and fails it on demand in the manner of its interface.
class Keeper final : public ProfileView, public ProfileVault {
 public:
  using Caller = const CallerInfo&;
  using Entry = const CredentialsEntry&;

  void ReadSecret(Caller c, SecretKind, const String&, bool&, Credentials&) override {
    View(c, "ReadSecret");
  }
  void ReadSecretEx(Caller c, SecretKind, const String&, bool&, Credentials&) override {
    View(c, "ReadSecretEx");
  }
  void WriteSecret(Caller c, Entry, StoredCredentials&) override { View(c, "WriteSecret"); }
  void WriteSecretEx(Caller c, Entry, StoredCredentials&) override { View(c, "WriteSecretEx"); }
  void EraseSecret(Caller c, SecretKind, const String&) override { View(c, "EraseSecret"); }
  void WriteBlob(Caller c, const BlobEntry&, SecretReference&) override { View(c, "WriteBlob"); }
  void EraseBlob(Caller c, SecretKind, const String&) override { View(c, "EraseBlob"); }
  void ReadBlob(Caller c, SecretKind, const String&, bool&, std::string&) override {
    View(c, "ReadBlob");
  }

  Error WriteSecret(Caller c, const ScopeKey& key, Entry, StoredCredentials&) override {
    return Vault(c, key, "WriteSecret");
  }
  Error WriteSecretEx(Caller c, const ScopeKey& key, Entry, StoredCredentials&) override {
    return Vault(c, key, "WriteSecretEx");
  }
  Error EraseSecret(Caller c, const ScopeKey& key, SecretKind, const String&) override {
    return Vault(c, key, "EraseSecret");
  }
  Error WriteBlob(Caller c, const Guid& scope, const BlobEntry&, SecretReference&) override {
    return Vault(c, {SystemProfileId, scope}, "WriteBlob");
  }
  Error EraseBlob(Caller c, const Guid& scope, SecretKind, const String&) override {
    return Vault(c, {SystemProfileId, scope}, "EraseBlob");
  }

  Error answer;
  std::string call;
  CallerInfo caller;

 private:
  void View(Caller who, const std::string& operation) {
    caller = who;
    call = "view." + operation;
    answer.ThrowIfFailure();
  }

  Error Vault(Caller who, const ScopeKey& key, const std::string& operation) {
    EXPECT_EQ(key.profile, SystemProfileId);
    EXPECT_EQ(key.scope, kScope);
    caller = who;
    call = "vault." + operation;
    return answer;
  }
};

TEST(SystemProfile, ScopeChoosesTheServiceAndFailuresGetTheOperationsCode) {
  Keeper keeper;
  const ProfileServices services{&keeper, &keeper};
  const SystemProfile profile(services);
  const LineTag site = LineTag::Here();
  Credentials out;
  const struct {
    const char* call;
    std::uint32_t code;
    std::function<void()> run;
  } cases[] = {
      {"view.ReadSecret", 0x2760003, [&] { profile.GetSecret(site, {}, u"n", out); }},
      {"view.ReadSecretEx", 0x2760003, [&] { profile.GetSecretEx(site, {}, u"n", out); }},
      {"view.WriteSecret", 0x2760002, [&] { profile.SetSecret(site, {}, {}); }},
      {"vault.WriteSecret", 0x2760002, [&] { profile.SetSecret(site, {}, kScope); }},
      {"view.WriteSecretEx", 0x2760002, [&] { profile.SetSecretEx(site, {}, {}); }},
      {"vault.WriteSecretEx", 0x2760002, [&] { profile.SetSecretEx(site, {}, kScope); }},
      {"view.EraseSecret", 0x2760002, [&] { profile.DeleteSecret(site, {}, u"n", {}); }},
      {"vault.EraseSecret", 0x2760002, [&] { profile.DeleteSecret(site, {}, u"n", kScope); }},
      {"view.WriteBlob", 0x2760009, [&] { StoreSecret(services, site, {}); }},
      {"vault.WriteBlob", 0x2760009, [&] { StoreSecret(services, site, {}, kScope); }},
      {"view.EraseBlob", 0x2760009, [&] { RemoveSecret(services, site, {}, u"n"); }},
      {"vault.EraseBlob", 0x2760009, [&] { RemoveSecret(services, site, {}, u"n", kScope); }},
      {"view.ReadBlob", 0x276000A, [&] { LoadSecret(services, site, {}, u"n"); }},
  };
  for (const auto& [call, code, run] : cases) {
    SCOPED_TRACE(call);
    keeper.answer = {};
    keeper.caller = {};
    run();
    EXPECT_EQ(keeper.call, call);
    EXPECT_EQ(keeper.caller.siteTag, site.tag);
    EXPECT_EQ(keeper.caller.executableName, u"runtime_test");

    keeper.answer = Error(kKeeperFailure);
    const Error failure = Testing::ThrownBy(run);
    EXPECT_EQ(failure.GetCode(), code);
    EXPECT_TRUE(failure.Contains(kKeeperFailure));
  }
}

TEST(SystemProfile, HasOneIdentityAndRefusesWhatItCannotDo) {
  Keeper keeper;
  const SystemProfile profile({&keeper, &keeper});
  EXPECT_EQ(profile.DeriveId(kScope), Guid::Literal("23002D64-E4A6-493D-AA18-BEC82B304E98"));
  EXPECT_TRUE(profile.GetAssociatedId().IsNull());
  EXPECT_ERROR(profile.UnsupportedWithArgument(kScope, LineTag::Here()), 0x2760007);
}

TEST(SystemProfile, NeedsBothInterfacesOfItsComponent) {
  Keeper keeper;
  Host::ComponentTable table;
  const Runtime::ServiceHolder services(&table);
  EXPECT_ERROR(GetProfileServices(services), 0xAC0002);
  table.Add<ProfileVault>(Runtime::ComponentId::Profiles, keeper);
  EXPECT_ERROR(GetProfileServices(services), 0x17E0019);
}

}  // namespace
}  // namespace AccessManagement::Facade
