#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "host/state/state_folder.h"
#include "jwt/algorithm.h"
#include "jwt/token.h"

namespace Host {

// The key's file in the state folder. Without it, a new key is made, and older tokens fail.
inline constexpr char kTokenKeyFile[] = "token.key";

struct Scope {
  std::string service;
  std::string role;
  std::string resource;
};

// Issues and checks the bearer tokens of one state folder: JSON Web Tokens signed with HS256.
// Thread-safe. Failures throw Common::Error.
class TokenAuthority {
 public:
  explicit TokenAuthority(const SecretKey& key);

  std::string Issue(const std::string& subject, const std::vector<Scope>& scopes,
                    std::int64_t lifetimeSeconds) const;

  // Accepts only what Issue could have made, and only until it expires.
  std::unique_ptr<Network::JWT::Utf8Token> Verify(const std::string& text) const;
  // Of a token that Verify accepted with these claims: from when it refuses it as expired.
  static Common::DateTime AcceptedUntil(const Network::JWT::Utf8Token& claims);

  // Names this authority's key, and no other authority's of the process; never 0.
  std::uint64_t KeyId() const { return keyId_; }

 private:
  const Network::JWT::HmacKey key_;
  const std::uint64_t keyId_;
};

}  // namespace Host
