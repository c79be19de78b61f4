#pragma once

#include <string>

#include "common/text/string.h"

namespace AccountServer::Client {

using AccountID = Common::String;

struct ServiceAccountTokens {
  std::string RefreshToken;
  std::string IdToken;
};

struct ServiceAccountClient {
  std::string ClientId;
  std::string ClientSecret;
  std::string Reserved;  // No store keeps it.
  std::string RegistrationToken;
};

// Keeps what registration leaves the machine with. A missing item loads as empty. Failures are
// thrown as Common::Error; the items before the one that failed stay saved or revoked.
//
// No store reads `context`, and the system's callers leave it and the account empty.
// Not thread-safe: a store is made for one task and used by one thread at a time.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The account's password.
  virtual Common::String LoadCreds(const std::string& context, const AccountID& account) = 0;
  virtual ServiceAccountTokens LoadTokens(const std::string& context, const AccountID& account) = 0;
  virtual ServiceAccountClient LoadClient(const std::string& context, const AccountID& account) = 0;
  virtual void SaveCreds(const std::string& context, const AccountID& account,
                         const Common::String& password) = 0;
  virtual void SaveTokens(const std::string& context, const AccountID& account,
                          const ServiceAccountTokens& tokens) = 0;
  virtual void SaveClient(const std::string& context, const AccountID& account,
                          const ServiceAccountClient& client) = 0;
  virtual void RevokeTokens(const std::string& context, const AccountID& account) = 0;
  virtual void RevokeClient(const std::string& context, const AccountID& account) = 0;
};

}  // namespace AccountServer::Client
