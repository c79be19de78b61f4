/*
 * Tests the two credential stores, one that keeps secrets through the profile component and one
 * that writes them to files. An environment variable decides between them when Store is called.
 * Each call makes a new store, so a value that is loaded again has been through the storage behind
 * it. The later tests reach the same secrets by way of the system profile, or damage the database
 * under it, to check what the store then sees or throws.
 */
#include <sys/stat.h>

#include <gmock/gmock.h>

#include "agent/credentials/factory.h"
#include "common/system/process.h"
#include "host/components/component_table.h"
#include "host/components/stored_profiles.h"
#include "runtime/errors.h"
#include "runtime/profile/errors.h"
#include "runtime/profile/system_profile.h"
#include "tests/support/capture.h"
#include "tests/support/environment.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace AccessManagement;
using namespace std::string_literals;
using Common::LineTag;

constexpr char kSimpleSwitch[] = "USE_SIMPLE_PERSISTENT_CREDENTIAL_STORE";

class Credentials : public testing::Test {
 protected:
  // The service holder has a pointer to this table, so a component added here can be found through
  // it.
  Credentials() {
    components_.Add<ProfileView, ProfileVault>(Runtime::ComponentId::Profiles, profiles_);
  }

  auto Store() const { return Core::CredentialStore::Factory(services_).CreateCredentialStore(); }

  const Testing::ScopedEnvironment secure_{kSimpleSwitch, nullptr};
  const Testing::TempDir folder_;
  // Each member from here on uses ones above it: the secrets need the state, the profiles the
  // secrets, and the services the table. The order of declaration is the order of construction.
  Host::StateFolder state_{folder_.Path()};
  Host::Secrets secrets_{state_};
  Host::StoredProfiles profiles_{secrets_};
  Host::ComponentTable components_;
  const Runtime::ServiceHolder services_{&components_};
};

TEST_F(Credentials, BothStoresKeepAnyBytesUntilTheyAreRevoked) {
  const Testing::LogCapture log;
  // The two values lead to different stores, as the check of the log below shows.
  for (const char* simple : {"", "0"}) {
    const Testing::ScopedEnvironment choice(kSimpleSwitch, simple);
    // Loading what was never saved gives empty fields, not an error.
    EXPECT_EQ(Store()->LoadClient("", u"").ClientId, "");
    // The suffix keeps the bytes after the embedded zero, six in all. The third field, Reserved,
    // is not stored and comes back empty.
    Store()->SaveClient("", u"", {"id", "hush\0\xFF"s, "dropped", "token"});
    Store()->SaveTokens("", u"", {.RefreshToken = "hush"});

    const auto client = Store()->LoadClient("", u"");
    EXPECT_EQ(client.ClientId + client.ClientSecret + client.Reserved + client.RegistrationToken,
              "idhush\0\xFFtoken"s);
    Store()->RevokeClient("", u"");
    // Revoking again what is already gone is no error.
    Store()->RevokeClient("", u"");
    EXPECT_EQ(Store()->LoadClient("", u"").ClientSecret, "");
    // Clients and tokens are kept apart, so revoking the client leaves the token.
    EXPECT_EQ(Store()->LoadTokens("", u"").RefreshToken, "hush");
  }
  EXPECT_THAT(log.Text(),
              testing::AllOf(testing::HasSubstr("Using Secure"), testing::HasSubstr("Using Simple"),
                             testing::Not(testing::HasSubstr("hush"))));
  // The tokens are still saved at this point, and no regular file directly in the folder may show
  // them in clear. Subfolders are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(Testing::ReadFile(entry).find("hush"), std::string::npos) << entry;
  }
}

