#include "host/components/registration_components.h"

#include <unistd.h>

#include <array>
#include <climits>

#include <openssl/evp.h>

#include "common/diagnostics/log.h"
#include "common/text/base64.h"
#include "common/thread/lock.h"
#include "host/components/setting_keys.h"
#include "host/errors.h"
#include "por/handle/data_accessor.h"
#include "por/query/constraints.h"
#include "registration/local/registration_utils.h"
#include "registration/local/settings.h"

namespace Host {
namespace {

namespace Utils = Configuration::RegistrationUtils;

constexpr char kZmqKeysSecret[] = "agent/zmq_keys";

// The public key, a blank and the private key.
std::string GenerateKeyPair() {
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pair(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"), EVP_PKEY_free);
  const auto encode = [&pair](auto getKey) {
    std::array<std::uint8_t, 32> key{};
    std::size_t size = key.size();
    if (!pair || getKey(pair.get(), key.data(), &size) != 1)
      throw Failure("cannot make a key pair");
    return Common::EncodeBase64WithTable(key, Common::kBase64Standard, true);
  };
  return encode(EVP_PKEY_get_raw_public_key) + ' ' + encode(EVP_PKEY_get_raw_private_key);
}

}  // namespace

void StoredRegistration::CompleteRegistration(const std::string&) {
  const AgentCore::Registration current = agentCore_.GetRegistration();
  Utils::WriteRegistrationSettings(current.server.address, current.server.port,
                                   current.cloud ? AgentRestApi::kCloud : AgentRestApi::kOnPremise);
}

void StoredRegistration::RemoveRegistration(const std::string& logPrefix) {
  Utils::RemoveStoredRegistration(services_, logPrefix.c_str());
}

void StoredRegistration::StoreZmqCommunication(const OstrelClient::ZmqCommunication& endpoint,
                                               const std::vector<std::string>& furtherAddresses,
                                               const std::string& logPrefix) {
  Utils::StoreZmqConfiguration(endpoint, furtherAddresses, services_, logPrefix.c_str());
}

Msp::Agent::ZmqKeyPair StoredZmqKeys::GetKeyPair() {
  const Common::ScopedLock lock(mutex_);
  std::optional<std::string> keys = secrets_.Get(kZmqKeysSecret);
  if (!keys) secrets_.Set(kZmqKeysSecret, keys.emplace(GenerateKeyPair()));
  const std::size_t blank = keys->find(' ');
  return {keys->substr(0, blank), keys->substr(blank + 1)};
}

Common::Error StoredTenantProfile::EnsureProfile(const AccessManagement::CallerInfo&,
                                                 const Common::String& tenantPath,
                                                 const Common::String& tenantName,
                                                 const Common::Guid&) {
  return ErrorOf([&] {
    settings_.Set(kTenantPathSetting, Common::ConvertToUtf8(tenantPath));
    settings_.Set(kTenantNameSetting, Common::ConvertToUtf8(tenantName));
  });
}

Common::Error StoredMachineManager::GetMachineInformation(
    MachineManagement::MachineInformation& out) {
  out.name =
      Por::ConstDataAccessor(FindThisMachine(store_))["Info"]["Name"].GetOr<Common::String>();
  if (!out.name.empty()) return {};
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name) != 0) return SystemFailure("cannot read the host name");
  out.name = Common::ToUtf16String(name);
  return {};
}

void LoggingTokenProvider::Reset() { ZQM_LOG_INFO("The token provider is reset."); }

bool LoggingMachineSync::SyncMachine() {
  ZQM_LOG_INFO("The machine is asked to synchronise.");
  return true;
}

Object FindThisMachine(const ObjectStore& store) {
  Por::Unit pattern;
  pattern.Apply(Por::Is(u"MachineManagement::ThisMachine"));
  return store.FindFirst(pattern.GetUnit());
}

}  // namespace Host
