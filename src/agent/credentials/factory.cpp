#include "agent/credentials/factory.h"

#include "common/diagnostics/log.h"
#include "common/system/process.h"
#include "common/text/utf8.h"
#include "file/file_io.h"
#include "file/path_utils.h"
#include "runtime/profile/system_profile.h"

namespace Core::CredentialStore {
namespace {

namespace Client = AccountServer::Client;
namespace Facade = AccessManagement::Facade;
using AccessManagement::SecretKind;
using Client::AccountID;
using Client::ServiceAccountClient;
using Client::ServiceAccountTokens;
using Common::LineTag;
using Common::String;

constexpr char16_t kCredentialsItem[] = u"ServiceAccountCredentials";
constexpr char16_t kRefreshTokenItem[] = u"ServiceAccountRefreshToken";
constexpr std::uint32_t kOwnerOnly = 0600;

template <typename Record>
struct Item {
  const char16_t* name;
  std::string Record::*field;
};

constexpr Item<ServiceAccountTokens> kTokenItems[] = {
    {u"ServiceAccountIDToken", &ServiceAccountTokens::IdToken},
    {kRefreshTokenItem, &ServiceAccountTokens::RefreshToken},
};

constexpr Item<ServiceAccountClient> kClientItems[] = {
    {u"ServiceAccountClientID", &ServiceAccountClient::ClientId},
    {u"ServiceAccountClientSecret", &ServiceAccountClient::ClientSecret},
    // Existing stores have the lower-case "t".
    {u"ServiceAccountClientRegistrationtoken", &ServiceAccountClient::RegistrationToken},
};

// A store that keeps each field of the tokens and of the client as one named run of bytes.
class ItemStore : public Client::CredentialStore {
 public:
  ServiceAccountTokens LoadTokens(const std::string&, const AccountID& account) override {
    return Load(account, kTokenItems);
  }
  ServiceAccountClient LoadClient(const std::string&, const AccountID& account) override {
    return Load(account, kClientItems);
  }
  void SaveTokens(const std::string&, const AccountID& account,
                  const ServiceAccountTokens& tokens) override {
    for (const auto& [name, field] : kTokenItems) SaveBlob(account, name, tokens.*field);
  }
  void SaveClient(const std::string&, const AccountID& account,
                  const ServiceAccountClient& client) override {
    for (const auto& [name, field] : kClientItems) SaveBlob(account, name, client.*field);
  }
  void RevokeTokens(const std::string&, const AccountID& account) override {
    for (const auto& item : kTokenItems) RemoveBlob(account, item.name);
  }
  void RevokeClient(const std::string&, const AccountID& account) override {
    for (const auto& item : kClientItems) RemoveBlob(account, item.name);
  }

 private:
  virtual std::string LoadBlob(const AccountID& account, const String& name) = 0;
  virtual void SaveBlob(const AccountID& account, const String& name, const std::string& data) = 0;
  virtual void RemoveBlob(const AccountID& account, const String& name) = 0;

  template <typename Record, std::size_t N>
  Record Load(const AccountID& account, const Item<Record> (&items)[N]) {
    Record record;
    for (const auto& [name, field] : items) record.*field = LoadBlob(account, name);
    return record;
  }
};

class SecurePersistentCredentialStore final : public ItemStore {
 public:
  explicit SecurePersistentCredentialStore(const Runtime::ServiceHolder& services)
      : services_(Facade::GetProfileServices(services)) {}

  String LoadCreds(const std::string&, const AccountID& account) override {
    Common::Credentials credentials;
    if (!profile_.GetSecret(LineTag::Here(), SecretKind::ServiceAccount, kCredentialsItem,
                            credentials)) {
      profile_.GetSecret(LineTag::Here(), SecretKind::Account, account, credentials);
    }
    return credentials.Password;
  }

  void SaveCreds(const std::string&, const AccountID& account, const String& password) override {
    profile_.SetSecret(LineTag::Here(),
                       {kCredentialsItem, SecretKind::ServiceAccount, {account, password}}, {});
  }

 private:
  std::string LoadBlob(const AccountID&, const String& name) override {
    return Facade::LoadSecret(services_, LineTag::Here(), SecretKind::ServiceAccount, name);
  }
  void SaveBlob(const AccountID&, const String& name, const std::string& data) override {
    Facade::StoreSecret(services_, LineTag::Here(), {name, SecretKind::ServiceAccount, data});
  }
  void RemoveBlob(const AccountID&, const String& name) override {
    Facade::RemoveSecret(services_, LineTag::Here(), SecretKind::ServiceAccount, name);
  }

  const Facade::ProfileServices services_;
  const Facade::SystemProfile profile_{services_};
};

class SimplePersistentCredentialStore final : public ItemStore {
 public:
  explicit SimplePersistentCredentialStore(const String& homeDirectory)
      : directory_(homeDirectory.empty() ? Common::SystemPath(u"/") : homeDirectory) {
    ZQM_LOG_INFO("SimplePersistentCredentialStore: HomeDirectory=%s.",
                 Common::ConvertToUtf8(homeDirectory).c_str());
  }

  String LoadCreds(const std::string&, const AccountID&) override { return {}; }
  void SaveCreds(const std::string&, const AccountID&, const String&) override {}

 private:
  String PathOf(const AccountID& account, const String& name) const {
    return File::JoinPath(directory_, account + u'.' + name);
  }

  // An unreadable secret must not pass for a missing one: the agent would seem unregistered.
  std::string LoadBlob(const AccountID& account, const String& name) override {
    const String path = PathOf(account, name);
    ZQM_LOG_INFO("LoadBlob: filePath=%s.", Common::ConvertToUtf8(path).c_str());
    return File::FileExist(path) ? std::string(File::ReadBinaryFile(path).View()) : std::string();
  }
  void SaveBlob(const AccountID& account, const String& name, const std::string& data) override {
    File::WriteBinaryFile(PathOf(account, name), data.data(), data.size(), kOwnerOnly);
  }
  void RemoveBlob(const AccountID& account, const String& name) override {
    File::DeleteFile(PathOf(account, name));
  }

  const String directory_;
};

}  // namespace

std::unique_ptr<Client::CredentialStore> Factory::CreateCredentialStore() const {
  if (!Common::GetEnvironmentString(u"USE_SIMPLE_PERSISTENT_CREDENTIAL_STORE").empty()) {
    ZQM_LOG_INFO("Using SimplePersistentCredentialStore.");
    return std::make_unique<SimplePersistentCredentialStore>(homeDirectory_);
  }
  ZQM_LOG_INFO("Using SecurePersistentCredentialStore.");
  return CreateSecureCredentialStore(*this);
}

std::unique_ptr<Client::CredentialStore> CreateSecureCredentialStore(const Factory& factory) {
  return std::make_unique<SecurePersistentCredentialStore>(factory.GetServices());
}

}  // namespace Core::CredentialStore

void AgentRestApi::SaveRefreshToken(const std::string& token,
                                    const Runtime::ServiceHolder& services) {
  using namespace AccessManagement;
  Facade::StoreSecret(
      Facade::GetProfileServices(services), Common::LineTag::Here(),
      {Core::CredentialStore::kRefreshTokenItem, SecretKind::ServiceAccount, token});
}