TEST_F(Credentials, SimpleStoreMakesFilesPrivateAndReportsUnreadableOnes) {
  const Testing::ScopedEnvironment choice(kSimpleSwitch, "1");
  const std::string secret = Common::SystemPath("/.ServiceAccountClientSecret");
  Testing::WriteFile(secret, "old");
  // The file exists and is readable by others beforehand, so saving has to narrow its mode as well
  // as replace its content.
  chmod(secret.c_str(), 0644);
  Store()->SaveClient("", u"", {.ClientSecret = "new"});
  EXPECT_EQ(Testing::ReadFile(secret), "new");
  EXPECT_EQ(std::filesystem::status(secret).permissions(), std::filesystem::perms{0600});
  // The mode must not depend on the umask. Under 0277 a file created with 0600 would end up with
  // 0400, and under 0000 nothing is taken away from a wider mode.
  for (const mode_t mask : {0000, 0077, 0277}) {
    const mode_t previous = umask(mask);
    Store()->SaveTokens("", u"", {.RefreshToken = "fresh"});
    // The umask belongs to the whole process, so it is put back before anything else runs.
    umask(previous);
    for (const char* item : {"/.ServiceAccountIDToken", "/.ServiceAccountRefreshToken"}) {
      EXPECT_EQ(std::filesystem::status(Common::SystemPath(item)).permissions(),
                std::filesystem::perms{0600})
          << item << " under umask " << mask;
    }
    // Clears the tokens so that the next mask meets no files from this round.
    Store()->RevokeTokens("", u"");
  }
  EXPECT_EQ(Store()->LoadTokens("", u"").RefreshToken, "");

  // A directory in the file's place exists but cannot be read as a file. That is reported, while a
  // missing file above just gives an empty token.
  std::filesystem::create_directory(Common::SystemPath("/.ServiceAccountIDToken"));
  EXPECT_THROW(Store()->LoadTokens("", u""), Common::Error);
}

TEST_F(Credentials, SecureStoreSeesWhatOthersPutIntoTheProfile) {
  AgentRestApi::SaveRefreshToken("refresh", services_);
  EXPECT_EQ(Store()->LoadTokens("", u"").RefreshToken, "refresh");

  const Facade::SystemProfile profile(Facade::GetProfileServices(services_));
  // Saved under the name "me" with a zero inside the password, which LoadCreds must return in
  // full.
  profile.SetSecret(LineTag::Here(), {u"me", SecretKind::Account, {u"", u"old\0one"s}}, {});
  EXPECT_EQ(Store()->LoadCreds("", u"me"), u"old\0one"s);
  Store()->SaveCreds("", u"me", u"new");
  EXPECT_EQ(Store()->LoadCreds("", u"me"), u"new");
}

TEST_F(Credentials, ScopedItemsStayApartFromTheView) {
  const Facade::SystemProfile profile(Facade::GetProfileServices(services_));
  // Only the last byte is set, which is enough to differ from the empty scope used below.
  const Common::Guid scope{.Data4 = {0, 0, 0, 0, 0, 0, 0, 1}};
  const auto password = [&] {
    // The default "none" tells a missing secret from a stored one.
    return profile.GetSecretOrDefault(LineTag::Here(), SecretKind::Account, u"n", {u"", u"none"})
        .Password;
  };
  profile.SetSecretEx(LineTag::Here(), {u"n", SecretKind::Account, {u"", u"scoped"}}, scope);
  EXPECT_EQ(password(), u"none");
  profile.SetSecretEx(LineTag::Here(), {u"n", SecretKind::Account, {u"", u"plain"}}, {});
  // The unscoped secret has the same name and kind, and must survive the deletion of the scoped
  // one.
  profile.DeleteSecret(LineTag::Here(), SecretKind::Account, u"n", scope);
  EXPECT_EQ(password(), u"plain");
}

TEST_F(Credentials, FailuresOfTheServiceAreWrapped) {
  Store()->SaveTokens("", u"", {"a", "b"});
  // Gives all rows the same box, so at least one token now has a box that was made for another
  // row. Loading must reject it and not return the wrong secret.
  state_.GetDatabase().Execute("UPDATE secrets SET box = (SELECT min(box) FROM secrets)");
  EXPECT_ERROR(Store()->LoadTokens("", u""), kBlobNotRead);

  // Without the table each access fails. Loading and saving credentials have error codes of their
  // own, different from those of blobs.
  state_.GetDatabase().Execute("DROP TABLE secrets");
  EXPECT_ERROR(Store()->LoadCreds("", u""), kCredentialsNotRead);
  EXPECT_ERROR(Store()->SaveCreds("", u"", u""), kCredentialsNotChanged);
  // The error is caught as an object because its cause is checked too: the wrapper must keep the
  // failure underneath.
  const Common::Error scoped = Testing::ThrownBy([&] {
    return Facade::StoreSecret(Facade::GetProfileServices(services_), LineTag::Here(), {},
                               Common::GenerateGuid());
  });
  EXPECT_EQ(scoped.GetCode(), kBlobNotChanged);
  EXPECT_TRUE(scoped.GetCause().IsFailure());

  // Comes last, since no store can be made once the components are closed.
  components_.Close();
  EXPECT_ERROR(Store(), Runtime::kComponentNotFound);
}

}  // namespace
