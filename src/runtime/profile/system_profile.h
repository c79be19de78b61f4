// The secrets that the service keeps for the machine itself.
//
// `where` is the caller's site, which the service is told and errors carry. The null scope selects
// the profile view, any other the vault. A failure of either is thrown as the cause of one of the
// codes in errors.h. Thread-safe.
#pragma once

#include "common/non_copyable.h"
#include "runtime/profile/profile_services.h"
#include "runtime/service_holder.h"

namespace AccessManagement::Facade {

inline constexpr Common::Guid SystemProfileId =
    Common::Guid::Literal("23002D64-E4A6-493D-AA18-BEC82B304E98");

struct ProfileServices {
  ProfileVault* vault;
  ProfileView* view;
};

// Throws the service holder's errors.
ProfileServices GetProfileServices(const Runtime::ServiceHolder& services);

CallerInfo MakeCallerInfo(const Common::LineTag& where);

SecretReference StoreSecret(ProfileServices services, const Common::LineTag& where,
                            const BlobEntry& entry, const Common::Guid& scope = {});
// Empty when there is no such item.
std::string LoadSecret(ProfileServices services, const Common::LineTag& where, SecretKind kind,
                       const Common::String& name);
void RemoveSecret(ProfileServices services, const Common::LineTag& where, SecretKind kind,
                  const Common::String& name, const Common::Guid& scope = {});

// A holder of named credentials. What sets the Ex forms apart is the service's business.
class AbstractProfile : Common::NonCopyable {
 public:
  virtual ~AbstractProfile() = default;

  virtual Common::Guid GetId() const = 0;
  virtual Common::Guid DeriveId(const Common::Guid& other) const = 0;
  virtual Common::Guid GetAssociatedId() const = 0;
  // False when there is no such item.
  virtual bool GetSecret(const Common::LineTag& where, SecretKind kind, const Common::String& name,
                         Common::Credentials& out) const = 0;
  virtual StoredCredentials SetSecret(const Common::LineTag& where, const CredentialsEntry& entry,
                                      const Common::Guid& scope) const = 0;
  virtual StoredCredentials SetSecretEx(const Common::LineTag& where, const CredentialsEntry& entry,
                                        const Common::Guid& scope) const = 0;
  virtual void DeleteSecret(const Common::LineTag& where, SecretKind kind,
                            const Common::String& name, const Common::Guid& scope) const = 0;
  virtual void UnsupportedWithArgument(const Common::Guid& argument,
                                       const Common::LineTag& where) const = 0;
  virtual void Unsupported(const Common::LineTag& where) const = 0;
  virtual Common::Credentials GetSecretOrDefault(const Common::LineTag& where, SecretKind kind,
                                                 const Common::String& name,
                                                 const Common::Credentials& fallback) const = 0;
  virtual bool GetSecretEx(const Common::LineTag& where, SecretKind kind,
                           const Common::String& name, Common::Credentials& out) const = 0;
};

// What does not depend on where a profile keeps its items.
class ProfileBase : public AbstractProfile {
 public:
  // This profile's id XOR the other; the system profile's id stays as it is.
  Common::Guid DeriveId(const Common::Guid& other) const override;
  Common::Credentials GetSecretOrDefault(const Common::LineTag& where, SecretKind kind,
                                         const Common::String& name,
                                         const Common::Credentials& fallback) const override;
};

class SystemProfile final : public ProfileBase {
 public:
  explicit SystemProfile(const ProfileServices& services) : services_(services) {}

  Common::Guid GetId() const override { return SystemProfileId; }
  Common::Guid GetAssociatedId() const override { return {}; }
  bool GetSecret(const Common::LineTag& where, SecretKind kind, const Common::String& name,
                 Common::Credentials& out) const override;
  StoredCredentials SetSecret(const Common::LineTag& where, const CredentialsEntry& entry,
                              const Common::Guid& scope) const override;
  StoredCredentials SetSecretEx(const Common::LineTag& where, const CredentialsEntry& entry,
                                const Common::Guid& scope) const override;
  void DeleteSecret(const Common::LineTag& where, SecretKind kind, const Common::String& name,
                    const Common::Guid& scope) const override;
  // Both throw kNotSupportedByProfile.
  void UnsupportedWithArgument(const Common::Guid&, const Common::LineTag& where) const override {
    Unsupported(where);
  }
  void Unsupported(const Common::LineTag& where) const override;
  bool GetSecretEx(const Common::LineTag& where, SecretKind kind, const Common::String& name,
                   Common::Credentials& out) const override;

 private:
  const ProfileServices services_;
};

}  // namespace AccessManagement::Facade
