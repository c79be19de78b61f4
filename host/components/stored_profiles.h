#pragma once

#include "host/state/secrets.h"
#include "runtime/profile/profile_services.h"

namespace Host {

// The profile view and vault over the host's secrets. It trusts every caller, and the Ex forms are
// the plain ones.
// Thread-safe, as the secrets are.
class StoredProfiles final : public AccessManagement::ProfileView,
                             public AccessManagement::ProfileVault {
 public:
  using BlobEntry = AccessManagement::BlobEntry;
  using Caller = const AccessManagement::CallerInfo&;
  using CredentialsEntry = AccessManagement::CredentialsEntry;
  using Kind = AccessManagement::SecretKind;
  using Name = const Common::String&;
  using ScopeKey = AccessManagement::ScopeKey;
  using SecretReference = AccessManagement::SecretReference;
  using StoredCredentials = AccessManagement::StoredCredentials;

  explicit StoredProfiles(Secrets& secrets) : secrets_(secrets) {}

  // The view is the vault's null scope.
  void ReadSecret(Caller caller, Kind kind, Name name, bool& found,
                  Common::Credentials& out) override;
  void ReadSecretEx(Caller caller, Kind kind, Name name, bool& found,
                    Common::Credentials& out) override {
    ReadSecret(caller, kind, name, found, out);
  }
  void WriteSecret(Caller caller, const CredentialsEntry& entry, StoredCredentials& out) override {
    WriteSecret(caller, {}, entry, out).ThrowIfFailure();
  }
  void WriteSecretEx(Caller caller, const CredentialsEntry& entry,
                     StoredCredentials& out) override {
    WriteSecret(caller, entry, out);
  }
  void EraseSecret(Caller caller, Kind kind, Name name) override {
    EraseSecret(caller, {}, kind, name).ThrowIfFailure();
  }
  void WriteBlob(Caller caller, const BlobEntry& entry, SecretReference& out) override {
    WriteBlob(caller, {}, entry, out).ThrowIfFailure();
  }
  void EraseBlob(Caller caller, Kind kind, Name name) override {
    EraseBlob(caller, {}, kind, name).ThrowIfFailure();
  }
  void ReadBlob(Caller caller, Kind kind, Name name, bool& found, std::string& out) override;

  Common::Error WriteSecret(Caller caller, const ScopeKey& key, const CredentialsEntry& entry,
                            StoredCredentials& out) override;
  Common::Error WriteSecretEx(Caller caller, const ScopeKey& key, const CredentialsEntry& entry,
                              StoredCredentials& out) override {
    return WriteSecret(caller, key, entry, out);
  }
  Common::Error EraseSecret(Caller caller, const ScopeKey& key, Kind kind, Name name) override;
  Common::Error WriteBlob(Caller caller, const Common::Guid& scope, const BlobEntry& entry,
                          SecretReference& out) override;
  Common::Error EraseBlob(Caller caller, const Common::Guid& scope, Kind kind, Name name) override;

 private:
  Secrets& secrets_;
};

}  // namespace Host
