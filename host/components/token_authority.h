#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/system/file_descriptor.h"
#include "common/time/date_time.h"
#include "host/state/state_folder.h"
#include "jwt/algorithm.h"
#include "jwt/token.h"

namespace Host {

// Where a host that serves the folder keeps the fingerprint of the key that it signs with, so that
// `zqm-host token` can tell whether the key's file still holds that key. The fingerprint tells
// nothing of the key, and names the folder too. It is written at each start, and counts only while
// the host that wrote it holds it: a mark that a host before left, one put back from a copy, or
// that of another folder, says nothing of the key that this folder's serving host holds.
inline constexpr char kServedTokenKeyFile[] = "token.key.served";

// Writes the fingerprint of `key` as that of the serving host's, which holds for as long as the
// returned descriptor lives. The folder is one that StateFolder accepted.
[[nodiscard]] Common::FileDescriptor MarkServedTokenKey(const std::filesystem::path& stateFolder,
                                                        const SecretKey& key);
// True when `key` is the one that the serving host marked; none when no host holds a mark.
std::optional<bool> IsServedTokenKey(const std::filesystem::path& stateFolder,
                                     const SecretKey& key);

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
  // Whether Verify would still accept the token of these claims at `now`, as far as its expiry
  // goes.
  static bool IsGoodAt(const Network::JWT::Utf8Token& claims, const Common::DateTime& now);
  // Of a token that Verify accepted with these claims: the first instant at which it refuses it as
  // expired, or the last that a time holds when there is none.
  static Common::DateTime AcceptedUntil(const Network::JWT::Utf8Token& claims);

  // Names this authority's key, and no other authority's of the process; never 0.
  std::uint64_t KeyId() const { return keyId_; }

 private:
  const Network::JWT::HmacKey key_;
  const std::uint64_t keyId_;
};

}  // namespace Host
