#include "runtime/profile/system_profile.h"

#include <array>
#include <bit>
#include <variant>

#include "common/system/process.h"
#include "file/path_utils.h"
#include "runtime/profile/errors.h"
#include "runtime/profile/messages.h"

namespace AccessManagement::Facade {
namespace {

using Common::Credentials;
using Common::Guid;
using Common::LineTag;
using Common::String;

struct Failure {
  Common::ErrorCode code;
  const Common::MessageKey& text;
};

constexpr Failure kReadingCredentials{kCredentialsNotRead, CredentialsNotReadKey};
constexpr Failure kChangingCredentials{kCredentialsNotChanged, CredentialsNotChangedKey};
constexpr Failure kReadingBlob{kBlobNotRead, BlobNotReadKey};
constexpr Failure kChangingBlob{kBlobNotChanged, BlobNotChangedKey};

// `call` gets the caller's record and the result to fill.
template <typename Result>
Result Ask(const Failure& failure, const LineTag& where, const auto& call) {
  try {
    Result result{};
    call(MakeCallerInfo(where), result);
    return result;
  } catch (const Common::Error& cause) {
    throw Common::Error(failure.code, failure.text, where).WithReason(cause);
  }
}

template <auto kRead>
bool ReadCredentials(ProfileServices services, const LineTag& where, SecretKind kind,
                     const String& name, Credentials& out) {
  return Ask<bool>(kReadingCredentials, where, [&](const CallerInfo& caller, bool& found) {
    (services.view->*kRead)(caller, kind, name, found, out);
  });
}

template <auto kWriteToView, auto kWriteToVault>
StoredCredentials WriteCredentials(ProfileServices services, const LineTag& where,
                                   const CredentialsEntry& entry, const Guid& scope) {
  const auto write = [&](const CallerInfo& caller, StoredCredentials& out) {
    if (scope.IsNull()) return (services.view->*kWriteToView)(caller, entry, out);
    (services.vault->*kWriteToVault)(caller, {SystemProfileId, scope}, entry, out).ThrowIfFailure();
  };
  return Ask<StoredCredentials>(kChangingCredentials, where, write);
}

}  // namespace

ProfileServices GetProfileServices(const Runtime::ServiceHolder& services) {
  return {services.GetComponent<ProfileVault>(Runtime::ComponentId::Profiles),
          services.GetComponent<ProfileView>(Runtime::ComponentId::Profiles)};
}

CallerInfo MakeCallerInfo(const LineTag& where) {
  return {File::ExtractFileName(File::GetExecutablePath()),
          File::ExtractFileName(Common::GetWideModulePath()), where.tag};
}

SecretReference StoreSecret(ProfileServices services, const LineTag& where, const BlobEntry& entry,
                            const Guid& scope) {
  return Ask<SecretReference>(kChangingBlob, where, [&](const CallerInfo& caller, auto& out) {
    if (scope.IsNull()) return services.view->WriteBlob(caller, entry, out);
    services.vault->WriteBlob(caller, scope, entry, out).ThrowIfFailure();
  });
}

std::string LoadSecret(ProfileServices services, const LineTag& where, SecretKind kind,
                       const String& name) {
  return Ask<std::string>(kReadingBlob, where, [&](const CallerInfo& caller, std::string& out) {
    bool found = false;
    services.view->ReadBlob(caller, kind, name, found, out);
  });
}

void RemoveSecret(ProfileServices services, const LineTag& where, SecretKind kind,
                  const String& name, const Guid& scope) {
  Ask<std::monostate>(kChangingBlob, where, [&](const CallerInfo& caller, auto) {
    if (scope.IsNull()) return services.view->EraseBlob(caller, kind, name);
    services.vault->EraseBlob(caller, scope, kind, name).ThrowIfFailure();
  });
}

Guid ProfileBase::DeriveId(const Guid& other) const {
  if (GetId() == SystemProfileId) return SystemProfileId;
  using Halves = std::array<std::uint64_t, 2>;
  const auto own = std::bit_cast<Halves>(GetId());
  const auto given = std::bit_cast<Halves>(other);
  return std::bit_cast<Guid>(Halves{own[0] ^ given[0], own[1] ^ given[1]});
}

Credentials ProfileBase::GetSecretOrDefault(const LineTag& where, SecretKind kind,
                                            const String& name, const Credentials& fallback) const {
  Credentials credentials;
  return GetSecret(where, kind, name, credentials) ? credentials : fallback;
}

bool SystemProfile::GetSecret(const LineTag& where, SecretKind kind, const String& name,
                              Credentials& out) const {
  return ReadCredentials<&ProfileView::ReadSecret>(services_, where, kind, name, out);
}

bool SystemProfile::GetSecretEx(const LineTag& where, SecretKind kind, const String& name,
                                Credentials& out) const {
  return ReadCredentials<&ProfileView::ReadSecretEx>(services_, where, kind, name, out);
}

StoredCredentials SystemProfile::SetSecret(const LineTag& where, const CredentialsEntry& entry,
                                           const Guid& scope) const {
  return WriteCredentials<&ProfileView::WriteSecret, &ProfileVault::WriteSecret>(services_, where,
                                                                                 entry, scope);
}

StoredCredentials SystemProfile::SetSecretEx(const LineTag& where, const CredentialsEntry& entry,
                                             const Guid& scope) const {
  return WriteCredentials<&ProfileView::WriteSecretEx, &ProfileVault::WriteSecretEx>(
      services_, where, entry, scope);
}

void SystemProfile::DeleteSecret(const LineTag& where, SecretKind kind, const String& name,
                                 const Guid& scope) const {
  Ask<std::monostate>(kChangingCredentials, where, [&](const CallerInfo& caller, auto) {
    if (scope.IsNull()) return services_.view->EraseSecret(caller, kind, name);
    services_.vault->EraseSecret(caller, {SystemProfileId, scope}, kind, name).ThrowIfFailure();
  });
}

void SystemProfile::Unsupported(const LineTag& where) const {
  throw Common::Error(kNotSupportedByProfile, NotSupportedByProfileKey, where);
}

}  // namespace AccessManagement::Facade
