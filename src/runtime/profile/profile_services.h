// The service's keeper of secrets, ComponentId::Profiles. An item is found by its kind and name.
// Credentials and blobs lie apart. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "common/credentials.h"
#include "common/error/error.h"
#include "common/guid.h"

namespace AccessManagement {

enum class SecretKind : std::uint32_t { Account = 5, ArchivePassword = 6, ServiceAccount = 14 };

// Who is asking.
struct CallerInfo {
  Common::String executableName;
  Common::String moduleName;
  std::uint64_t siteTag = 0;
};

struct CredentialsEntry {
  Common::String name;
  SecretKind kind{};
  Common::Credentials credentials;
};

struct StoredCredentials {
  Common::String name;
  SecretKind kind{};
  Common::Guid id;
  Common::Credentials credentials;
};

struct BlobEntry {
  Common::String name;
  SecretKind kind{};
  std::string data;  // Any bytes.
};

struct SecretReference {
  Common::String name;
  SecretKind kind{};
  Common::Guid id;
};

struct ScopeKey {
  Common::Guid profile;
  Common::Guid scope;
};

// The items without a scope. Failures are thrown; a missing item is none.
class ProfileView {
 public:
  virtual ~ProfileView() = default;

  virtual void ReadSecret(const CallerInfo& caller, SecretKind kind, const Common::String& name,
                          bool& found, Common::Credentials& out) = 0;
  virtual void ReadSecretEx(const CallerInfo& caller, SecretKind kind, const Common::String& name,
                            bool& found, Common::Credentials& out) = 0;
  virtual void WriteSecret(const CallerInfo& caller, const CredentialsEntry& entry,
                           StoredCredentials& out) = 0;
  virtual void WriteSecretEx(const CallerInfo& caller, const CredentialsEntry& entry,
                             StoredCredentials& out) = 0;
  virtual void EraseSecret(const CallerInfo& caller, SecretKind kind,
                           const Common::String& name) = 0;
  virtual void WriteBlob(const CallerInfo& caller, const BlobEntry& entry,
                         SecretReference& out) = 0;
  virtual void EraseBlob(const CallerInfo& caller, SecretKind kind, const Common::String& name) = 0;
  virtual void ReadBlob(const CallerInfo& caller, SecretKind kind, const Common::String& name,
                        bool& found, std::string& out) = 0;
};

// The items of a scope. Failures are returned.
class ProfileVault {
 public:
  virtual ~ProfileVault() = default;

  virtual Common::Error WriteSecret(const CallerInfo& caller, const ScopeKey& key,
                                    const CredentialsEntry& entry, StoredCredentials& out) = 0;
  virtual Common::Error WriteSecretEx(const CallerInfo& caller, const ScopeKey& key,
                                      const CredentialsEntry& entry, StoredCredentials& out) = 0;
  virtual Common::Error EraseSecret(const CallerInfo& caller, const ScopeKey& key, SecretKind kind,
                                    const Common::String& name) = 0;
  virtual Common::Error WriteBlob(const CallerInfo& caller, const Common::Guid& scope,
                                  const BlobEntry& entry, SecretReference& out) = 0;
  virtual Common::Error EraseBlob(const CallerInfo& caller, const Common::Guid& scope,
                                  SecretKind kind, const Common::String& name) = 0;
};

}  // namespace AccessManagement
